/*
 * Tests TagFileReader against files built byte by byte with TagFileBytes and written into a
 * TempFolder. The tests cover Open's check of the root and its VERSION, and a walk in which
 * NextChunk enters containers and returns false once for each level that ends. They also cover
 * typed reads that come up short, the scope of Find and FindNext, saved positions and payload
 * extraction. Malformed and truncated files must end the walk with a lasting error. Most tests
 * store their bytes as test.car, overwriting the previous file, and reopen the fixture's single
 * reader for each case.
 */
#include "tagfile/TagFileReader.h"

#include "support/TagFileBytes.h"
#include "support/TempFolder.h"
#include "tagfile/Tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The tag's number, in the form TagFileBytes takes.
uint32_t N(const TagId& tag)
{
    return static_cast<uint32_t>(tag.Id());
}

// A car file root holding VERSION = 1 and whatever body adds.
template <typename Body>
TagFileBytes CarFile(Body body, int version = 1)
{
    // Begin opens the root, so End after body fills in the root's length and children bit. The
    // version parameter lets a test write a value other than 1.
    TagFileBytes file;
    file.Begin(N(CARFILE)).Int(N(VERSION), version);
    body(file);
    file.End();
    return file;
}

class TagFileReaderTest : public ::testing::Test {
protected:
    // Writes bytes as name in the temp folder, replacing any earlier file of that name, and
    // returns its full path for Open.
    QenStr Store(const std::string& bytes, std::string_view name = "test.car")
    {
        return folder.WriteFile(name, bytes).string().c_str();
    }
    QenStr Store(const TagFileBytes& file, std::string_view name = "test.car") { return Store(file.Text(), name); }

    // Members are destroyed in reverse order, so the reader goes before the folder and its files
    // are removed.
    TempFolder folder;
    TagFileReader reader;
};

TEST_F(TagFileReaderTest, OpenAcceptsOnlyTheNamedRootWithVersionOne)
{
    const auto noBody = [](TagFileBytes&) {};
    // answer is what Open must return, and the reader must count as open exactly when it is
    // non-zero. A rootTag of -1 lets the file's root be any tag.
    struct Case {
        const char* name;
        std::string bytes;
        int rootTag;
        int answer;
    };
    const Case cases[] = {
        {"car file as car file", CarFile(noBody).Text(), CARFILE.Id(), 1},
        {"car file as decal pack", CarFile(noBody).Text(), DECALFILE.Id(), 0},
        {"version 2", CarFile(noBody, 2).Text(), CARFILE.Id(), 0},
        {"no version", TagFileBytes().Begin(N(CARFILE)).Int(N(CD_ID), 1).End().Text(), CARFILE.Id(), 0},
        // VERSION after the root's end belongs to no root.
        {"version only after the root",
         TagFileBytes().Begin(N(CARFILE)).Int(N(CD_ID), 7).End().Int(N(VERSION), 1).Text(), CARFILE.Id(), 0},
        {"version after another chunk",
         TagFileBytes().Begin(N(CARFILE)).Int(N(CD_ID), 7).Int(N(VERSION), 1).End().Text(), CARFILE.Id(), 1},
        {"any root: decal pack", TagFileBytes().Begin(N(DECALFILE)).Int(N(VERSION), 2).End().Text(), -1, 2},
        {"any root: numbered 0", TagFileBytes().Begin(N(VERSION)).End().Text(), -1, 0},
        {"empty file", "", -1, 0},
        {"root cut inside its header", std::string("\x01\x00\x00\x80\x0C", 5), -1, 0},
    };
    // The same reader is reopened for each case, so a refused Open must leave it closed even right
    // after a successful one. The cut root holds 5 bytes, fewer than the 8 a header needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reader.Open(Store(c.bytes), c.rootTag), c.answer);
        EXPECT_EQ(reader.IsOpen(), c.answer != 0);
    }
    // A file that does not exist is refused like a bad one.
    EXPECT_EQ(reader.Open((folder.Path() / "missing.car").string().c_str(), -1), 0);
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(TagFileReaderTest, OpenStandsOnTheRootsFirstChild)
{
    // Open leaves the reader before the root's first child, so the first NextChunk lands on
    // VERSION instead of passing it.
    ASSERT_EQ(reader.Open(Store(CarFile([](TagFileBytes& f) { f.Int(N(CD_ID), 4); })), CARFILE.Id()), 1);
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), VERSION.Id());
    // 0x20000000 is the int type bit, and an int payload is 4 bytes.
    EXPECT_EQ(reader.TypeBits(), 0x20000000u);
    EXPECT_EQ(reader.Length(), 4u);
    int value = 0;
    EXPECT_TRUE(reader.ReadInt(&value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), CD_ID.Id());
}

