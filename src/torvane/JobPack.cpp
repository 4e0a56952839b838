/*
 * Reads a pack's job texts into JobList, gathers their distinct phase pictures into JobImageList,
 * replaces fees given as a negative percentage with an amount from car part prices, and writes
 * both lists as a tagged pack file. BuildJobList runs the steps in that order: ReadJobText per
 * file, then CollectJobImages, then DeriveJobFee per job while the cars folder is held shared.
 * WriteJobPack writes pictures before jobs so WriteJobData can store each phase picture as its
 * index in JobImageList. ResetJobLists empties the two shared lists.
 */
#include "torvane/JobPack.h"

#include "foundation/Debug.h"
#include "game/AutoData.h"
#include "game/AutoRegistry.h"
#include "game/BitmapChunks.h"
#include "game/PartData.h"
#include "game/Resourcer.h"
#include "platform/FileSearch.h"
#include "platform/FolderLock.h"
#include "platform/HostPath.h"
#include "platform/ReadingFile.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"
#include "torvane/JobText.h"
#include "torvane/PackText.h"

#include <cstdint>
#include <string>
#include <unordered_set>

OwnedPtrArray<DevJob> JobList(0, DeleteItem<DevJob>);
PtrArray<Image> JobImageList(0, NoDelete<Image>);

namespace {

// Sums the stats that name a part (not a region) with a condition; false when a part cannot be found.
bool AddStartStats(const JobData& job, AutoData& model, float& sum)
{
    // Start stats cost more the worse the condition: with costMin 100 and costMax 400, condition 3
    // adds 100, condition 1 adds 600 / 3 + 100 = 300 and condition 0 adds 400.
    for (unsigned i = 0; i < job.startStats.Count(); ++i) {
        const JobStat* stat = job.startStats[i];
        if (stat == nullptr || stat->type == 1 || stat->condition == -1)
            continue;
        const PartData* part = model.FindPartData(stat->subject);
        if (part == nullptr)
            return false;
        // Float times the condition's distance from 3 (in 64 bits: no condition overflows), then double.
        const float span = (part->costMax - part->costMin) * static_cast<float>(int64_t{3} - stat->condition);
        // The division is in double, and the result is rounded back into the float sum each time.
        sum += span / 3.0 + part->costMin;
    }
    return true;
}

bool AddCompleteStats(const JobData& job, AutoData& model, float& sum)
{
    for (unsigned i = 0; i < job.completeStats.Count(); ++i) {
        const JobStat* stat = job.completeStats[i];
        if (stat == nullptr || stat->type == 1 || stat->condition == -1)
            continue;
        const PartData* part = model.FindPartData(stat->subject);
        if (part == nullptr)
            return false;
        // The whole-number quotient is the fee's defined rule: only condition 3 (to 5) reaches costMax.
        sum += (part->costMax - part->costMin) * static_cast<float>(stat->condition / 3) + part->costMin;
    }
    return true;
}

}  // namespace

bool BuildJobList(const QenStr& packName)
{
    const QenStr folder = DataDir + "Jobs\\" + packName + "\\";
    const std::vector<std::string> names = FindFiles((folder + "*.job").c_str());
    // With no job files, nothing is collected and no fee is derived.
    if (names.empty())
        return true;
    for (const std::string& name : names) {
        const QenStr path = folder + name.c_str();
        ReadingFile in;
        // The first failing file stops the build; jobs read before it stay in JobList.
        if (!OpenPackText(path, in)) {
            PackFatal(QenStr("Couldn't open job file: ") + path);
            return false;
        }
        const PackTextSource source{DataDir, packName, path, LoadPackPicture};
        const PackRefusal refusal = ReadJobText(in, source, JobList);
        if (!refusal.IsEmpty()) {
            PackFatal(refusal);
            return false;
        }
    }
    // Pictures are added only after every text is read, after whatever JobImageList already holds.
    CollectJobImages(JobList, JobImageList);
    // Each car file is read twice, its header and then the whole; a car build renames its file into place only
    // while it holds the cars folder, so holding it shared keeps both reads on one file. Where the folder cannot
    // be locked no car build can write into it (it refuses), and the reads go on without the lock.
    FolderLock carsLock;
    // If the cars folder does not resolve to a host path, no lock is taken and the car data is
    // read without it.
    if (const auto cars = ResolveHostPath((DataDir + "Cars").c_str()))
        carsLock.Acquire(*cars, FolderLock::Sharing::kShared);
    InitAllAutoData();
    for (unsigned i = 0; i < JobList.Count(); ++i) {
        // The first fee that cannot be derived stops the loop; the fees of earlier jobs are
        // already replaced.
        if (JobList[i] != nullptr && !DeriveJobFee(*JobList[i]))
            return false;
    }
    return true;
}

