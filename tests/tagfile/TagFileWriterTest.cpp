#include "tagfile/TagFileWriter.h"

#include "tagfile/TagFileReader.h"

#include "support/TagFileBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(Bytes a, std::string_view b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

struct Vec3 {
    float x, y, z;
};
struct Vec2 {
    float u, v;
};

class TagFileWriterTest : public ::testing::Test {
protected:
    QenStr PathOf(std::string_view name) const { return (folder.Path() / name).string().c_str(); }
    Bytes FileBytes(std::string_view name) const { return ToBytes(folder.ReadFile(name)); }

    TempFolder folder;
};

struct GoldenCase {
    const char* name;
    std::function<void(TagFileWriter&)> write;
    Bytes expected;
};

// Every file starts with the root CARFILE (1) holding VERSION: tag word 0x20000000, length 4, value 1. The root's
// length is 12 for VERSION plus the chunks written after it; bit 31 of its word is set because VERSION is a child.
TEST_F(TagFileWriterTest, WritesTheBytesOfEveryChunkKind)
{
    const GoldenCase cases[] = {
        {"open and close only", [](TagFileWriter&) {},
         TagFileBytes::Words({0x80000001, 12, 0x20000000, 4, 1})},
        // CD_NAME 201 = 0xC9 with the string bits, 3 characters: root 12 + 8 + 3 = 23.
        {"string", [](TagFileWriter& w) { w.WriteString(201, "abc"); },
         Concat(TagFileBytes::Words({0x80000001, 23, 0x20000000, 4, 1, 0x600000C9, 3}), "abc")},
        {"empty string", [](TagFileWriter& w) { w.WriteString(201, ""); },
         TagFileBytes::Words({0x80000001, 20, 0x20000000, 4, 1, 0x600000C9, 0})},
        // CD_ID 200 = 0xC8; -5 is 0xFFFFFFFB.
        {"int", [](TagFileWriter& w) { w.WriteInt(200, -5); },
         TagFileBytes::Words({0x80000001, 24, 0x20000000, 4, 1, 0x200000C8, 4, 0xFFFFFFFB})},
        // PD_COSTMIN 305 = 0x131; 1.5f is 0x3FC00000.
        {"float", [](TagFileWriter& w) { w.WriteFloat(305, 1.5f); },
         TagFileBytes::Words({0x80000001, 24, 0x20000000, 4, 1, 0x40000131, 4, 0x3FC00000})},
        // BITMAP_PALETTE 1004 = 0x3EC, five bytes: root 12 + 8 + 5 = 25.
        {"raw", [](TagFileWriter& w) { const uint8_t data[] = {1, 2, 3, 4, 5}; w.WriteRaw(1004, data, 5); },
         Concat(TagFileBytes::Words({0x80000001, 25, 0x20000000, 4, 1, 0x3EC, 5}), "\x01\x02\x03\x04\x05")},
        // CD_AUTOMESH 204 = 0xCC with no child: no bit 31, length 0.
        {"empty container", [](TagFileWriter& w) { w.BeginChunk(204); w.EndChunk(); },
         TagFileBytes::Words({0x80000001, 20, 0x20000000, 4, 1, 0xCC, 0})},
        // PD_ATTACHDEP 307 = 0x133 filled by PutInt: payload bytes do not set bit 31.
        {"raw filled with PutInt",
         [](TagFileWriter& w) { w.BeginChunk(307); w.PutInt(3); w.PutInt(7); w.PutInt(-1); w.EndChunk(); },
         TagFileBytes::Words({0x80000001, 32, 0x20000000, 4, 1, 0x133, 12, 3, 7, 0xFFFFFFFF})},
        // MESH_LOC 702 = 0x2BE (1, 2, 3) and POLY_MAP1 803 = 0x323 (0.5, -2).
        {"vectors",
         [](TagFileWriter& w) { w.WriteVector3(702, Vec3{1, 2, 3}); w.WriteVector2(803, Vec2{0.5f, -2}); },
         TagFileBytes::Words({0x80000001, 48, 0x20000000, 4, 1, 0x2BE, 12, 0x3F800000, 0x40000000, 0x40400000,
                              0x323, 8, 0x3F000000, 0xC0000000})},
        // CARDATA 100 = 0x64 [CD_ID 9, CD_PARTDATA 206 = 0xCE [PD_NAME 301 = 0x12D ""]]:
        // PARTDATA 8 + 8 = 16, CARDATA 12 + 16 = 28, root 12 + 8 + 28 = 48.
        {"nested containers",
         [](TagFileWriter& w) {
             w.BeginChunk(100);
             w.WriteInt(200, 9);
             w.BeginChunk(206);
             w.WriteString(301, "");
             w.EndChunk();
             w.EndChunk();
         },
         TagFileBytes::Words({0x80000001, 48, 0x20000000, 4, 1, 0x80000064, 28, 0x200000C8, 4, 9, 0x800000CE, 8,
                              0x6000012D, 0})},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TagFileWriter writer;
        ASSERT_TRUE(writer.Open(PathOf("golden.car"), 1));
        c.write(writer);
        ASSERT_TRUE(writer.Close()) << writer.Error();
        EXPECT_EQ(FileBytes("golden.car"), c.expected);
    }
}