// Root [A, B (C, D (E)), F] with A = 1, C = 3, E = 5, F = 6 as int chunks.
TagFileBytes NestedFile()
{
    return CarFile([](TagFileBytes& f) {
        f.Int(200, 1);
        f.Begin(100).Int(201, 3).Begin(204).Int(202, 5).End().End();
        f.Int(210, 6);
    });
}

TEST_F(TagFileReaderTest, NestedWalkGetsOneFalsePerEndedLevel)
{
    // Entering a container is just another NextChunk on it. After E, both D and B end, so two
    // falses come before F; in a recursive loader, each would end one loop.
    ASSERT_EQ(reader.Open(Store(NestedFile()), CARFILE.Id()), 1);
    int value = 0;
    ASSERT_TRUE(reader.NextChunk());
    ASSERT_EQ(reader.Tag(), VERSION.Id());
    reader.Skip();

    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 200);
    reader.ReadInt(&value);
    EXPECT_EQ(value, 1);

    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 100);
    EXPECT_TRUE(reader.HasChildren());
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 201);
    reader.ReadInt(&value);
    EXPECT_EQ(value, 3);

    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 204);
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 202);
    reader.ReadInt(&value);
    EXPECT_EQ(value, 5);

    EXPECT_FALSE(reader.NextChunk()) << "end of D, for D's loop";
    EXPECT_FALSE(reader.NextChunk()) << "end of B, for B's loop";
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 210);
    reader.ReadInt(&value);
    EXPECT_EQ(value, 6);
    // The root's end gives one false and the end of the file another, and neither is an error.
    EXPECT_FALSE(reader.NextChunk()) << "end of the root";
    EXPECT_FALSE(reader.NextChunk()) << "end of the file";
    EXPECT_FALSE(reader.Failed());
}

// Walks the way the loaders do: enters containers, reads int, float and string chunks, skips the rest. Logs
// each chunk and the end of each entered container.
void Walk(TagFileReader& reader, std::string& log)
{
    // Each recursion level's loop ends on the false that NextChunk returns when that level's
    // container ends. Returning from Walk therefore puts the caller back at its own level.
    while (reader.NextChunk()) {
        const std::string tag = std::to_string(reader.Tag());
        if (reader.HasChildren()) {
            log += tag + "(";
            Walk(reader, log);
            log += ")";
        } else if (reader.TypeBits() == 0x20000000) {
            int value = 0;
            reader.ReadInt(&value);
            log += tag + "=" + std::to_string(value) + " ";
        } else if (reader.TypeBits() == 0x60000000) {
            QenStr text;
            reader.ReadString(&text);
            log += tag + "='" + text.c_str() + "' ";
        } else {
            log += tag + " ";
            reader.Skip();
        }
    }
}

TEST_F(TagFileReaderTest, LoaderShapedWalkSeesTheTree)
{
    const TagFileBytes file = CarFile([](TagFileBytes& f) {
        f.Int(200, 1);
        f.Begin(100).Int(201, 3).Begin(204).Int(202, 5).End().End();
        // A container without children reads as an empty leaf.
        f.Begin(205).End();
        f.String(301, std::string_view("a\0b", 3));
        f.String(302, "");
        f.Int(210, 6);
    });
    ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
    std::string log;
    Walk(reader, log);
    // VERSION logs as tag 0. Container 205 has neither the children bit nor type bits, so it is
    // logged bare. The three bytes a, NUL, b are expected to read as ab.
    EXPECT_EQ(log, "0=1 200=1 100(201=3 204(202=5 ))205 301='ab' 302='' 210=6 ");
    EXPECT_FALSE(reader.Failed());
}