void CollectJobImages(const PtrArray<DevJob>& jobs, PtrArray<Image>& images)
{
    // Seeding with the pictures already in images keeps a second call from adding them again;
    // insert's second is true only for a new picture.
    std::unordered_set<const Image*> collected;
    for (unsigned i = 0; i < images.Count(); ++i)
        collected.insert(images[i]);
    for (unsigned j = 0; j < jobs.Count(); ++j) {
        if (jobs[j] == nullptr)
            continue;
        const PtrArray<JobPhase>& phases = jobs[j]->phases;
        for (unsigned p = 0; p < phases.Count(); ++p) {
            Image* image = phases[p] != nullptr ? phases[p]->image : nullptr;
            if (image != nullptr && collected.insert(image).second)
                images.Append(image);
        }
    }
}

bool DeriveJobFee(JobData& job)
{
    // Written as !(fee < 0) so that a NaN fee is also left alone.
    if (!(job.fee < 0.0f))
        return true;
    AutoData* model = FindAutoData(job.carId, true);
    if (model == nullptr) {
        QenStr message;
        message.Format("Couldn't find Auto with ModelNumber == %d", job.carId);
        PackFatal(message);
        return false;
    }
    float sum = 0.0f;
    // Complete stats are not summed when a start stat has already failed.
    if (!AddStartStats(job, *model, sum) || !AddCompleteStats(job, *model, sum))
        return false;
    // The percentage is the negated fee: a fee of -20 on a sum of 1500 gives 1500 x 0.2 = 300,
    // computed in double.
    job.fee = static_cast<float>(sum * (-job.fee / 100.0));

    // A job without phases names no picture and no text.
    const JobPhase* first = job.phases.Count() > 0 ? job.phases[0] : nullptr;
    const ResourceEntry* picture =
        first != nullptr && first->image != nullptr ? Resourcer::FindByData(first->image) : nullptr;
    if (LogStream != nullptr) {
        LogStream->Begin(__FILE__, __LINE__)
            << "Calced job fee for job: " << job.id << "\n"
            << " " << (picture != nullptr ? picture->name : QenStr()) << "\n"
            << " " << model->name << "\n"
            << " ( " << (first != nullptr ? first->text : QenStr()) << " )" << "\n"
            << job.fee << DebugBuffer::End;
    }
    return true;
}

bool WriteJobPack(const QenStr& packName)
{
    const QenStr path = DataDir + "Jobs\\" + packName + ".jpk";
    TagFileWriter writer;
    // Pictures are written before any job because WriteJobData refers to them by their index in
    // JobImageList.
    writer.Open(path, JOBFILE.Id());
    for (unsigned i = 0; i < JobImageList.Count(); ++i)
        WriteBitmapChunk(writer, JOBPHASEIMAGE.Id(), *JobImageList[i]);
    for (unsigned i = 0; i < JobList.Count(); ++i) {
        if (JobList[i] != nullptr)
            WriteJobData(writer, *JobList[i], JobImageList);
    }
    return PlacePack(writer, path);
}

void WriteJobData(TagFileWriter& writer, const JobData& job, const PtrArray<Image>& images)
{
    writer.BeginChunk(JOBDATA.Id());
    writer.WriteInt(JOB_ID.Id(), job.id);
    writer.WriteInt(JOB_CARID.Id(), job.carId);
    writer.WriteInt(JOB_ANXIETY.Id(), job.anxiety);
    writer.WriteFloat(JOB_FEE.Id(), job.fee);
    writer.WriteVector3(JOB_CARCOLOR.Id(), job.carColour);
    if (job.carBitmap != nullptr)
        WriteBitmapChunk(writer, JOB_CARBITMAP.Id(), *job.carBitmap);
    // Four ints, 1 or 0, in the order of legalModes.
    writer.BeginChunk(JOB_LEGALMODES.Id());
    for (bool legal : job.legalModes)
        writer.PutInt(legal ? 1 : 0);
    writer.EndChunk();
    writer.WriteInt(JOB_ALLOWCUSTOMPARTS.Id(), job.allowCustomParts ? 1 : 0);
    // Null entries are skipped, so a record can hold fewer phases or stats than the arrays count.
    for (unsigned i = 0; i < job.phases.Count(); ++i) {
        if (job.phases[i] != nullptr)
            WriteJobPhaseChunk(writer, JOB_PHASE.Id(), *job.phases[i], images);
    }
    for (unsigned i = 0; i < job.startStats.Count(); ++i) {
        if (job.startStats[i] != nullptr)
            WriteJobStatChunk(writer, JOB_STARTSTAT.Id(), *job.startStats[i]);
    }
    for (unsigned i = 0; i < job.completeStats.Count(); ++i) {
        if (job.completeStats[i] != nullptr)
            WriteJobStatChunk(writer, JOB_COMPLETESTAT.Id(), *job.completeStats[i]);
    }
    writer.EndChunk();
}

void ResetJobLists()
{
    JobList.Clear();
    JobImageList.Clear();
}
