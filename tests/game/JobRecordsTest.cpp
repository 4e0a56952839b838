/*
 * Tests job phase and job stat records. It covers the defaults of new records, how a phase's image
 * is written as an index into the image list, and how reading fills fields from their children.
 * Writes go through Written and are compared with CarFile bytes; reads walk the root's children
 * with Next and NextChunk.
 */
#include "game/JobRecords.h"

#include "ChunkFiles.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace chunkfiles;
using Bytes = std::vector<uint8_t>;

using JobRecordsTest = ChunkFileTest;

TEST_F(JobRecordsTest, NewRecordsHoldDefinedValues)
{
    const JobPhase phase;
    EXPECT_EQ(phase.type, 2);
    EXPECT_EQ(phase.image, nullptr);
    EXPECT_EQ(phase.imageIndex, 0);
    EXPECT_TRUE(phase.text.IsEmpty());
    const JobStat stat;
    EXPECT_EQ(stat.type, 0);
    EXPECT_EQ(stat.subject, 0);
    EXPECT_EQ(stat.condition, -1);
}

TEST_F(JobRecordsTest, PhaseImageIsWrittenAsItsIndexOrTheListCount)
{
    Image first(1, 1, 24), second(1, 1, 24), third(1, 1, 24), elsewhere(1, 1, 24);
    PtrArray<Image> images(0, NoDelete<Image>);
    images.Append(&first);
    images.Append(&second);
    images.Append(&third);
    // The list holds four slots with the last one empty, so its count is 4.
    images.Append(nullptr);

    JobPhase phase;
    phase.type = 1;
    phase.text = "Fix the brakes";
    const struct {
        const char* name;
        Image* image;
        int index;
    } cases[] = {{"third", &third, 2}, {"not in the list", &elsewhere, 4}, {"no image", nullptr, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        phase.image = c.image;
        const Bytes file = Written([&](TagFileWriter& w) { WriteJobPhaseChunk(w, JOB_PHASE.Id(), phase, images); });
        const TagFileBytes expected = CarFile([&](TagFileBytes& f) {
            f.Begin(N(JOB_PHASE)).Int(N(JP_TYPE), 1).String(N(JP_TEXT), "Fix the brakes");
            f.Int(N(JP_IMAGEINDEX), c.index).End();
        });
        EXPECT_EQ(file, expected.Data());
    }
}

TEST_F(JobRecordsTest, ReadingFillsTheNamedFieldsAndLeavesTheImage)
{
    Image picture(1, 1, 24);
    OpenBytes(CarFile([](TagFileBytes& f) {
        // JS_TYPE 9 is not a phase child, so the phase's type keeps JP_TYPE's 0.
        f.Begin(N(JOB_PHASE)).Int(N(JP_TYPE), 0).Int(N(JS_TYPE), 9).String(N(JP_TEXT), "Hello");
        f.Int(N(JP_IMAGEINDEX), 3).End();
        f.Begin(N(JOB_STARTSTAT)).Int(N(JS_TYPE), 1).Int(N(JS_SUBJECT), 2).Int(N(JS_CONDITION), 4).End();
        f.Begin(N(JOB_COMPLETESTAT)).Int(N(JS_SUBJECT), 17).End();
    }));
    ASSERT_TRUE(Next(JOB_PHASE));
    JobPhase phase;
    phase.image = &picture;
    ASSERT_TRUE(ReadJobPhaseChunk(reader, phase));
    EXPECT_EQ(phase.type, 0);
    EXPECT_STREQ(phase.text.c_str(), "Hello");
    EXPECT_EQ(phase.imageIndex, 3);
    // JP_IMAGEINDEX only sets imageIndex; the image pointer set before the read is left as it was.
    EXPECT_EQ(phase.image, &picture);

    ASSERT_TRUE(reader.NextChunk());
    JobStat start;
    // The same reader takes both JOB_STARTSTAT and JOB_COMPLETESTAT; a child left out, such as the
    // completion's condition, keeps its default of -1.
    ASSERT_TRUE(ReadJobStatChunk(reader, start));
    EXPECT_EQ(start.type, 1);
    EXPECT_EQ(start.subject, 2);
    EXPECT_EQ(start.condition, 4);
    ASSERT_TRUE(reader.NextChunk());
    JobStat complete;
    ASSERT_TRUE(ReadJobStatChunk(reader, complete));
    EXPECT_EQ(complete.subject, 17);
    EXPECT_EQ(complete.condition, -1);

    const Bytes file = Written([&](TagFileWriter& w) { WriteJobStatChunk(w, JOB_STARTSTAT.Id(), start); });
    EXPECT_EQ(file, CarFile([](TagFileBytes& f) {
                  f.Begin(N(JOB_STARTSTAT)).Int(N(JS_TYPE), 1).Int(N(JS_SUBJECT), 2).Int(N(JS_CONDITION), 4).End();
              }).Data());
}

}  // namespace
