#include "image/PixelRowConverters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct RowCase {
    const char* name;
    int source;
    int target;
    Bytes input;
    Bytes expected;
};

// Source pixels worked by hand from the layouts (16-bit words little-endian, 24/32-bit as blue, green, red[, alpha]):
//   15: 0xFFFF (alpha, all 31), 0x4210 (no alpha, all 16), 0x0001 (blue 1)  -- three pixels, an odd count
//   16: 0xFFFF (31, 63, 31), 0x07E0 (green 63), 0x0821 (red 1, green 1, blue 1)
//   24: (B 0x01, G 0x80, R 0xFF), white, (0x07, 0x03, 0x07)
//   32: the same first colour with alpha 128, white with alpha 127, (0x08, 0x04, 0x08) with alpha 0
const Bytes k15 = {0xFF, 0xFF, 0x10, 0x42, 0x01, 0x00};
const Bytes k16 = {0xFF, 0xFF, 0xE0, 0x07, 0x21, 0x08};
const Bytes k24 = {0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x03, 0x07};
const Bytes k32 = {0x01, 0x80, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x08, 0x04, 0x08, 0x00};

const RowCase kRowCases[] = {
    // G5 and R5 move up one bit: 31 -> 62 for green.
    {"15to16", 15, 16, k15, {0xDF, 0xFF, 0x10, 0x84, 0x01, 0x00}},
    {"15to24", 15, 24, k15, {0xF8, 0xF8, 0xF8, 0x80, 0x80, 0x80, 0x08, 0x00, 0x00}},
    {"15to32", 15, 32, k15, {0xF8, 0xF8, 0xF8, 0xFF, 0x80, 0x80, 0x80, 0x00, 0x08, 0x00, 0x00, 0x00}},
    // Green 63 keeps its top five bits (31, then 62 back in 16 bits); bit 15 always set.
    {"16to15", 16, 15, k16, {0xFF, 0xFF, 0xE0, 0x83, 0x01, 0x84}},
    {"16to24", 16, 24, k16, {0xF8, 0xFC, 0xF8, 0x00, 0xFC, 0x00, 0x08, 0x04, 0x08}},
    {"16to32", 16, 32, k16, {0xF8, 0xFC, 0xF8, 0xFF, 0x00, 0xFC, 0x00, 0xFF, 0x08, 0x04, 0x08, 0xFF}},
    // (R 31, G 16, B 0) -> 0x8000 | 0x7C00 | 0x0200; channels below 8 vanish.
    {"24to15", 24, 15, k24, {0x00, 0xFE, 0xFF, 0xFF, 0x00, 0x80}},
    {"24to16", 24, 16, k24, {0x00, 0xFC, 0xFF, 0xFF, 0x00, 0x00}},
    {"24to32", 24, 32, k24, {0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x03, 0x07, 0xFF}},
    // Alpha 128 sets bit 15, 127 clears it.
    {"32to15", 32, 15, k32, {0x00, 0xFE, 0xFF, 0x7F, 0x01, 0x04}},
    {"32to16", 32, 16, k32, {0x00, 0xFC, 0xFF, 0xFF, 0x21, 0x08}},
    {"32to24", 32, 24, k32, {0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x04, 0x08}},
};

TEST(PixelRowConverters, EachPairConvertsByTheRule)
{
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.name);
        RowConverter convert = FindRowConverter(c.source, c.target);
        ASSERT_NE(convert, nullptr);
        Bytes out(c.expected.size(), 0xAA);
        convert(out.data(), c.input.data(), c.input.size());
        EXPECT_EQ(out, c.expected);
    }
}