TEST_F(TagFileWriterTest, GrowsPastTheFirstBufferAndKeepsEveryByte)
{
    // 1,100,000 bytes pass the first 1,024,000-byte block; a single 2,500,000-byte append is more than twice the
    // doubled block.
    Bytes first(1'100'000);
    Bytes second(2'500'000);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>(i * 7 + 1);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<uint8_t>(i * 13 + 5);

    TagFileWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("big.car"), 1));
    writer.WriteRaw(1003, first.data(), first.size());
    writer.BeginChunk(1003);
    writer.PutBytes(second.data(), second.size());
    writer.EndChunk();
    ASSERT_TRUE(writer.Close()) << writer.Error();

    // Root: 12 + (8 + 1,100,000) + (8 + 2,500,000) = 3,600,028 = 0x36EE9C.
    Bytes expected = TagFileBytes::Words({0x80000001, 3'600'028, 0x20000000, 4, 1, 0x3EB, 1'100'000});
    expected.insert(expected.end(), first.begin(), first.end());
    const Bytes header = TagFileBytes::Words({0x3EB, 2'500'000});
    expected.insert(expected.end(), header.begin(), header.end());
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_TRUE(FileBytes("big.car") == expected);
}

// Containers whose headers went to the file long before they end: 40,000 ints of 12 bytes each (480,000 bytes)
// in two nested containers, then a short container after them, and a raw block of 700,000 bytes between.
TEST_F(TagFileWriterTest, ContainersEndingFarFromTheirHeadersGetTheirLengths)
{
    Bytes block(700'000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 11 + 3);
    TagFileWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("long.car"), 1));
    TagFileBytes expected;
    expected.Begin(1).Int(0, 1);
    writer.BeginChunk(100);
    writer.BeginChunk(101);
    expected.Begin(100).Begin(101);
    for (int i = 0; i < 40'000; ++i) {
        writer.WriteInt(200, i);
        expected.Int(200, i);
    }
    writer.EndChunk();
    expected.End();
    writer.WriteRaw(300, block.data(), block.size());
    expected.Raw(300, block);
    writer.EndChunk();
    expected.End();
    writer.BeginChunk(102);
    writer.EndChunk();
    expected.Begin(102).End();
    expected.End();
    ASSERT_TRUE(writer.Close()) << writer.Error();
    EXPECT_TRUE(FileBytes("long.car") == expected.Data());
}

TEST_F(TagFileWriterTest, AStagedFileReadsBackWhereItWaitsAndReplacesTheOldOnlyWhenCommitted)
{
    const Bytes written = TagFileBytes::Words({0x80000001, 24, 0x20000000, 4, 1, 0x200000C8, 4, 5});
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        folder.WriteFile("car.car", "old file");
        TagFileWriter writer;
        ASSERT_TRUE(writer.Open(PathOf("car.car"), 1));
        writer.WriteInt(200, 5);
        std::unique_ptr<ReplacingFile> staged = writer.CloseStaged();
        ASSERT_NE(staged, nullptr) << writer.Error();
        EXPECT_TRUE(writer.Close()) << "Close repeats the answer";

        EXPECT_EQ(folder.ReadFile("car.car"), "old file");
        TagFileReader reader;
        // The path still names the old file; the new one is read where it waits.
        EXPECT_EQ(reader.Open(PathOf("car.car"), 1), 0);
        ASSERT_EQ(reader.OpenHostFile(staged->TemporaryPath(), 1), 1);
        ASSERT_TRUE(reader.Find(200));
        int value = 0;
        EXPECT_TRUE(reader.ReadInt(&value));
        EXPECT_EQ(value, 5);
        reader.Close();

        if (commit) {
            ASSERT_TRUE(staged->Commit()) << staged->Error();
        }
        staged.reset();
        EXPECT_EQ(FileBytes("car.car"), commit ? written : ToBytes("old file"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }
}

TEST_F(TagFileWriterTest, EmbedsAWholeFileReadInBlocks)
{
    std::string sound(70'000, '\0');
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<char>(i % 251);
    folder.WriteFile("Sounds/start.wav", sound);

    TagFileWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("car.car"), 1));
    // The path is matched without regard to case, as every path the tool chain builds.
    EXPECT_TRUE(writer.WriteFile(2101, PathOf("sounds/START.WAV")));
    ASSERT_TRUE(writer.Close());

    // IS_WAVFILE 2101 = 0x835; root 12 + 8 + 70,000 = 70,020.
    EXPECT_EQ(FileBytes("car.car"),
              Concat(TagFileBytes::Words({0x80000001, 70'020, 0x20000000, 4, 1, 0x835, 70'000}), sound));
}

