#include "torvane/JobText.h"

#include "engine/Vector3.h"
#include "image/Image.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr int kPhasePictureSide = 75;

bool IsOneDelimiter(const QenStr& token, const char* delimiters)
{
    return token.Length() == 1 && std::strchr(delimiters, token[0]) != nullptr;
}

// The reading state of one job text: the stream, the rest of the current line, and the first refusal.
class JobTextReader {
public:
    JobTextReader(std::istream& in, const PackTextSource& source, PtrArray<DevJob>& jobs)
        : lines_{in, 0, std::nullopt}, source_(source), jobs_(jobs)
    {
    }

    PackRefusal Read();

private:
    // The next token inside a block, delimiters ","; nullopt when the text ends there (the refusal is set).
    std::optional<QenStr> BlockToken(const char* block);
    // The value of a key inside a block; nullopt at the end of the text, or when the value is the block's "}"
    // (then the block is over: ended is set and the value counts as missing).
    std::optional<QenStr> BlockValue(const char* block, const char* delimiters, bool& ended);
    // Skips tokens up to the block's "{"; false when the text ends first.
    bool OpenBlock(const char* block);

    void ReadFee(DevJob& job);
    void ReadLegalModes(DevJob& job);
    void ReadHideParts(DevJob& job);
    void ReadCarColour(DevJob& job);
    void ReadCarPicture(DevJob& job);
    void ReadPhase(DevJob& job);
    void ReadStats(PtrArray<JobStat>& stats, const char* block);

    // The picture named by name in the pack's folder, through the source's loader; null with the refusal set
    // when the name leads out of the data folder.
    Image* LoadPicture(const QenStr& name);
    // Keeps the first refusal and where it was found.
    void Refuse(const QenStr& refusal, SourcePosition where = {})
    {
        if (refusal_.IsEmpty())
            refusal_ = {refusal, where};
    }
    void RefuseCutBlock(const char* block, SourcePosition where = {})
    {
        Refuse(QenStr("Job file ends inside a ") + block + " block: " + source_.path, where);
    }

    // The next token, through ReadNextToken; empty at the end of the text, and at a cut line (the refusal is set).
    QenStr NextToken(const char* delimiters);

    JobLines lines_;
    const PackTextSource& source_;
    PtrArray<DevJob>& jobs_;
    QenStr line_;
    PackRefusal refusal_;
};

PackRefusal JobTextReader::Read()
{
    DevJob* job = nullptr;
    while (refusal_.IsEmpty()) {
        const QenStr key = NextToken("");
        if (key.IsEmpty())
            break;
        if (key[0] == ';') {
            line_.Empty();
        } else if (std::strcmp(key.c_str(), "JobID:") == 0) {
            job = new DevJob(source_.packName);
            jobs_.Add(job);
            line_.NextTokenOf(0, "").ToInt(&job->id);
        } else if (job == nullptr) {
            // Keys before the first JobID: have no job to fill.
        } else if (std::strcmp(key.c_str(), "CarID:") == 0) {
            line_.NextTokenOf(0, "").ToInt(&job->carId);
        } else if (std::strcmp(key.c_str(), "CarTex:") == 0) {
            ReadCarPicture(*job);
        } else if (std::strcmp(key.c_str(), "Fee:") == 0) {
            ReadFee(*job);
        } else if (std::strcmp(key.c_str(), "Anxiety:") == 0) {
            line_.NextTokenOf(0, "").ToInt(&job->anxiety);
        } else if (std::strcmp(key.c_str(), "LegalModes:") == 0) {
            ReadLegalModes(*job);
        } else if (std::strcmp(key.c_str(), "HideParts:") == 0) {
            ReadHideParts(*job);
        } else if (std::strcmp(key.c_str(), "CarColor:") == 0) {
            ReadCarColour(*job);
        } else if (std::strcmp(key.c_str(), "Phase") == 0) {
            ReadPhase(*job);
        } else if (std::strcmp(key.c_str(), "StartStats") == 0) {
            ReadStats(job->startStats, "StartStats");
        } else if (std::strcmp(key.c_str(), "CompleteStats") == 0) {
            ReadStats(job->completeStats, "CompleteStats");
        }
    }
    if (refusal_.IsEmpty() && lines_.in.bad())
        Refuse(QenStr("Couldn't read job file: ") + source_.path);
    return refusal_;
}

