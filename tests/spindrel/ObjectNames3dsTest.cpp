#include "spindrel/model/ObjectNames3ds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/CorpusFiles.h"
#include "support/Scene3dsBytes.h"
#include "support/TempFolder.h"

namespace {

using Names = std::vector<std::string>;
using S = Scene3dsBytes;

// Reads bytes as a file of a fresh folder; returns the table and, through lines, what was printed.
Names ReadNames(std::span<const uint8_t> bytes, std::string* lines = nullptr)
{
    TempFolder folder;
    const std::filesystem::path file = folder.WriteFile("car.3ds", bytes);
    std::ostringstream out;
    Load3dsObjectNames(file.string().c_str(), out);
    if (lines) *lines = out.str();
    return ObjectNameTable();
}

Names ReadNames(const S& file, std::string* lines = nullptr)
{
    return ReadNames(file.Data(), lines);
}

// A car scene with what a modeller's file holds around its objects: a material, colours, fog, a mesh with
// mapping and smoothing, a light with sub-chunks, a camera with ranges, a keyframer with a time chunk and a track.
S CarScene()
{
    S s;
    s.BeginFile();
    s.Begin(0x0100).F32(1.0f).End();  // master scale
    s.Begin(0x1200).ColorF(0.1f, 0.2f, 0.3f).End();
    s.Begin(0x2100).Begin(S::kColor24).U8(1).U8(2).U8(3).End().End();
    s.BeginFog(1, 0, 100, 1).ColorF(0.5f, 0.5f, 0.5f).End();
    s.BeginMaterial("PAINT").Diffuse(10, 20, 30).Map(S::kTextureMap1, "BODY.BMP").End();
    s.BeginObject("#block").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 7}}, {{0, 0}, {1, 0}, {0, 1}}).End();
    s.BeginObject("$hood").Begin(S::kTrimesh).Vertices({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    s.BeginFaces({{0, 1, 2, 0}}).Begin(S::kSmoothing).U32(1).End().FaceMaterial("PAINT", {0}).End();
    s.Begin(0x4165).U8(3).End().End().End();
    s.BeginObject("^wheel_fl").BeginLight({1, 2, 3}).ColorF(1, 1, 1).FloatChunk(S::kOuterRange, 300).End().End();
    s.BeginObject("Camera01").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).Begin(S::kCameraRanges).Floats({1, 2}).End();
    s.End().End();
    s.End();  // editor
    s.Begin(S::kKeyframer).Time(0, 100).Begin(S::kObjectTrack).NodeId(0).NodeHeader("#block", 0xFFFF);
    s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {1, 2, 3}).End().End().End();
    return s.EndAll();
}

class ObjectNames3ds : public ::testing::Test {
protected:
    void SetUp() override { ResetObjectNames(); }
};

TEST_F(ObjectNames3ds, ObjectNamesInFileOrderAndPrintedAsLines)
{
    std::string lines;
    EXPECT_EQ(ReadNames(CarScene(), &lines), (Names{"#block", "$hood", "^wheel_fl", "Camera01"}));
    EXPECT_EQ(lines, "#block\n$hood\n^wheel_fl\nCamera01\n");
    EXPECT_EQ(ObjectNameCount(), 4);
    EXPECT_STREQ(ObjectName(1), "$hood");
    EXPECT_EQ(ObjectName(4), nullptr);
    EXPECT_EQ(ObjectName(-1), nullptr);
}

TEST_F(ObjectNames3ds, NamesKeepElevenCharacters)
{
    // A 12-character name loses its last character, whose terminator then lies in the object's data; the
    // 13-character one leaves two bytes there. An empty name adds nothing.
    S s;
    s.BeginFile();
    for (const char* name : {"$frontbumper1", "$frontbumper", "$frontbumpe", "", "x"})
        s.BeginObject(name).Trimesh({{0, 0, 0}}, {}).End();
    EXPECT_EQ(ReadNames(s.EndAll()), (Names{"$frontbumpe", "$frontbumpe", "$frontbumpe", "x"}));
}

TEST_F(ObjectNames3ds, SecondReadReplacesTableAndFailedOpenKeepsIt)
{
    ReadNames(CarScene());
    S other;
    other.BeginFile().BeginObject("$door").End();
    EXPECT_EQ(ReadNames(other.EndAll()), (Names{"$door"}));

    std::ostringstream out;
    Load3dsObjectNames("/no/such/folder/car.3ds", out);
    EXPECT_EQ(ObjectNameTable(), (Names{"$door"}));
    EXPECT_EQ(out.str(), "");
    TempFolder folder;
    Load3dsObjectNames(folder.Path().string().c_str(), out);  // a folder is not a file
    EXPECT_EQ(ObjectNameTable(), (Names{"$door"}));
}

TEST_F(ObjectNames3ds, FilesThatAreNoSceneEmptyTheTable)
{
    const S car = CarScene();
    S wrongId = car;
    wrongId.PatchU16(0, 0x4D4C);
    S oldVersion = car;
    oldVersion.PatchU32(28, 2);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wrong main id", wrongId.Data()},
        {"mesh version 2", oldVersion.Data()},
        {"empty file", {}},
        {"shorter than the version offset", std::vector<uint8_t>(car.Data().begin(), car.Data().begin() + 28)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadNames(CarScene());
        EXPECT_EQ(ReadNames(c.bytes), Names{});
    }
}

