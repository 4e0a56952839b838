/*
 * Checks the bytes of the decal and job packs that WriteDecalPack and WriteJobPack produce from
 * lists filled in memory. Each test appends DevDecal or DevJob objects with hand-made format 24
 * pictures to DecalList or JobList, writes the pack into the fixture's Data folder, and compares
 * the file with a stream built tag by tag with TagFileBytes and AppendBitmap. The expected streams
 * fix the order of the tags, the defaults used for fields a test leaves unset, and how job
 * pictures are shared through JobImageList. The last test shows that a write failure is fatal and
 * names the target path.
 */
#include "torvane/DecalPack.h"
#include "torvane/JobPack.h"

#include "PackFixture.h"
#include "support/CarFileBytes.h"
#include "support/PackTags.h"
#include "support/TagFileBytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CarTags;
using namespace PackTags;

// An image in format 24 holding the given bytes (blue, green, red per pixel).
std::unique_ptr<Image> Picture(int width, int height, const std::vector<uint8_t>& pixels)
{
    auto image = std::make_unique<Image>(width, height, 24);
    // Copies pixels.size() bytes without checking them against the image size, so callers pass
    // exactly width × height × 3 bytes: for example 2 × 1 needs 6.
    std::memcpy(image->Pixels(), pixels.data(), pixels.size());
    return image;
}

class PackWriterTest : public PackFixture {
protected:
    // Reads a file relative to the fixture's temporary folder, so the tests can compare whole
    // packs as byte vectors.
    std::vector<uint8_t> Written(const std::string& relative) const { return temp_.ReadBytes(relative); }
};

TEST_F(PackWriterTest, DecalPackHoldsEachDecalsRecordsInOrder)
{
    temp_.MakeFolder("Data/Decals");
    const std::vector<uint8_t> starPixels = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> dotPixels = {9, 8, 7};
    const auto star = Picture(2, 1, starPixels);
    const auto dot = Picture(1, 1, dotPixels);
    auto* first = new DevDecal;
    first->id = 7;
    first->name = "Star";
    first->cost = 2.5f;
    first->numPerBuy = 3;
    first->colorType = 1;
    first->image = star.get();
    DecalList.Append(first);
    // Only the id and the image are set, and the id repeats the first decal's 7. The expected
    // bytes show that duplicates are written as they are and that the unset fields are written as
    // "Unnamed", cost 10, five per buy and colour type 0.
    auto* second = new DevDecal;
    second->id = 7;
    second->image = dot.get();
    DecalList.Append(second);
    ASSERT_TRUE(WriteDecalPack("Stickers"));

    // Expected layout: a DECALFILE block holding VERSION 1, then one DECALDATA block per decal in
    // list order, each closed by its own End, then the outer End.
    TagFileBytes expected;
    expected.Begin(DECALFILE).Int(VERSION, 1);
    expected.Begin(DECALDATA).Int(DD_ID, 7).String(DD_NAME, "Star").Float(DD_COST, 2.5f).Int(DD_NUMPERBUY, 3)
        .Int(DD_COLORTYPE, 1);
    AppendBitmap(expected, DD_IMAGE, {2, 1, 24, starPixels});
    expected.End();
    expected.Begin(DECALDATA).Int(DD_ID, 7).String(DD_NAME, "Unnamed").Float(DD_COST, 10.0f).Int(DD_NUMPERBUY, 5)
        .Int(DD_COLORTYPE, 0);
    AppendBitmap(expected, DD_IMAGE, {1, 1, 24, dotPixels});
    expected.End();
    expected.End();
    EXPECT_EQ(Written("Data/Decals/Stickers.dpk"), expected.Data());
}

TEST_F(PackWriterTest, EmptyListsGiveVersionOnly)
{
    temp_.MakeFolder("Data/Decals");
    temp_.MakeFolder("Data/Jobs");
    ASSERT_TRUE(WriteDecalPack("None"));
    ASSERT_TRUE(WriteJobPack("None"));
    // Even with empty lists each pack holds its file block and version, so a reader never gets an
    // empty file.
    EXPECT_EQ(Written("Data/Decals/None.dpk"), TagFileBytes().Begin(DECALFILE).Int(VERSION, 1).End().Data());
    EXPECT_EQ(Written("Data/Jobs/None.jpk"), TagFileBytes().Begin(JOBFILE).Int(VERSION, 1).End().Data());
}