TEST_F(TagFileReaderTest, ReadsEveryPayloadKind)
{
    const uint8_t raw[] = {9, 8, 7};
    const TagFileBytes file = CarFile([&](TagFileBytes& f) {
        f.Float(305, -0.25f).Int(302, 2).Int(310, 0).String(201, "Rig").Raw(1004, raw);
    });
    ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
    // FindNext from the root's start goes straight to the float.
    ASSERT_TRUE(reader.FindNext(305));
    float cost = 0;
    EXPECT_TRUE(reader.ReadFloat(&cost));
    EXPECT_EQ(cost, -0.25f);
    bool custom = false;
    ASSERT_TRUE(reader.NextChunk());
    // ReadBool gives true for the int 2 and false for the int 0 that follows, so any non-zero int
    // counts as true.
    EXPECT_TRUE(reader.ReadBool(&custom));
    EXPECT_TRUE(custom);
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_TRUE(reader.ReadBool(&custom));
    EXPECT_FALSE(custom);
    QenStr name;
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_TRUE(reader.ReadString(&name));
    EXPECT_STREQ(name.c_str(), "Rig");
    ASSERT_TRUE(reader.NextChunk());
    uint8_t bytes[3] = {};
    // Read takes exactly the payload's 3 bytes.
    EXPECT_TRUE(reader.Read(bytes, 3));
    EXPECT_EQ(Bytes(bytes, bytes + 3), Bytes(raw, raw + 3));
    EXPECT_FALSE(reader.Failed());
}

// Stand-ins with the engine vectors' member names.
struct Xyz {
    // Every component starts at 7 so that one left unwritten would show. The short read below must
    // therefore set z to 0 rather than leave it alone.
    float x = 7, y = 7, z = 7;
};
struct Uv {
    float u = 7, v = 7;
};

TEST_F(TagFileReaderTest, ReadsVectorsInComponentOrderAndZerosPastTheChunk)
{
    const TagFileBytes file = CarFile([](TagFileBytes& f) {
        f.Raw(702, TagFileBytes::Words({0x3F800000, 0xC0000000, 0x3E800000}));  // 1, -2, 0.25
        f.Raw(803, TagFileBytes::Words({0x3F000000, 0x40400000}));  // 0.5, 3
        f.Raw(901, TagFileBytes::Words({0x3F800000, 0x40000000}));  // only two floats
        f.Int(210, 6);
    });
    ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
    ASSERT_TRUE(reader.FindNext(702));
    Xyz position;
    // Components are read in x, y, z order from consecutive floats.
    EXPECT_TRUE(reader.ReadVector3(position));
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, -2.0f);
    EXPECT_EQ(position.z, 0.25f);
    ASSERT_TRUE(reader.NextChunk());
    Uv mapping;
    EXPECT_TRUE(reader.ReadVector2(mapping));
    EXPECT_EQ(mapping.u, 0.5f);
    EXPECT_EQ(mapping.v, 3.0f);
    ASSERT_TRUE(reader.NextChunk());
    // A vector read that runs out of payload returns false, keeps the floats that are there,
    // zeroes the rest and does not fail the reader.
    Xyz shortOne;
    EXPECT_FALSE(reader.ReadVector3(shortOne)) << "the payload held two floats of three";
    EXPECT_EQ(shortOne.x, 1.0f);
    EXPECT_EQ(shortOne.y, 2.0f);
    EXPECT_EQ(shortOne.z, 0.0f);
    EXPECT_FALSE(reader.Failed());
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 210);
}

