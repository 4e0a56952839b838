/*
 * Runs the torvane binary on a scratch copy of the examples folder to build the decal and jobs
 * packs, and checks each one in several ways: the whole log, a chunk outline of the bytes, and the
 * records as the game's own readers load them back in this process. ExamplesCopy builds the sample
 * car first, because the jobs build reads Cobra.car to derive a fee. The failure tests put an
 * earlier pack in place, damage one input and then require exit code 1 with a given last log line.
 * They also require that the earlier pack is unchanged and that the pack's folder lists the same
 * names as before. The last test does the same for a pack that cannot be written because of a
 * file-size limit.
 */
#include "engine/Vector3.h"
#include "foundation/Debug.h"
#include "game/BitmapChunks.h"
#include "game/DecalData.h"
#include "game/DecalRegistry.h"
#include "game/JobRecords.h"
#include "image/Image.h"
#include "support/ChunkOutline.h"
#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/ReplacedText.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
// Holds the stored outlines that ChunkOutline of each built pack must equal exactly.
const fs::path kOutlines = fs::path(QR_SOURCE_DIR) / "tests/data/packs";

const char* const kStickersLog =
    "Making Decals pack: Data\\Decals\\Stickers.dpk\n"
    "Loading Resource: Data\\Decals/Stickers/star.bmp\n"
    "Loading Resource: Data\\Decals/Stickers/flame.png\n"
    "Finished successfully.. Possibly.0";

// The job texts in sorted order (Starter.job, then Tidy.job), their pictures as first named, the car headers,
// and the derived fee of job 1 worked by hand: part 102 from condition 0 gives 90, part 201 from condition 1
// gives 70 x 2 / 3.0 + 150; completing 102 at 3 gives 90 and 201 at 2 gives 150 (2 / 3 is 0); the float sum
// 526.666626 at 80 percent is 421.333313.
const char* const kJobsLog =
    "Making Jobs pack: Data\\Jobs\\Jobs.jpk\n"
    "Loading Resource: Data\\Jobs\\Jobs\\face.bmp\n"
    "Loading Resource: Data\\Jobs\\Jobs\\nag.png\n"
    "Loading Resource: Data\\Jobs\\Jobs\\car.bmp\n"
    "Initing all AutoData..\n"
    "AutoData created: \"Data\\Cars\\Cobra.car\"\n"
    "..Done\n"
    "AutoData for \"Cobra\" loading full..\n"
    "..Done\n"
    "Calced job fee for job: 1\n"
    " Data\\Jobs\\Jobs\\face.bmp\n"
    " Cobra\n"
    " ( My Cobra won't start, and the bonnet rattles. )\n"
    "421.333313\n"
    "Finished successfully.. Possibly.0";

// Copies each char into a byte, so text read with ReadFileText can be given to ChunkOutline; a
// negative char becomes its unsigned byte (for example -1 becomes 255).
std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A scratch copy of the examples folder with the sample car built, as the jobs pack reads its car file.
class ExamplesCopy {
public:
    // A failed car build is recorded rather than asserted, so tests that never read the car still
    // run; tests that need it assert carBuilt themselves.
    ExamplesCopy()
    {
        fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
        carBuilt = Run("Cobra").exitCode == 0;
    }

    // Every run writes Torvane.log inside the copy, and its text comes back in the result with the
    // exit code.
    ProgramRun Run(const std::string& argument) const
    {
        return RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {argument}, "Torvane.log");
    }
    fs::path At(const std::string& relative) const { return folder.Path() / "Data" / relative; }

    TempFolder folder;
    bool carBuilt = false;
};

// The defaults show which chunks were absent: allowCustomParts stays -1 and carBitmap stays null
// when the job has no such chunk.
struct ReadJob {
    int id = 0, carId = 0, anxiety = 0, allowCustomParts = -1;
    float fee = 0.0f;
    Vector3 colour;
    std::unique_ptr<Image> carBitmap;
    std::vector<int> legalModes;
    std::vector<JobPhase> phases;
    std::vector<JobStat> startStats, completeStats;
};