// A source that is not there or cannot be read leaves its chunk out; one over the limit cannot be written whole,
// which fails the writer and names the source and the limit.
TEST_F(TagFileWriterTest, EmbedLeavesTheChunkOutAndSaysSoForEveryUnusableSource)
{
    folder.WriteFile("ten.wav", "0123456789");
    folder.WriteFile("eleven.wav", "0123456789A");
    folder.MakeFolder("folder.wav");
    struct Case {
        const char* name;
        const char* source;
        bool embedded;
    };
    const Case cases[] = {
        {"missing", "none.wav", false},
        {"a folder", "folder.wav", false},
        {"at the limit", "ten.wav", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagFileWriter writer;
        writer.SetEmbedLimit(10);
        ASSERT_TRUE(writer.Open(PathOf("car.car"), 1));
        // CD_SOUND_IGNITION 209 = 0xD1 [IS_PARTID 2100 = 0x834 = 3, IS_WAVFILE 2101 = 0x835 when embedded].
        writer.BeginChunk(209);
        writer.WriteInt(2100, 3);
        EXPECT_EQ(writer.WriteFile(2101, PathOf(c.source)), c.embedded);
        writer.EndChunk();
        ASSERT_TRUE(writer.Close()) << writer.Error();
        const Bytes expected =
            c.embedded ? Concat(TagFileBytes::Words({0x80000001, 50, 0x20000000, 4, 1, 0x800000D1, 30, 0x20000834,
                                                     4, 3, 0x835, 10}),
                                "0123456789")
                       : TagFileBytes::Words({0x80000001, 32, 0x20000000, 4, 1, 0x800000D1, 12, 0x20000834, 4, 3});
        EXPECT_EQ(FileBytes("car.car"), expected);
    }
}

TEST_F(TagFileWriterTest, EmbeddingAFileOverTheLimitFailsTheWriterNamingFileAndLimit)
{
    folder.WriteFile("car.car", "old file");
    const std::filesystem::path eleven = folder.WriteFile("eleven.wav", "0123456789A");
    TagFileWriter writer;
    writer.SetEmbedLimit(10);
    ASSERT_TRUE(writer.Open(PathOf("car.car"), 1));
    EXPECT_FALSE(writer.WriteFile(2101, PathOf("eleven.wav")));
    EXPECT_EQ(writer.Error(), eleven.string() + " is larger than 10 bytes, the most a file can be embedded with");
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(FileBytes("car.car"), ToBytes("old file"));
}

TEST_F(TagFileWriterTest, TargetIsReplacedOnlyByClose)
{
    folder.WriteFile("car.car", "old file");
    TagFileWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("car.car"), 1));
    writer.WriteInt(200, 5);
    EXPECT_EQ(folder.ReadFile("car.car"), "old file");
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(FileBytes("car.car"),
              TagFileBytes::Words({0x80000001, 24, 0x20000000, 4, 1, 0x200000C8, 4, 5}));
    EXPECT_TRUE(writer.Close()) << "a second Close repeats the answer";
}

TEST_F(TagFileWriterTest, DestructionClosesTheFile)
{
    {
        TagFileWriter writer;
        ASSERT_TRUE(writer.Open(PathOf("car.car"), 2));
    }
    EXPECT_EQ(FileBytes("car.car"), TagFileBytes::Words({0x80000002, 12, 0x20000000, 4, 1}));
}

