/*
 * Writes and reads job phase and statistic records as containers of int and string children. A
 * phase's image becomes an index into the caller's image list on write. Reading stores only the
 * raw index in imageIndex and leaves resolving it to the caller.
 */
#include "game/JobRecords.h"

#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

void WriteJobPhaseChunk(TagFileWriter& writer, int tag, const JobPhase& phase, const PtrArray<Image>& images)
{
    // A null or unlisted image is written as images.Count(), one past the last index. With 3
    // images that value is 3, which no valid position matches.
    const int found = phase.image == nullptr ? -1 : images.IndexOf(phase.image);
    writer.BeginChunk(tag);
    writer.WriteInt(JP_TYPE.Id(), phase.type);
    writer.WriteString(JP_TEXT.Id(), phase.text);
    writer.WriteInt(JP_IMAGEINDEX.Id(), found < 0 ? static_cast<int>(images.Count()) : found);
    writer.EndChunk();
}

void WriteJobStatChunk(TagFileWriter& writer, int tag, const JobStat& stat)
{
    writer.BeginChunk(tag);
    writer.WriteInt(JS_TYPE.Id(), stat.type);
    writer.WriteInt(JS_SUBJECT.Id(), stat.subject);
    writer.WriteInt(JS_CONDITION.Id(), stat.condition);
    writer.EndChunk();
}

bool ReadJobPhaseChunk(TagFileReader& reader, JobPhase& phase)
{
    // Absent children leave the struct's defaults, for example type 2, and a repeated child
    // overwrites the earlier value.
    ForEachChild(reader, [&](int tag) {
        if (tag == JP_TYPE.Id())
            reader.ReadInt(&phase.type);
        else if (tag == JP_TEXT.Id())
            reader.ReadString(&phase.text);
        else if (tag == JP_IMAGEINDEX.Id())
            reader.ReadInt(&phase.imageIndex);
        else
            reader.Skip();
    });
    return !reader.Failed();
}

bool ReadJobStatChunk(TagFileReader& reader, JobStat& stat)
{
    ForEachChild(reader, [&](int tag) {
        if (tag == JS_TYPE.Id())
            reader.ReadInt(&stat.type);
        else if (tag == JS_SUBJECT.Id())
            reader.ReadInt(&stat.subject);
        else if (tag == JS_CONDITION.Id())
            reader.ReadInt(&stat.condition);
        else
            reader.Skip();
    });
    return !reader.Failed();
}