struct ReadPack {
    bool opened = false;
    std::vector<std::unique_ptr<Image>> images;
    std::vector<ReadJob> jobs;
};

// Reads a jobs pack back as the game does: pictures through the bitmap record reader, phases and stats through
// the job record readers.
ReadPack ReadJobPack(const QenStr& path)
{
    ReadPack pack;
    TagFileReader reader;
    // Any result other than 1 leaves opened false, so the loop never runs and the pack reads back
    // with no images and no jobs.
    pack.opened = reader.Open(path, JOBFILE.Id()) == 1;
    while (pack.opened && reader.NextChunk()) {
        // Top-level picture records are collected in file order; phases refer to them by position
        // through imageIndex.
        if (reader.Tag() == JOBPHASEIMAGE.Id()) {
            pack.images.push_back(NewBitmapFromChunk(reader));
            continue;
        }
        // Other top-level chunks, such as the VERSION chunk seen in the empty pack's outline, are
        // skipped whole.
        if (reader.Tag() != JOBDATA.Id()) {
            reader.Skip();
            continue;
        }
        ReadJob& job = pack.jobs.emplace_back();
        while (reader.NextChunk()) {
            const int tag = reader.Tag();
            if (tag == JOB_ID.Id()) {
                reader.ReadInt(&job.id);
            } else if (tag == JOB_CARID.Id()) {
                reader.ReadInt(&job.carId);
            } else if (tag == JOB_ANXIETY.Id()) {
                reader.ReadInt(&job.anxiety);
            } else if (tag == JOB_FEE.Id()) {
                reader.ReadFloat(&job.fee);
            } else if (tag == JOB_CARCOLOR.Id()) {
                reader.ReadVector3(job.colour);
            } else if (tag == JOB_CARBITMAP.Id()) {
                job.carBitmap = NewBitmapFromChunk(reader);
            } else if (tag == JOB_LEGALMODES.Id()) {
                // The vector is resized to four ints before the read so that Read has 16 bytes to
                // fill; the starter job gives {1, 1, 1, 0}.
                job.legalModes.resize(4);
                reader.Read(job.legalModes.data(), 16);
            } else if (tag == JOB_ALLOWCUSTOMPARTS.Id()) {
                reader.ReadInt(&job.allowCustomParts);
            } else if (tag == JOB_PHASE.Id()) {
                ReadJobPhaseChunk(reader, job.phases.emplace_back());
            } else if (tag == JOB_STARTSTAT.Id()) {
                ReadJobStatChunk(reader, job.startStats.emplace_back());
            } else if (tag == JOB_COMPLETESTAT.Id()) {
                ReadJobStatChunk(reader, job.completeStats.emplace_back());
            } else {
                reader.Skip();
            }
        }
    }
    return pack;
}

// Each stat is written as type/subject/condition followed by a space, so the expected strings end
// with a trailing space.
std::string Stats(const std::vector<JobStat>& stats)
{
    std::string text;
    for (const JobStat& stat : stats)
        text += std::to_string(stat.type) + "/" + std::to_string(stat.subject) + "/" +
                std::to_string(stat.condition) + " ";
    return text;
}