// "Fee: AUTO" alone derives the fee at 100 percent (-100); "Fee: AUTO 50" at 50 percent (-50).
void JobTextReader::ReadFee(DevJob& job)
{
    const QenStr value = line_.NextTokenOf(0, "");
    if (std::strcmp(value.c_str(), "AUTO") != 0) {
        value.ToFloat(&job.fee);
        return;
    }
    const QenStr percent = line_.NextTokenOf(0, "");
    float share = 100.0f;
    if (percent.IsEmpty() || percent.ToFloat(&share))
        job.fee = -share;
}

void JobTextReader::ReadLegalModes(DevJob& job)
{
    job.legalModes[1] = job.legalModes[2] = job.legalModes[3] = false;
    for (QenStr word = line_.NextTokenOf(0, ","); !word.IsEmpty(); word = line_.NextTokenOf(0, ",")) {
        if (std::strcmp(word.c_str(), "ENGINE") == 0)
            job.legalModes[1] = true;
        else if (std::strcmp(word.c_str(), "BODY") == 0)
            job.legalModes[2] = true;
        else if (std::strcmp(word.c_str(), "RGEAR") == 0)
            job.legalModes[3] = true;
    }
}

void JobTextReader::ReadHideParts(DevJob& job)
{
    for (QenStr word = line_.NextTokenOf(0, ","); !word.IsEmpty(); word = line_.NextTokenOf(0, ",")) {
        if (std::strcmp(word.c_str(), "custom") == 0)
            job.allowCustomParts = false;
    }
}

// Up to three numbers of the line become x, y and z in turn; a word that is no number keeps its component.
void JobTextReader::ReadCarColour(DevJob& job)
{
    float* const components[] = {&job.carColour.x, &job.carColour.y, &job.carColour.z};
    int taken = 0;
    while (taken < 3) {
        const QenStr token = line_.NextTokenOf(0, ",");
        if (token.IsEmpty())
            break;
        if (IsOneDelimiter(token, ","))
            continue;
        token.ToFloat(components[taken++]);
    }
    ClampColour(job.carColour);
}

void JobTextReader::ReadCarPicture(DevJob& job)
{
    job.carBitmap = LoadPicture(line_.NextTokenOf(0, ""));
}

Image* JobTextReader::LoadPicture(const QenStr& name)
{
    QenStr refusal;
    const QenStr path = PackPicturePath(source_.dataFolder, QenStr("Jobs\\") + source_.packName + "\\", name, refusal);
    if (!refusal.IsEmpty()) {
        Refuse(refusal);
        return nullptr;
    }
    Image* picture = source_.loadPicture ? source_.loadPicture(path) : nullptr;
    // The loader has said why; reading stops here as it would have with the loader's own fatal message.
    if (picture == nullptr)
        Refuse(QenStr("Couldn't load job picture: ") + path);
    return picture;
}

std::optional<QenStr> JobTextReader::BlockToken(const char* block)
{
    QenStr token = NextToken(",");
    if (token.IsEmpty()) {
        RefuseCutBlock(block);
        return std::nullopt;
    }
    return token;
}

std::optional<QenStr> JobTextReader::BlockValue(const char* block, const char* delimiters, bool& ended)
{
    QenStr token = NextToken(delimiters);
    if (token.IsEmpty()) {
        RefuseCutBlock(block);
        return std::nullopt;
    }
    if (std::strcmp(token.c_str(), "}") == 0) {
        ended = true;
        return std::nullopt;
    }
    return token;
}

QenStr JobTextReader::NextToken(const char* delimiters)
{
    QenStr token = ReadNextToken(line_, lines_, delimiters);
    if (!lines_.firstCut)
        return token;
    // A value cut short with its line would build a wrong pack.
    Refuse(CutLineRefusal("job", source_.path, *lines_.firstCut));
    return QenStr();
}

