#pragma once

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"

class Image;
class TagFileReader;
class TagFileWriter;

// One phase of a job. The image is borrowed from the resource loader; a pack stores it as an index into its
// list of phase images.
struct JobPhase {
    // 0 "REQUEST", 1 "NAG", 2 any other word.
    int type = 2;
    QenStr text;
    Image* image = nullptr;
    int imageIndex = 0;
};

// A statistic a job starts from or must reach.
struct JobStat {
    // 0 a part, 1 a region.
    int type = 0;
    // A part's model number, or a region: 0 "COMPLETE", 1 "ENGINE", 2 "BODY", 3 any other word.
    int subject = 0;
    // -1 none.
    int condition = -1;
};

// The phase record under tag: JP_TYPE, JP_TEXT, JP_IMAGEINDEX (the image's index in images; images.Count() for
// a null image or one not in the list).
void WriteJobPhaseChunk(TagFileWriter& writer, int tag, const JobPhase& phase, const PtrArray<Image>& images);
// The statistic record under tag: JS_TYPE, JS_SUBJECT, JS_CONDITION.
void WriteJobStatChunk(TagFileWriter& writer, int tag, const JobStat& stat);

// Read the record whose header the reader has just returned into the fields named by its children (the phase's
// image is left to the caller); other children are skipped. False when the reader failed.
bool ReadJobPhaseChunk(TagFileReader& reader, JobPhase& phase);
bool ReadJobStatChunk(TagFileReader& reader, JobStat& stat);