TEST(PackBuildBinaryTest, SamplePacksBuildAndReadBack)
{
    const ExamplesCopy copy;
    // The jobs build derives job 1's fee from Cobra.car, so without the car its log and pack would
    // differ.
    ASSERT_TRUE(copy.carBuilt);
    const ProgramRun stickers = copy.Run("Stickers.dpk");
    EXPECT_EQ(stickers.exitCode, 0);
    EXPECT_EQ(stickers.log, kStickersLog);
    const ProgramRun jobs = copy.Run("Jobs.jpk");
    EXPECT_EQ(jobs.exitCode, 0);
    EXPECT_EQ(jobs.log, kJobsLog);

    const std::string dpk = ReadFileText(copy.At("Decals/Stickers.dpk"));
    const std::string jpk = ReadFileText(copy.At("Jobs/Jobs.jpk"));
    EXPECT_EQ(ChunkOutline(Bytes(dpk)), ReadFileText(kOutlines / "Stickers.outline"));
    EXPECT_EQ(ChunkOutline(Bytes(jpk)), ReadFileText(kOutlines / "Jobs.outline"));

    // Second runs write the same bytes.
    EXPECT_EQ(copy.Run("Stickers.dpk").exitCode, 0);
    EXPECT_EQ(copy.Run("Jobs.jpk").exitCode, 0);
    EXPECT_EQ(ReadFileText(copy.At("Decals/Stickers.dpk")), dpk);
    EXPECT_EQ(ReadFileText(copy.At("Jobs/Jobs.jpk")), jpk);

    // Sets a debug handler that discards every message before the in-process readers are used; it
    // is paired with DebugShutdown at the end.
    DebugInit([](int, const char*) {});
    {
        // The scope makes the relative Data paths resolve inside the copy, and it closes before
        // DebugShutdown.
        const ScopedWorkingFolder inCopy(copy.folder.Path());
        // The decal registry reads every pack of the decal folder.
        LoadAllDecalData();
        const DecalData* star = FindDecalData(1);
        const DecalData* flame = FindDecalData(2);
        EXPECT_STREQ(star->name.c_str(), "Gold Star");
        EXPECT_EQ(star->colorType, 1);
        EXPECT_EQ(star->numPerBuy, 3);
        EXPECT_EQ(star->cost, 12.5f);
        ASSERT_NE(star->image, nullptr);
        EXPECT_EQ(star->image->Format(), 24);
        EXPECT_EQ(star->image->Width(), 16);
        EXPECT_STREQ(flame->name.c_str(), "Hot Flame");
        EXPECT_EQ(flame->colorType, 2);
        EXPECT_EQ(flame->numPerBuy, 5);
        EXPECT_EQ(flame->cost, 20.0f);
        ASSERT_NE(flame->image, nullptr);
        EXPECT_EQ(flame->image->Height(), 16);
        ResetDecalRegistry();

        const ReadPack pack = ReadJobPack("Data\\Jobs\\Jobs.jpk");
        ASSERT_TRUE(pack.opened);
        // There are only two phase pictures, face and nag, and each is stored once; car.bmp is
        // stored inside the second job as its car bitmap.
        ASSERT_EQ(pack.images.size(), 2u);
        for (const auto& image : pack.images) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->Width(), 75);
            EXPECT_EQ(image->Height(), 75);
        }
        ASSERT_EQ(pack.jobs.size(), 2u);
        const ReadJob& starter = pack.jobs[0];
        EXPECT_EQ(starter.id, 1);
        EXPECT_EQ(starter.carId, 7);
        EXPECT_EQ(starter.anxiety, 2);
        // Compared exactly as a float, and it must equal the value worked by hand for kJobsLog.
        EXPECT_EQ(starter.fee, 421.333313f);
        EXPECT_EQ(starter.colour.x, 0.8f);
        EXPECT_EQ(starter.colour.y, 1.0f);
        EXPECT_EQ(starter.colour.z, 0.1f);
        // The starter job names no car picture, so no JOB_CARBITMAP chunk was read.
        EXPECT_EQ(starter.carBitmap, nullptr);
        EXPECT_EQ(starter.legalModes, (std::vector<int>{1, 1, 1, 0}));
        EXPECT_EQ(starter.allowCustomParts, 0);
        ASSERT_EQ(starter.phases.size(), 2u);
        EXPECT_EQ(starter.phases[0].type, 0);
        EXPECT_EQ(starter.phases[0].imageIndex, 0);
        EXPECT_STREQ(starter.phases[1].text.c_str(), "Is it done yet?");
        EXPECT_EQ(starter.phases[1].type, 1);
        EXPECT_EQ(starter.phases[1].imageIndex, 1);
        EXPECT_EQ(Stats(starter.startStats), "0/102/0 0/201/1 1/1/1 ");
        EXPECT_EQ(Stats(starter.completeStats), "0/102/3 0/201/2 1/0/3 ");

        // The second job of a fresh process draws 26500, 19169, 15724 for z, y and x.
        const ReadJob& tidy = pack.jobs[1];
        EXPECT_EQ(tidy.id, 2);
        EXPECT_EQ(tidy.fee, 250.0f);
        // The expected values are exact floats, so any change in how the colour is drawn or scaled
        // fails the test.
        EXPECT_EQ(tidy.colour.x, 0.47507432f);
        EXPECT_EQ(tidy.colour.y, 0.5791592f);
        EXPECT_EQ(tidy.colour.z, 0.8006531f);
        ASSERT_NE(tidy.carBitmap, nullptr);
        EXPECT_EQ(tidy.carBitmap->Width(), 32);
        EXPECT_EQ(tidy.carBitmap->Height(), 16);
        EXPECT_EQ(tidy.legalModes, (std::vector<int>{1, 1, 1, 1}));
        EXPECT_EQ(tidy.allowCustomParts, 1);
        ASSERT_EQ(tidy.phases.size(), 1u);
        // The shared face: the same picture record as the first job's first phase.
        EXPECT_EQ(tidy.phases[0].imageIndex, 0);
        EXPECT_EQ(Stats(tidy.completeStats), "1/2/3 0/301/3 ");
    }
    DebugShutdown();
}