TEST_F(TagFileWriterTest, CrashBeforeCloseLeavesTheOldFileWhole)
{
    folder.WriteFile("car.car", "old file");
    const QenStr path = PathOf("car.car");
    EXPECT_DEATH(
        {
            TagFileWriter writer;
            writer.Open(path, 1);
            writer.WriteString(201, "new");
            std::abort();
        },
        "");
    EXPECT_EQ(folder.ReadFile("car.car"), "old file");
}

TEST_F(TagFileWriterTest, FileThatCannotBeCreatedIsReportedByOpenAndClose)
{
    TagFileWriter writer;
    EXPECT_FALSE(writer.Open(PathOf("missing folder/car.car"), 1));
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.Error().empty());
    writer.WriteInt(200, 1);
    EXPECT_FALSE(writer.Close());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing folder"));
}

TEST_F(TagFileWriterTest, FailedReplacementIsReportedByClose)
{
    folder.MakeFolder("car.car");
    TagFileWriter writer;
    if (writer.Open(PathOf("car.car"), 1)) {
        EXPECT_FALSE(writer.Close());
    }
    EXPECT_TRUE(writer.Failed());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "car.car"));
    // Nothing but the folder is left behind: no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(TagFileWriterTest, UnbalancedOrTooDeepChunksWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(TagFileWriter&)> write;
        bool written;
    };
    const Case cases[] = {
        {"chunk left open", [](TagFileWriter& w) { w.BeginChunk(100); }, false},
        {"root ended by the caller", [](TagFileWriter& w) { w.EndChunk(); }, false},
        {"one EndChunk too many", [](TagFileWriter& w) { w.EndChunk(); w.EndChunk(); }, false},
        {"bytes after the root",
         [](TagFileWriter& w) {
             w.EndChunk();
             w.WriteInt(200, 1);
         },
         false},
        // The root and 63 more chunks fill the 64 levels; one more does not fit.
        {"64 levels",
         [](TagFileWriter& w) {
             for (int i = 0; i < 63; ++i) w.BeginChunk(100);
             for (int i = 0; i < 63; ++i) w.EndChunk();
         },
         true},
        {"65 levels",
         [](TagFileWriter& w) {
             for (int i = 0; i < 64; ++i) w.BeginChunk(100);
             for (int i = 0; i < 64; ++i) w.EndChunk();
         },
         false},
        // Value chunks take a level of their own: with 64 open, none of them fits.
        {"an int past 64 levels",
         [](TagFileWriter& w) {
             for (int i = 0; i < 63; ++i) w.BeginChunk(100);
             w.WriteInt(200, 1);
             for (int i = 0; i < 63; ++i) w.EndChunk();
         },
         false},
        {"a float past 64 levels",
         [](TagFileWriter& w) {
             for (int i = 0; i < 63; ++i) w.BeginChunk(100);
             w.WriteFloat(200, 1.0f);
             for (int i = 0; i < 63; ++i) w.EndChunk();
         },
         false},
        {"a vector past 64 levels",
         [](TagFileWriter& w) {
             struct {
                 float x, y, z;
             } v{1.0f, 2.0f, 3.0f};
             for (int i = 0; i < 63; ++i) w.BeginChunk(100);
             w.WriteVector3(200, v);
             for (int i = 0; i < 63; ++i) w.EndChunk();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile("car.car", "old file");
        TagFileWriter writer;
        ASSERT_TRUE(writer.Open(PathOf("car.car"), 1));
        c.write(writer);
        EXPECT_EQ(writer.Close(), c.written);
        EXPECT_EQ(writer.Failed(), !c.written);
        if (!c.written) {
            EXPECT_EQ(folder.ReadFile("car.car"), "old file");
        }
    }
}

// The deepest file the writer closes: the root, VERSION and 62 containers, and an int at the 64th level.
TEST_F(TagFileWriterTest, TheDeepestFileTheWriterClosesReadsBack)
{
    TagFileWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("deep.car"), 1));
    for (int i = 0; i < 62; ++i) writer.BeginChunk(100);
    writer.WriteInt(200, 7);
    for (int i = 0; i < 62; ++i) writer.EndChunk();
    ASSERT_TRUE(writer.Close());

    TagFileReader reader;
    ASSERT_EQ(reader.Open(PathOf("deep.car"), 1), 1);
    int containers = 0;
    int value = 0;
    // A container's children follow its header; the loop ends with the levels that end after the int.
    while (reader.NextChunk()) {
        if (reader.Tag() == 100)
            ++containers;
        else if (reader.Tag() == 200)
            reader.ReadInt(&value);
        else
            reader.Skip();
    }
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(containers, 62);
    EXPECT_EQ(value, 7);
}

}  // namespace
