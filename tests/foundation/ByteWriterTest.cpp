#include "foundation/ByteWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteWriterTest, ValuesInTheirByteOrder) {
    ByteWriter writer;
    writer.PutU8(0x80);
    writer.PutU16LE(0x0201);
    writer.PutU32LE(0x06050403);
    writer.PutI16LE(-2);
    writer.PutI32LE(-1);
    writer.PutF32LE(1.5f);  // 0x3FC00000
    writer.PutU16BE(0x0102);
    writer.PutU32BE(0x01020304);
    const uint8_t tail[] = {9, 8};
    writer.PutBytes(tail);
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
    writer.PatchU32LE(1, 0xAABBCCDD);
    EXPECT_EQ(writer.Bytes(), (std::vector<uint8_t>{7, 0xDD, 0xCC, 0xBB, 0xAA, 9}));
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