// A value read past its chunk's payload: the bytes the payload holds, 0 for each missing byte (little-endian, so
// the low bytes are the ones held), the position at the chunk's end, and the walk going on with the next chunk.
TEST_F(TagFileReaderTest, AValueCutShortKeepsTheBytesItHoldsAndTheWalkGoesOn)
{
    // Each case writes one raw chunk 307 followed by 210 = 6. It reads 307 as its kind, then
    // checks that nothing is left of 307 and that the walk reaches 210.
    enum class Kind { Int, Float, Bool, String, TwoReads };
    const struct {
        const char* name;
        Kind kind;
        Bytes payload;
        int intValue;  // Int, Bool (0 or 1), TwoReads (the second read's value)
        float floatValue;
        const char* text;
    } cases[] = {
        {"int of 2 bytes", Kind::Int, {0x34, 0x12}, 0x1234, 0, ""},
        {"int of 3 bytes", Kind::Int, {0x01, 0x02, 0x03}, 0x030201, 0, ""},
        {"int of 0 bytes", Kind::Int, {}, 0, 0, ""},
        {"int of 1 byte 0xFF", Kind::Int, {0xFF}, 255, 0, ""},
        // 12.5f is 0x41480000: its two low bytes are zero, its two high ones are missing.
        {"float of 2 bytes", Kind::Float, {0x00, 0x00}, 0, 0.0f, ""},
        // 0x00C00000 is the smallest normal float times 1.5.
        {"float of 3 bytes", Kind::Float, {0x00, 0x00, 0xC0}, 0, 1.5f * 0x1p-126f, ""},
        {"bool of 1 byte", Kind::Bool, {0x02}, 1, 0, ""},
        {"bool of 0 bytes", Kind::Bool, {}, 0, 0, ""},
        // A second int from a 6-byte chunk: the 2 bytes after the first int.
        {"second int of a 6-byte chunk", Kind::TwoReads, {1, 0, 0, 0, 0x07, 0x01}, 0x0107, 0, ""},
        {"string after an int of its payload", Kind::String, {'a', 'b', 'c', 'd', 'e', 'f'}, 0, 0, "ef"},
    };
    // One byte 0xFF reads as 255, not -1, because the missing high bytes are zero rather than
    // sign-extended. One byte 0x02 reads as true. The two-read case gets 1 from bytes 1, 0, 0, 0
    // and then 0x0107 from the last two bytes 0x07, 0x01.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TagFileBytes file = CarFile([&](TagFileBytes& f) {
            f.Raw(307, c.payload);
            f.Int(210, 6);
        });
        ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
        ASSERT_TRUE(reader.FindNext(307));
        switch (c.kind) {
        case Kind::Int: {
            int value = -1;
            EXPECT_FALSE(reader.ReadInt(&value));
            EXPECT_EQ(value, c.intValue);
            break;
        }
        case Kind::Float: {
            float value = -1.0f;
            EXPECT_FALSE(reader.ReadFloat(&value));
            EXPECT_EQ(value, c.floatValue);
            break;
        }
        case Kind::Bool: {
            bool value = true;
            EXPECT_FALSE(reader.ReadBool(&value));
            EXPECT_EQ(value, c.intValue != 0);
            break;
        }
        case Kind::TwoReads: {
            int first = -1;
            int second = -1;
            EXPECT_TRUE(reader.ReadInt(&first));
            EXPECT_EQ(first, 1);
            EXPECT_FALSE(reader.ReadInt(&second));
            EXPECT_EQ(second, c.intValue);
            break;
        }
        case Kind::String: {
            int first = -1;
            QenStr text;
            EXPECT_TRUE(reader.ReadInt(&first));
            EXPECT_FALSE(reader.ReadString(&text)) << "six bytes asked for, two left";
            EXPECT_STREQ(text.c_str(), c.text);
            break;
        }
        }
        EXPECT_FALSE(reader.Failed());
        int after = 0;
        EXPECT_FALSE(reader.ReadInt(&after)) << "nothing is left of the payload";
        EXPECT_EQ(after, 0);
        // The short read must not have disturbed the walk: the next chunk is still 210, and then
        // the root ends.
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_EQ(reader.Tag(), 210);
        EXPECT_TRUE(reader.ReadInt(&after));
        EXPECT_EQ(after, 6);
        EXPECT_FALSE(reader.NextChunk());
        EXPECT_FALSE(reader.Failed());
    }
}

TEST_F(TagFileReaderTest, NextChunkResumesAtTheEndOfAPartlyReadChunk)
{
    const TagFileBytes file = CarFile([](TagFileBytes& f) {
        // The last three words of the 12-byte payload look like a complete int chunk. After only 4
        // bytes are read, NextChunk must jump by the stated length to 210 instead of parsing the
        // remaining 8 bytes as a header.
        f.Header(307, 12).Word(0x200000C8).Word(4).Word(99);  // raw bytes that look like a chunk header
        f.Int(210, 6);
    });
    ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
    ASSERT_TRUE(reader.FindNext(307));
    int first = 0;
    reader.ReadInt(&first);
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 210);
    EXPECT_FALSE(reader.Failed());
}

TEST_F(TagFileReaderTest, FindLooksAtTheRootsChildrenOnly)
{
    const TagFileBytes file = CarFile([](TagFileBytes& f) {
        f.Int(200, 1);
        f.Begin(100).String(201, "inner").Int(210, 3).End();
        f.Int(200, 2);
    });
    ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
    int value = 0;

    // Find searches the root's children from the first, whatever the reader last read, so a chunk
    // nested in 100 is not found.
    EXPECT_FALSE(reader.Find(201)) << "a grandchild of the root";
    ASSERT_TRUE(reader.Find(200));
    reader.ReadInt(&value);
    EXPECT_EQ(value, 1);
    // FindNext goes on from the current chunk, so it finds the second 200 and then nothing.
    ASSERT_TRUE(reader.FindNext(200));
    reader.ReadInt(&value);
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(reader.FindNext(200));

    // After Find lands on a container, FindNext searches that container's children.
    ASSERT_TRUE(reader.Find(100));
    ASSERT_TRUE(reader.FindNext(210)) << "inside the container the reader stands on";
    reader.ReadInt(&value);
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(reader.Failed());
}