TEST(PackBuildBinaryTest, JobsFolderWithoutTextsGivesVersionOnly)
{
    const ExamplesCopy copy;
    fs::create_directory(copy.At("Jobs/Empty"));
    const ProgramRun run = copy.Run("Empty.jpk");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.log, "Making Jobs pack: Data\\Jobs\\Empty.jpk\nFinished successfully.. Possibly.0");
    EXPECT_EQ(ChunkOutline(Bytes(ReadFileText(copy.At("Jobs/Empty.jpk")))), "4\n  VERSION 1\n");
}

TEST(PackBuildBinaryTest, FailuresEndPromptlyWithTheirMessageAndKeepTheEarlierPack)
{
    const std::string starter = ReadFileText(kExamples / "Data/Jobs/Jobs/Starter.job");
    struct Case {
        const char* name;
        const char* argument;
        std::function<void(const ExamplesCopy&)> damage;
        std::string lastLine;
    };
    // Each case runs on a fresh copy, so damage done by one case never reaches another.
    const Case cases[] = {
        {"missing decal image", "Stickers.dpk",
         [](const ExamplesCopy& c) { fs::remove(c.At("Decals/Stickers/star.bmp")); },
         "FATAL ERROR: (position) Error loading bitmap resource. Data\\Decals/Stickers/star.bmp"},
        {"missing decal text", "Stickers.dpk",
         [](const ExamplesCopy& c) { fs::remove(c.At("Decals/Stickers/Stickers.txt")); },
         "FATAL ERROR: (position) Couldn't open decaldata file: Data\\Decals/Stickers/Stickers.txt"},
        {"block cut by the end of the text", "Jobs.jpk",
         [&](const ExamplesCopy& c) {
             // Cuts Starter.job just before the second phase's picture line, so the text ends
             // while a Phase block is still open.
             WriteFileText(c.At("Jobs/Jobs/Starter.job"), starter.substr(0, starter.find("Image: nag.png")));
         },
         "FATAL ERROR: (position) Job file ends inside a Phase block: Data\\Jobs\\Jobs\\Starter.job"},
        {"missing phase picture", "Jobs.jpk", [](const ExamplesCopy& c) { fs::remove(c.At("Jobs/Jobs/nag.png")); },
         "FATAL ERROR: (position) Error loading bitmap resource. Data\\Jobs\\Jobs\\nag.png"},
        // Cut at the NUL byte, "Cost: 12.5" would sell the star for 1 and "Fee: 250" would pay 2.
        {"a NUL byte in a decal text", "Stickers.dpk",
         [](const ExamplesCopy& c) {
             const fs::path text = c.At("Decals/Stickers/Stickers.txt");
             // The explicit length of 8 keeps the NUL: 7 characters of "Cost: 1" plus the NUL
             // byte, which a plain char pointer would drop.
             WriteFileText(text, Replaced(ReadFileText(text), "Cost: 12.5", std::string("Cost: 1\0", 8) + "2.5"));
         },
         "FATAL ERROR: (position) Line with a NUL byte in decaldata file: Data\\Decals/Stickers/Stickers.txt, line 10"},
        {"a NUL byte in a job text", "Jobs.jpk",
         [](const ExamplesCopy& c) {
             const fs::path text = c.At("Jobs/Jobs/Tidy.job");
             // The length of 7 is the 6 characters of "Fee: 2" plus the NUL.
             WriteFileText(text, Replaced(ReadFileText(text), "Fee: 250", std::string("Fee: 2\0", 7) + "50"));
         },
         "FATAL ERROR: (position) Line with a NUL byte in job file: Data\\Jobs\\Jobs\\Tidy.job, line 4"},
        {"derived fee for a car that is not there", "Jobs.jpk",
         [](const ExamplesCopy& c) { fs::remove(c.At("Cars/Cobra.car")); },
         "FATAL ERROR: (position) Couldn't find Auto with ModelNumber == 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExamplesCopy copy;
        // Only the argument Jobs.jpk maps to the jobs pack; every other argument checks the
        // stickers pack.
        const fs::path pack = copy.At(std::string(c.argument) == "Jobs.jpk" ? "Jobs/Jobs.jpk" : "Decals/Stickers.dpk");
        WriteFileText(pack, "earlier pack");
        c.damage(copy);
        // The listing is taken after the damage, so files removed by the damage are already in the
        // baseline and only the run's changes count.
        const std::vector<std::string> folder = FolderNames(pack.parent_path());
        // A guard against a read that never ends, not a measure of speed.
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = copy.Run(c.argument);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_EQ(run.exitCode, 1);
        // Source positions are replaced first, which is why the expected lines contain
        // "(position)".
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)), c.lastLine);
        EXPECT_EQ(ReadFileText(pack), "earlier pack");
        // No new pack and no temporary file beside it.
        EXPECT_EQ(FolderNames(pack.parent_path()), folder);
    }
}