bool JobTextReader::OpenBlock(const char* block)
{
    for (;;) {
        const std::optional<QenStr> token = BlockToken(block);
        if (!token)
            return false;
        if (std::strcmp(token->c_str(), "{") == 0)
            return true;
    }
}

void JobTextReader::ReadPhase(DevJob& job)
{
    auto* phase = new JobPhase;
    job.phases.Add(phase);
    if (!OpenBlock("Phase"))
        return;
    bool ended = false;
    while (!ended) {
        const std::optional<QenStr> key = BlockToken("Phase");
        if (!key)
            return;
        if (std::strcmp(key->c_str(), "}") == 0)
            break;
        if (std::strcmp(key->c_str(), "Type:") == 0) {
            const std::optional<QenStr> type = BlockValue("Phase", ",", ended);
            if (type) {
                const bool request = std::strcmp(type->c_str(), "REQUEST") == 0;
                phase->type = request ? 0 : std::strcmp(type->c_str(), "NAG") == 0 ? 1 : 2;
            }
        } else if (std::strcmp(key->c_str(), "Text:") == 0) {
            QenStr text = line_.NextTokenOf(QenStr::kQuotes, ",");
            StripQuotes(text);
            phase->text = text;
        } else if (std::strcmp(key->c_str(), "Image:") == 0) {
            const std::optional<QenStr> name = BlockValue("Phase", "", ended);
            if (name) {
                phase->image = LoadPicture(*name);
                if (phase->image != nullptr)
                    phase->image->Scale(kPhasePictureSide, kPhasePictureSide);
            }
        }
        if (!refusal_.IsEmpty())
            return;
    }
}

void JobTextReader::ReadStats(PtrArray<JobStat>& stats, const char* block)
{
    if (!OpenBlock(block))
        return;
    bool ended = false;
    while (!ended) {
        const std::optional<QenStr> key = BlockToken(block);
        if (!key)
            return;
        if (std::strcmp(key->c_str(), "}") == 0)
            break;
        const bool region = std::strcmp(key->c_str(), "Region:") == 0;
        if (!region && std::strcmp(key->c_str(), "Part:") != 0)
            continue;
        auto* stat = new JobStat;
        stat->type = region ? 1 : 0;
        stats.Add(stat);
        const std::optional<QenStr> subject = BlockValue(block, ",", ended);
        if (!subject)
            continue;
        if (!region)
            subject->ToInt(&stat->subject);
        else if (std::strcmp(subject->c_str(), "COMPLETE") == 0)
            stat->subject = 0;
        else if (std::strcmp(subject->c_str(), "ENGINE") == 0)
            stat->subject = 1;
        else if (std::strcmp(subject->c_str(), "BODY") == 0)
            stat->subject = 2;
        else
            stat->subject = 3;
        const std::optional<QenStr> condition = BlockValue(block, ",", ended);
        if (condition)
            condition->ToInt(&stat->condition);
    }
}

}  // namespace

QenStr ReadNextToken(QenStr& line, JobLines& lines, const char* delimiters)
{
    for (;;) {
        QenStr token = line.NextTokenOf(0, delimiters);
        if (!token.IsEmpty() && !IsOneDelimiter(token, delimiters))
            return token;
        if (!token.IsEmpty())
            continue;
        QenStr::LineCut cut = QenStr::LineCut::kWhole;
        if (!line.ReadLine(lines.in, &cut))
            return QenStr();
        ++lines.read;
        if (cut != QenStr::LineCut::kWhole && !lines.firstCut)
            lines.firstCut = SpecStatements::CutLine{lines.read, cut};
    }
}

void ClampColour(Vector3& colour)
{
    const uint32_t one = std::bit_cast<uint32_t>(1.0f);
    for (float* component : {&colour.x, &colour.y, &colour.z}) {
        if (std::bit_cast<uint32_t>(*component) > one)
            *component = 1.0f;
    }
}

PackRefusal ReadJobText(std::istream& in, const PackTextSource& source, PtrArray<DevJob>& jobs)
{
    return JobTextReader(in, source, jobs).Read();
}