TEST_F(ObjectNames3ds, OnlyTheFirstMainChunkIsRead)
{
    S s = CarScene();
    S second;
    second.BeginFile().BeginObject("$extra").End();
    s.Bytes(second.EndAll().Data());
    EXPECT_EQ(ReadNames(s), (Names{"#block", "$hood", "^wheel_fl", "Camera01"}));
}

TEST_F(ObjectNames3ds, TruncatedFilesKeepTheNamesReadBeforeTheCut)
{
    const S full = CarScene();
    const Names all{"#block", "$hood", "^wheel_fl", "Camera01"};
    const std::vector<uint8_t>& bytes = full.Data();
    for (size_t size = 0; size <= bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const Names names = ReadNames(std::span(bytes.data(), size));
        ASSERT_LE(names.size(), all.size());
        EXPECT_TRUE(std::equal(names.begin(), names.end(), all.begin()));
    }
    // Cut inside "$hood": that name is dropped, the one before stays.
    const size_t hood = std::search(bytes.begin(), bytes.end(), std::begin("$hood"), std::end("$hood") - 1) - bytes.begin();
    EXPECT_EQ(ReadNames(std::span(bytes.data(), hood + 3)), (Names{"#block"}));
    EXPECT_EQ(ReadNames(std::span(bytes.data(), hood + 6)), (Names{"#block", "$hood"}));
}

TEST_F(ObjectNames3ds, DamagedLengthsEndInBoundedWalks)
{
    // Each row changes the first object's length in a scene of two objects. Its name is read whatever the
    // length; a short chunk ends 6 bytes past its start and the scan passes over the rest word by word (the
    // name is 6 bytes with its terminator, so the next object's id is met at an even offset); a long one is
    // clamped to the editor chunk and takes in the second object.
    const struct {
        const char* name;
        uint32_t length;
        Names expected;
    } rows[] = {
        {"length 0 counts as 6", 0, {"#blok", "$hood"}},
        {"length 5 counts as 6", 5, {"#blok", "$hood"}},
        {"length past the editor chunk is clamped", 0xFFFFFFFF, {"#blok"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        S s;
        s.BeginFile();
        const size_t first = s.Here();
        s.BeginObject("#blok").Trimesh({{0, 0, 0}}, {}).End();
        s.BeginObject("$hood").End();
        s.EndAll();
        s.PatchU32(first + 2, row.length);
        EXPECT_EQ(ReadNames(s), row.expected);
    }
    // A main chunk that claims 4 GiB: clamped to the file.
    S huge = CarScene();
    huge.PatchU32(2, 0xFFFFFFFF);
    EXPECT_EQ(ReadNames(huge), (Names{"#block", "$hood", "^wheel_fl", "Camera01"}));
}

TEST_F(ObjectNames3ds, TableGrowsPastTwoHundredNames)
{
    // Small chunks one after another: a count that added 2 more for each handled chunk's id word would stop
    // the editor scan some 500 bytes early and drop the last names.
    S s;
    s.BeginFile();
    Names expected;
    for (int i = 0; i < 250; ++i) {
        expected.push_back("$part" + std::to_string(i));
        s.BeginObject(expected.back()).End();
    }
    EXPECT_EQ(ReadNames(s.EndAll()), expected);
}

TEST_F(ObjectNames3ds, MaterialNameWithoutTerminatorStaysInItsChunk)
{
    S s;
    s.BeginFile().Begin(S::kMaterial).Begin(S::kMaterialName).Bytes(std::vector<uint8_t>(5000, 'm')).End().End();
    s.BeginObject("$hood").End();
    EXPECT_EQ(ReadNames(s.EndAll()), (Names{"$hood"}));
}

TEST_F(ObjectNames3ds, ViewRecordsOfObjectViewsEnterTheTable)
{
    // Views of type 0 and 0xFFFF name their object; other types do not. The layout's scan stops after the
    // fourth record of the read; the next read counts afresh.
    S s;
    s.BeginFile().BeginObject("#block").End().End();
    s.Begin(S::kKeyframer).Begin(S::kViewLayout);
    s.ViewRecord(S::kViewRecord, 0, "view0").ViewRecord(S::kViewRecord2, 3, "").ViewRecord(S::kViewRecord, 0xFFFF, "viewF");
    s.ViewRecord(S::kViewRecord, 1, "").ViewRecord(S::kViewRecord, 0, "late");
    s.EndAll();
    EXPECT_EQ(ReadNames(s), (Names{"#block", "view0", "viewF"}));
    EXPECT_EQ(ObjectNameViewCount(), 4);
    EXPECT_EQ(ReadNames(s), (Names{"#block", "view0", "viewF"}));
    EXPECT_EQ(ObjectNameViewCount(), 4);
}

TEST_F(ObjectNames3ds, CorpusFiles)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::filesystem::path root = CorporaRoot() / "3ds";
    for (const std::filesystem::path& file : CorpusFiles(root)) {
        SCOPED_TRACE(file.string());
        std::ostringstream out;
        Load3dsObjectNames(file.string().c_str(), out);
    }
    std::ostringstream out;
    Load3dsObjectNames((root / "assimp-models-3DS" / "test1.3ds").string().c_str(), out);
    EXPECT_EQ(ObjectNameTable(),
              (Names{"Box01", "Box02", "Box04", "Box05", "Box06", "Box07", "Box08", "Box09", "Box10"}));
}

}  // namespace