TEST(PackBuildBinaryTest, PackThatCannotBeWrittenKeepsTheEarlierPackWhole)
{
    const ExamplesCopy copy;
    ASSERT_TRUE(copy.carBuilt);
    // The 1000 bytes stay under the 4096-byte limit set below, so only the new pack can exceed it.
    const std::string earlier(1000, 'e');
    WriteFileText(copy.At("Jobs/Jobs.jpk"), earlier);

    // The child may write no file beyond 4096 bytes: the log fits, the new pack does not.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process; the child inherits both the ignored signal and the limit.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ProgramRun run = copy.Run("Jobs.jpk");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_EQ(run.exitCode, 1);
    const std::string last = LastLogLine(WithoutSourcePosition(run.log));
    // Only the prefix up to the opening parenthesis is checked, because the reason that follows it
    // is not fixed.
    EXPECT_EQ(last.rfind("FATAL ERROR: (position) Couldn't write file: Data\\Jobs\\Jobs.jpk (", 0), 0u) << run.log;
    EXPECT_EQ(ReadFileText(copy.At("Jobs/Jobs.jpk")), earlier);
    // The exact listing shows that the build left no temporary file beside the earlier pack.
    EXPECT_EQ(FolderNames(copy.At("Jobs")), (std::vector<std::string>{".keep", "Jobs", "Jobs.jpk"}));
}

}  // namespace
