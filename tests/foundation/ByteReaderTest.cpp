/*
 * Tests ByteReader, a cursor over a byte buffer that reads 8-, 16- and 32-bit integers and floats
 * in either byte order, takes byte spans, skips, seeks and splits off bounded sub-readers. Any
 * read that does not fit returns zero or empty, leaves the offset where it was and sets a failed
 * flag. That flag stays set, but later reads that do fit still succeed. Sub advances its parent
 * past the chunk, and the child can never read past that chunk.
 */
#include "foundation/ByteReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST(ByteReaderTest, ValuesInTheirByteOrder) {
    // 0x3FC00000 is 1.5f, 0xC0000000 is -2.0f.
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x80};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.U16LE(), 0x0201);
    EXPECT_EQ(reader.Offset(), 2u);
    EXPECT_EQ(reader.U16BE(), 0x0304);
    // 0xFE 0xFF read little-endian is 0xFFFE, which as a signed 16-bit value is -2.
    EXPECT_EQ(reader.I16LE(), -2);
    EXPECT_EQ(reader.I32LE(), -1);
    EXPECT_EQ(reader.F32LE(), 1.5f);
    EXPECT_EQ(reader.F32LE(), -2.0f);
    // 0x80 reads as 128, not as a negative value.
    EXPECT_EQ(reader.U8(), 0x80);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.Failed());

    ByteReader again(bytes.data(), bytes.size());
    EXPECT_EQ(again.U32LE(), 0x04030201u);
    EXPECT_TRUE(again.Seek(0));
    EXPECT_EQ(again.U32BE(), 0x01020304u);
    // Cursor points at the next unread byte, here four bytes past the start after one 32-bit read.
    EXPECT_EQ(again.Cursor(), bytes.data() + 4);
}

TEST(ByteReaderTest, AReadThatDoesNotFitLeavesTheOffsetAndFails) {
    struct Case {
        const char* name;
        size_t size;
        std::function<bool(ByteReader&)> readIsZero;
    };
    // After the first U8, each case leaves size bytes, one fewer than the read needs. Seek takes
    // an absolute offset, so 5 is one past the reader's end at 4.
    const Case cases[] = {
        {"U8", 0, [](ByteReader& r) { return r.U8() == 0; }},
        {"U16LE", 1, [](ByteReader& r) { return r.U16LE() == 0; }},
        {"U16BE", 1, [](ByteReader& r) { return r.U16BE() == 0; }},
        {"I16LE", 1, [](ByteReader& r) { return r.I16LE() == 0; }},
        {"U32LE", 3, [](ByteReader& r) { return r.U32LE() == 0; }},
        {"U32BE", 3, [](ByteReader& r) { return r.U32BE() == 0; }},
        {"I32LE", 3, [](ByteReader& r) { return r.I32LE() == 0; }},
        {"F32LE", 3, [](ByteReader& r) { return r.F32LE() == 0.0f; }},
        {"Bytes", 3, [](ByteReader& r) { return r.Bytes(4).empty(); }},
        {"Skip", 3, [](ByteReader& r) { return !r.Skip(4); }},
        {"Sub", 3, [](ByteReader& r) { return r.Sub(4).Remaining() == 0; }},
        {"Seek", 3, [](ByteReader& r) { return !r.Seek(5); }},
    };
    const uint8_t bytes[] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte consumed first, so "left where it was" is not just offset 0.
        ByteReader reader(bytes, c.size + 1);
        reader.U8();
        EXPECT_TRUE(c.readIsZero(reader));
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(reader.Offset(), 1u);
        EXPECT_EQ(reader.Remaining(), c.size);
    }
}

TEST(ByteReaderTest, TheFailedFlagSticks) {
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader reader(bytes, sizeof bytes);
    reader.U32LE();
    ASSERT_TRUE(reader.Failed());
    // Failure does not stop later reads: the offset is still 0, so reads that fit return the first
    // three bytes.
    EXPECT_EQ(reader.U8(), 1);
    EXPECT_EQ(reader.U16LE(), 0x0302);
    // A successful Seek does not clear the failed flag.
    EXPECT_TRUE(reader.Seek(0));
    EXPECT_TRUE(reader.Failed());
}