TEST_F(TagFileReaderTest, BytesAfterTheRootAreNotChunks)
{
    // A file is one root chunk; CD_MINSKILL 210 = 6 follows the root's end.
    TagFileBytes file = CarFile([](TagFileBytes& f) { f.Int(200, 1); });
    // Appended after CarFile's End, so the root's length does not cover it.
    file.Int(210, 6);
    ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
    EXPECT_FALSE(reader.Find(210));
    ASSERT_TRUE(reader.Find(200));
    reader.Skip();
    EXPECT_FALSE(reader.NextChunk()) << "end of the root";
    EXPECT_FALSE(reader.NextChunk()) << "nothing after it";
    EXPECT_FALSE(reader.Failed());
}

TEST_F(TagFileReaderTest, RestoredPositionRepeatsTheWalk)
{
    ASSERT_EQ(reader.Open(Store(NestedFile()), CARFILE.Id()), 1);
    ASSERT_TRUE(reader.Find(100));
    // Skipping 201 leaves the reader inside 100, just before 204.
    ASSERT_TRUE(reader.NextChunk());
    reader.Skip();
    TagFileReader::Position inside;
    reader.SavePosition(inside);

    std::string first;
    // The walk stops at 100's end, leaving the reader at the root level.
    Walk(reader, first);
    // Restoring goes back inside 100, so the second walk must repeat both the chunks and the
    // ending of the first.
    reader.RestorePosition(inside);
    std::string second;
    Walk(reader, second);
    EXPECT_EQ(first, "204(202=5 )");
    EXPECT_EQ(second, first);

    // The walk goes on at the root level exactly as the first time.
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), 210);
}