TEST_F(PackWriterTest, JobPackSharesPicturesAndWritesOptionalParts)
{
    temp_.MakeFolder("Data/Jobs");
    const std::vector<uint8_t> facePixels = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> carPixels = {10, 20, 30};
    const auto face = Picture(2, 1, facePixels);
    const auto car = Picture(1, 1, carPixels);

    auto* full = new DevJob("Jobs");
    full->id = 1;
    full->carId = 7;
    full->anxiety = 2;
    full->fee = 30.5f;
    full->carColour = Vector3(0.5f, 0.25f, 1.0f);
    full->carBitmap = car.get();
    // Modes 1 and 3 are switched off, so the four legal-mode words come out as 1, 0, 1, 0.
    full->legalModes[1] = false;
    full->legalModes[3] = false;
    full->allowCustomParts = false;
    full->phases.Append(new JobPhase{0, "Hi", face.get(), 0});
    // Both phases point to the same face picture, which must be stored once and referred to by
    // index.
    full->phases.Append(new JobPhase{1, "Again", face.get(), 0});
    full->phases.Append(new JobPhase{2, "", nullptr, 0});
    full->startStats.Append(new JobStat{0, 3, 1});
    full->completeStats.Append(new JobStat{1, 2, 3});
    JobList.Append(full);
    auto* bare = new DevJob("Jobs");
    bare->id = 2;
    bare->carColour = Vector3(0.0f, 0.125f, 0.75f);
    JobList.Append(bare);
    // Gathers the phase pictures into JobImageList before writing. WriteJobPack emits those
    // pictures before any JOBDATA block, and the phases store indices into that list.
    CollectJobImages(JobList, JobImageList);
    ASSERT_TRUE(WriteJobPack("Jobs"));

    // bit_cast gives the raw bits of the float, so the car colour is expected as three 32-bit
    // words rather than float tags.
    const auto floatWord = [](float value) { return std::bit_cast<uint32_t>(value); };
    TagFileBytes expected;
    expected.Begin(JOBFILE).Int(VERSION, 1);
    // The shared face picture appears exactly once, at index 0, ahead of the job data.
    AppendBitmap(expected, JOBPHASEIMAGE, {2, 1, 24, facePixels});
    expected.Begin(JOBDATA).Int(JOB_ID, 1).Int(JOB_CARID, 7).Int(JOB_ANXIETY, 2).Float(JOB_FEE, 30.5f);
    expected.Raw(JOB_CARCOLOR, TagFileBytes::Words({floatWord(0.5f), floatWord(0.25f), floatWord(1.0f)}));
    // The car bitmap is not in JobImageList; it is written inline inside its own job's block.
    AppendBitmap(expected, JOB_CARBITMAP, {1, 1, 24, carPixels});
    expected.Raw(JOB_LEGALMODES, TagFileBytes::Words({1, 0, 1, 0})).Int(JOB_ALLOWCUSTOMPARTS, 0);
    expected.Begin(JOB_PHASE).Int(JP_TYPE, 0).String(JP_TEXT, "Hi").Int(JP_IMAGEINDEX, 0).End();
    expected.Begin(JOB_PHASE).Int(JP_TYPE, 1).String(JP_TEXT, "Again").Int(JP_IMAGEINDEX, 0).End();
    // A phase without a picture points one past the pictures.
    expected.Begin(JOB_PHASE).Int(JP_TYPE, 2).String(JP_TEXT, "").Int(JP_IMAGEINDEX, 1).End();
    expected.Begin(JOB_STARTSTAT).Int(JS_TYPE, 0).Int(JS_SUBJECT, 3).Int(JS_CONDITION, 1).End();
    expected.Begin(JOB_COMPLETESTAT).Int(JS_TYPE, 1).Int(JS_SUBJECT, 2).Int(JS_CONDITION, 3).End();
    expected.End();
    // The bare job has no car bitmap, phases or stats, so no tags are written for them. Its legal
    // modes default to all on and custom parts to allowed.
    expected.Begin(JOBDATA).Int(JOB_ID, 2).Int(JOB_CARID, 0).Int(JOB_ANXIETY, 0).Float(JOB_FEE, 0.0f);
    expected.Raw(JOB_CARCOLOR, TagFileBytes::Words({floatWord(0.0f), floatWord(0.125f), floatWord(0.75f)}));
    expected.Raw(JOB_LEGALMODES, TagFileBytes::Words({1, 1, 1, 1})).Int(JOB_ALLOWCUSTOMPARTS, 1);
    expected.End();
    expected.End();
    EXPECT_EQ(Written("Data/Jobs/Jobs.jpk"), expected.Data());
}

TEST_F(PackWriterTest, PackThatCannotBeWrittenIsFatalAndNamesThePath)
{
    // No Data folder at all.
    EXPECT_FALSE(WriteDecalPack("Stickers"));
    // The first failure does not stop the second call: both packs must report their own fatal.
    EXPECT_FALSE(WriteJobPack("Jobs"));
    const std::vector<std::string> fatals = Fatals();
    ASSERT_EQ(fatals.size(), 2u);
    // rfind with start 0 is a prefix test. The decal path mixes slashes while the job path uses
    // backslashes only, and a parenthesised reason follows the path.
    EXPECT_EQ(fatals[0].rfind("Couldn't write file: Data\\Decals/Stickers.dpk (", 0), 0u) << fatals[0];
    EXPECT_EQ(fatals[1].rfind("Couldn't write file: Data\\Jobs\\Jobs.jpk (", 0), 0u) << fatals[1];
    // Only the closing parenthesis is checked, because the reason text inside it is not fixed
    // here.
    EXPECT_EQ(fatals[1].back(), ')');
}

}  // namespace