TEST(PixelRowConverters, PaletteSourcesReadTheirEntries)
{
    // Entry 0 = (R 0xFF, G 0x80, B 0x01), entry 1 = (R 0x12, G 0x34, B 0x56); pixels 1, 0.
    Bytes palette(768, 0);
    palette[0] = 0xFF;
    palette[1] = 0x80;
    palette[2] = 0x01;
    palette[3] = 0x12;
    palette[4] = 0x34;
    palette[5] = 0x56;
    const Bytes indices = {1, 0};
    struct Case {
        const char* name;
        int target;
        Bytes expected;
    };
    const Case cases[] = {
        // (2 << 10) | (6 << 5) | 10 = 0x08CA, with bit 15.
        {"8to15", 15, {0xCA, 0x88, 0x00, 0xFE}},
        // (2 << 11) | (13 << 5) | 10 = 0x11AA.
        {"8to16", 16, {0xAA, 0x11, 0x00, 0xFC}},
        {"8to24", 24, {0x56, 0x34, 0x12, 0x01, 0x80, 0xFF}},
        {"8to32", 32, {0x56, 0x34, 0x12, 0xFF, 0x01, 0x80, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteRowConverter convert = FindPaletteRowConverter(c.target);
        ASSERT_NE(convert, nullptr);
        Bytes out(c.expected.size(), 0xAA);
        convert(out.data(), indices.data(), indices.size(), palette.data());
        EXPECT_EQ(out, c.expected);
    }
}

// The 8 -> 24 and 24 -> 32 converters move several bytes at a time; at every length up to three groups of eight
// pixels they must still write each pixel's bytes by the rule and nothing past the last one (the bytes after the
// row keep 0xAA), and read nothing past the source (the sources are sized exactly).
TEST(PixelRowConverters, RowsOfEveryLengthWriteExactlyTheirPixels)
{
    Bytes palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7 + 3);
    for (size_t length = 0; length <= 25; ++length) {
        SCOPED_TRACE(length);
        Bytes indices(length);
        for (size_t i = 0; i < length; ++i) indices[i] = static_cast<uint8_t>(i * 37 + 5);
        Bytes expected;
        for (uint8_t index : indices) {
            expected.insert(expected.end(), {palette[index * 3 + 2], palette[index * 3 + 1], palette[index * 3]});
        }
        const Bytes after(8, 0xAA);
        Bytes out(length * 3 + after.size(), 0xAA);
        ConvertRow8To24(out.data(), indices.data(), length, palette.data());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + length * 3), expected);
        EXPECT_EQ(Bytes(out.begin() + length * 3, out.end()), after);

        // The 24-bit row just made, widened: each pixel's three bytes, then 255.
        const Bytes wideSource(expected);
        Bytes wideExpected;
        for (size_t i = 0; i < length; ++i) {
            wideExpected.insert(wideExpected.end(), wideSource.begin() + i * 3, wideSource.begin() + i * 3 + 3);
            wideExpected.push_back(0xFF);
        }
        Bytes wide(length * 4 + after.size(), 0xAA);
        ConvertRow24To32(wide.data(), wideSource.data(), wideSource.size());
        EXPECT_EQ(Bytes(wide.begin(), wide.begin() + length * 4), wideExpected);
        EXPECT_EQ(Bytes(wide.begin() + length * 4, wide.end()), after);
    }
}

TEST(PixelRowConverters, UnknownPairsHaveNoConverter)
{
    EXPECT_EQ(FindRowConverter(24, 24), nullptr);
    EXPECT_EQ(FindRowConverter(8, 24), nullptr);
    EXPECT_EQ(FindRowConverter(24, 9), nullptr);
    EXPECT_EQ(FindPaletteRowConverter(8), nullptr);
}

TEST(PixelRowConverters, EmptyRowsWriteNothing)
{
    Bytes palette(768, 0);
    Bytes out(4, 0xAA);
    const uint8_t source[1] = {0};
    ConvertRow8To24(out.data(), source, 0, palette.data());
    ConvertRow24To32(out.data(), source, 0);
    EXPECT_EQ(out, Bytes(4, 0xAA));
}

TEST(PixelRowConverters, DoublingWritesEachPixelTwice)
{
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes out(16, 0);
    DoubleRow8(out.data(), source.data(), source.size());
    EXPECT_EQ(out, (Bytes{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}));
    DoubleRow16(out.data(), source.data(), source.size());
    EXPECT_EQ(out, (Bytes{1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8, 7, 8}));
    DoubleRow32(out.data(), source.data(), source.size());
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
    EXPECT_EQ(CopyBytes(out.data(), source.data(), 5), 5u);
}

} // namespace