TEST_F(TagFileReaderTest, ExtractsThePayloadToAFile)
{
    // The period of 253 does not divide any power of two, so a block written at an offset shifted
    // by a power of two would not match.
    std::string sound(300'000, '\0');
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<char>(i % 253);
    const TagFileBytes file = CarFile([&](TagFileBytes& f) {
        f.Raw(2101, std::span(reinterpret_cast<const uint8_t*>(sound.data()), sound.size()));
    });
    ASSERT_EQ(reader.Open(Store(file), CARFILE.Id()), 1);
    ASSERT_TRUE(reader.FindNext(2101));
    // ExtractToFile writes the payload of the chunk the reader stands on.
    EXPECT_TRUE(reader.ExtractToFile((folder.Path() / "out.wav").string().c_str()));
    EXPECT_EQ(folder.ReadFile("out.wav"), sound);
}

// name labels the case in SCOPED_TRACE, and error is the TagFileError the walk must end with.
struct MalformedCase {
    const char* name;
    TagFileBytes file;
    TagFileError error;
};

// Each file is readable up to one bad field; the walk must end there with the error, inside the file's bytes.
TEST_F(TagFileReaderTest, MalformedFilesEndTheWalkWithAnError)
{
    // 100 containers, each holding an int and the next container, nested far past the reader's
    // depth limit.
    TagFileBytes deep;
    deep.Begin(N(CARFILE)).Int(N(VERSION), 1);
    for (int i = 0; i < 100; ++i)
        deep.Begin(100).Int(200, i);
    for (int i = 0; i < 100; ++i)
        deep.End();
    deep.End();
    // One chunk deeper than the writer may nest (64, the root and the innermost leaf included).
    TagFileBytes justTooDeep;
    justTooDeep.Begin(N(CARFILE)).Int(N(VERSION), 1);
    for (int i = 0; i < 63; ++i)
        justTooDeep.Begin(100);
    justTooDeep.Int(200, 1);
    for (int i = 0; i < 63; ++i)
        justTooDeep.End();
    justTooDeep.End();

    // 0x80000064 is a header word with the children bit for tag 100, and its length of 12 leaves
    // room for one header and 4 bytes. A child claiming 100 bytes therefore overruns it, and so
    // does a 5-byte string, which needs 8 + 5 = 13. A length of 5 leaves too few bytes for any
    // header. A length of 0xFFFFFFF0 puts the chunk's end past 4 GB.
    const MalformedCase cases[] = {
        {"child longer than its parent",
         CarFile([](TagFileBytes& f) { f.Header(0x80000064, 12).Header(0x200000C8, 100).Word(1); }),
         TagFileError::ChunkTooLong},
        {"string longer than its parent",
         CarFile([](TagFileBytes& f) { f.Header(0x80000064, 12).Header(0x600000C9, 5).Word(0x41414141); }),
         TagFileError::ChunkTooLong},
        {"huge child length",
         CarFile([](TagFileBytes& f) { f.Header(0x200000C8, 0xFFFFFFFF).Word(1); }), TagFileError::ChunkTooLong},
        {"length whose end passes 4 GB",
         CarFile([](TagFileBytes& f) { f.Header(0x3EC, 0xFFFFFFF0).Word(1); }), TagFileError::ChunkTooLong},
        {"header cut by its parent's end",
         CarFile([](TagFileBytes& f) { f.Header(0x80000064, 5).Word(0x200000C8).Bytes(Bytes{4}); }),
         TagFileError::TruncatedHeader},
        {"100 nested containers", deep, TagFileError::TooDeep},
        {"65 nested chunks", justTooDeep, TagFileError::TooDeep},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file opens, because the damage shows only when the walk reaches it.
        ASSERT_EQ(reader.Open(Store(c.file), CARFILE.Id()), 1);
        std::string log;
        Walk(reader, log);
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(reader.Error(), c.error);
        EXPECT_FALSE(reader.NextChunk()) << "the error is sticky";
        // Reads after the error also fail, storing 0 over the -1 the value started with.
        int value = -1;
        EXPECT_FALSE(reader.ReadInt(&value));
        EXPECT_EQ(value, 0);
    }
}

TEST_F(TagFileReaderTest, RootLengthPastTheFileIsRefusedByOpen)
{
    // Root length 0xFFFFFFF8 would end at 4 GB; the file holds 20 bytes.
    const TagFileBytes file = TagFileBytes().Header(0x80000001, 0xFFFFFFF8).Int(N(VERSION), 1);
    // Open compares the root's length with the file's size before any walk and records
    // ChunkTooLong as the reason for refusing.
    EXPECT_EQ(reader.Open(Store(file), -1), 0);
    EXPECT_EQ(reader.Error(), TagFileError::ChunkTooLong);
}

// Every strict prefix of a valid file: the root then claims more than the file holds, so Open refuses it. With
// the root's length cut to match, the walk over the inner chunks must end cleanly or with an error, and never
// read outside the file.
TEST_F(TagFileReaderTest, FileTruncatedAtEveryOffset)
{
    const uint8_t raw[] = {1, 2, 3, 4, 5, 6, 7};
    const TagFileBytes file = CarFile([&](TagFileBytes& f) {
        f.Begin(100).Int(200, 1).String(201, "name").Begin(204).Float(606, 2.0f).Raw(1003, raw).End().End();
        f.Int(210, 6);
    });
    const std::string whole = file.Text();
    // Every strict prefix fails to open: below 8 bytes there is no whole root header, and from 8
    // bytes on the root claims more than is there.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::string prefix = whole.substr(0, cut);
        EXPECT_EQ(reader.Open(Store(prefix), -1), 0);
        if (cut >= 8) {
            EXPECT_EQ(reader.Error(), TagFileError::ChunkTooLong);
            // Bytes 4 to 7 of the prefix hold the root's length, rewritten little-endian to the
            // bytes after the header: a cut at 30 stores 22 as 16 00 00 00.
            const uint32_t rootLength = static_cast<uint32_t>(cut - 8);
            for (int i = 0; i < 4; ++i)
                prefix[4 + i] = static_cast<char>(rootLength >> (8 * i));
            // With -1 the test expects the root's tag back, even when the cut leaves VERSION
            // incomplete or absent.
            ASSERT_EQ(reader.Open(Store(prefix), -1), CARFILE.Id());
            std::string log;
            // Inner chunks may now be cut at any byte. The walk may end with or without an error;
            // the test checks only that the walk ends and that NextChunk then returns false.
            Walk(reader, log);
            EXPECT_FALSE(reader.NextChunk());
        }
    }
}

}  // namespace