TEST(ByteReaderTest, ExactFitSucceeds) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    ByteReader reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.Bytes(4).size(), 4u);
    EXPECT_TRUE(reader.Skip(0));
    // Seeking exactly to the end is allowed and counts as a success.
    EXPECT_TRUE(reader.Seek(4));
    EXPECT_FALSE(reader.Failed());
    EXPECT_TRUE(ByteReader().Bytes(0).empty());
}

TEST(ByteReaderTest, AReaderWithoutBytesStillTakesNothingWithoutFailing) {
    // An empty vector hands out a null data pointer; a zero-length chunk of it is no failure.
    const std::vector<uint8_t> none;
    // All three ways of building an empty reader behave alike: zero-length takes succeed, and only
    // the one-byte read fails.
    for (ByteReader reader : {ByteReader(), ByteReader(none), ByteReader(nullptr, 0)}) {
        EXPECT_TRUE(reader.Skip(0));
        EXPECT_TRUE(reader.Bytes(0).empty());
        EXPECT_FALSE(reader.Sub(0).Failed());
        EXPECT_FALSE(reader.Failed());
        EXPECT_EQ(reader.U8(), 0);
        EXPECT_TRUE(reader.Failed());
    }
}

TEST(ByteReaderTest, SubReaderCannotOutgrowItsParent) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    ByteReader parent(bytes, sizeof bytes);
    parent.U8();
    ByteReader chunk = parent.Sub(3);
    // One byte read plus the three handed to the chunk puts the parent at offset 4.
    EXPECT_EQ(parent.Offset(), 4u);
    EXPECT_EQ(chunk.Remaining(), 3u);
    EXPECT_EQ(chunk.Offset(), 0u);

    EXPECT_EQ(chunk.U16LE(), 0x0302);
    EXPECT_EQ(chunk.U16LE(), 0);  // the byte after the chunk (5) is out of its reach
    EXPECT_TRUE(chunk.Failed());
    EXPECT_FALSE(parent.Failed());
    // Seek is relative to the chunk, and 4 is past its three bytes.
    EXPECT_FALSE(chunk.Seek(4));

    ByteReader inner = chunk.Sub(2);
    EXPECT_TRUE(inner.Failed());
    EXPECT_EQ(inner.Remaining(), 0u);
    // The failed Sub left the chunk's offset at 2, so a one-byte sub still reads byte 4.
    EXPECT_EQ(chunk.Sub(1).U8(), 4);

    // Only two bytes are left in the parent: the Sub fails, the parent's offset stays at 4 and its
    // failed flag is set.
    ByteReader tooBig = parent.Sub(3);
    EXPECT_TRUE(tooBig.Failed());
    EXPECT_EQ(tooBig.Remaining(), 0u);
    EXPECT_TRUE(parent.Failed());
    EXPECT_EQ(parent.Offset(), 4u);
    // A sub taken from a failed parent starts without the flag and reads 5 and 6.
    EXPECT_EQ(parent.Sub(2).U16BE(), 0x0506);
}

// With one byte read, 1 + SIZE_MAX wraps to 0 in size_t, so these counts probe whether the bound
// check survives overflow. Each call must fail and keep the offset at 1.
TEST(ByteReaderTest, HugeCountsFailWithoutWrapping) {
    const uint8_t bytes[] = {1, 2};
    ByteReader reader(bytes, sizeof bytes);
    reader.U8();
    EXPECT_TRUE(reader.Bytes(SIZE_MAX).empty());
    EXPECT_FALSE(reader.Skip(SIZE_MAX));
    EXPECT_FALSE(reader.Seek(SIZE_MAX));
    EXPECT_EQ(reader.Offset(), 1u);
    EXPECT_TRUE(reader.Failed());
}

}  // namespace
