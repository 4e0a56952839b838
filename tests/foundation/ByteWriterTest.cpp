/*
 * Checks that ByteWriter appends fixed-width integers, floats and raw byte spans in the byte order
 * each method names. It also checks that a value written earlier can be overwritten in place, that
 * writes inside reserved room keep the buffer where it is, and that Take hands the bytes over and
 * leaves the writer empty for more writes.
 */
#include "foundation/ByteWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteWriterTest, ValuesInTheirByteOrder) {
    ByteWriter writer;
    writer.PutU8(0x80);
    writer.PutU16LE(0x0201);
    writer.PutU32LE(0x06050403);
    // -2 as a 16-bit two's complement value is 0xFFFE, so it lands low byte first as FE FF; the -1
    // after it gives four FF bytes.
    writer.PutI16LE(-2);
    writer.PutI32LE(-1);
    writer.PutF32LE(1.5f);  // 0x3FC00000
    writer.PutU16BE(0x0102);
    writer.PutU32BE(0x01020304);
    const uint8_t tail[] = {9, 8};
    writer.PutBytes(tail);
    // 0x0201 little-endian gives 01 02 and 0x06050403 gives 03 04 05 06, so bytes 1 to 6 count up;
    // 1.5f lands as 00 00 C0 3F, and the big-endian puts give 01 02 and 01 02 03 04.
    const std::vector<uint8_t> expected = {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFE, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x01, 0x02, 0x01, 0x02, 0x03,
                                           0x04, 0x09, 0x08};
    EXPECT_EQ(writer.Bytes(), expected);
    EXPECT_EQ(writer.Size(), expected.size());
}

TEST(ByteWriterTest, PatchOverwritesALengthWrittenEarlier) {
    ByteWriter writer;
    writer.PutU8(7);
    writer.PutU32LE(0);
    writer.PutU8(9);
    // Offset 1 is where PutU32LE wrote its four zero bytes, just after the 7; the patch leaves the
    // size and the trailing 9 as they were.
    writer.PatchU32LE(1, 0xAABBCCDD);
    EXPECT_EQ(writer.Bytes(), (std::vector<uint8_t>{7, 0xDD, 0xCC, 0xBB, 0xAA, 9}));
}

TEST(ByteWriterTest, PutsWithinTheReservedRoomNeverMoveTheBytes) {
    ByteWriter writer;
    writer.Reserve(64);
    const size_t capacity = writer.Capacity();
    ASSERT_GE(capacity, 64u);
    writer.PutU8(1);
    const uint8_t* start = writer.Bytes().data();
    const uint8_t block[50] = {};
    writer.PutBytes(block);
    writer.PutU32LE(0x05040302);
    writer.PutF32LE(-2.0f);  // 0xC0000000
    writer.PutU16LE(0x0706);
    // 1 + 50 + 4 + 4 + 2 = 61 bytes, all within the room reserved.
    EXPECT_EQ(writer.Size(), 61u);
    EXPECT_EQ(writer.Bytes().data(), start);
    EXPECT_EQ(writer.Capacity(), capacity);
    // Offset 51 is the leading byte plus the 50-byte block, so the tail holds the u32, the float
    // (-2.0f low byte first) and the u16.
    const std::vector<uint8_t> tail(writer.Bytes().begin() + 51, writer.Bytes().end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{2, 3, 4, 5, 0, 0, 0, 0xC0, 6, 7}));

    // Past the room the writer grows and keeps every byte.
    for (int i = 0; i < 10; ++i) writer.PutU32BE(0x08090A0B);
    // 61 + 10 * 4 = 101 bytes; index 58 is the float's high byte and index 100 is the last 0x0B
    // written.
    EXPECT_EQ(writer.Size(), 101u);
    EXPECT_EQ(writer.Bytes()[0], 1);
    EXPECT_EQ(writer.Bytes()[58], 0xC0);
    EXPECT_EQ(writer.Bytes()[100], 0x0B);
}

TEST(ByteWriterTest, TakeHandsTheBytesOver) {
    ByteWriter writer;
    writer.PutU16LE(0x0102);
    EXPECT_EQ(writer.Take(), (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(writer.Size(), 0u);
    writer.PutU8(3);
    EXPECT_EQ(writer.Bytes(), std::vector<uint8_t>{3});
}

}  // namespace
