/*
 * Tests the PCX decoder on files built by WritePcx from a PcxDescription. Each test describes a
 * picture, either with OnePlane or by hand, and writes it to bytes. It then decodes with
 * PcxCodec::Decode, which gives 1 on success and 0 on refusal, and compares PixelsOf and the
 * palette with bytes recomputed from Line and Palette. Line's bytes depend only on column, row and
 * plane, so a shorter Line is a prefix of a longer one; the tests use this to state that pad bytes
 * are dropped. The corpus tests are skipped when the corpora are absent.
 */
#include "image/codecs/PcxCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorpusWalk.h"
#include "ImagePixels.h"
#include "image/Image.h"
#include "support/CorpusFiles.h"
#include "support/PcxWriter.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::array<uint8_t, 768> Palette()
{
    std::array<uint8_t, 768> palette{};
    // Entries count down, so a shifted or swapped palette byte shows; i % 256 makes each 256-byte
    // third repeat the same values.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(255 - i % 256);
    return palette;
}

// Indices with runs and values of 192 and above (which the writer must escape).
Bytes Line(int length, int row, int plane = 0)
{
    Bytes line;
    // The first three bytes are 200 + row, at or above 192, so they need escaping; the rest wrap
    // modulo 256, e.g. x 4, row 1, plane 0 gives 71.
    for (int x = 0; x < length; ++x) line.push_back(static_cast<uint8_t>(x < 3 ? 200 + row : x * 17 + row * 3 + plane * 50));
    return line;
}

PcxDescription OnePlane(int width, int height, uint16_t bytesPerLine)
{
    PcxDescription d;
    // A non-zero origin means the decoder must take the width as xMax - xMin + 1: width 5 gives
    // xMax 14.
    d.xMin = 10;
    d.yMin = 20;
    d.xMax = static_cast<uint16_t>(10 + width - 1);
    d.yMax = static_cast<uint16_t>(20 + height - 1);
    d.bytesPerLine = bytesPerLine;
    for (int y = 0; y < height; ++y) d.lines.push_back(Line(bytesPerLine, y));
    d.palette = Palette();
    return d;
}

// Odd widths are padded to even lines: the pad byte of each line is skipped, so rows stay aligned.
TEST(PcxCodec, OnePlaneWithPaddedLines)
{
    for (int width : {1, 4, 5, 13}) {
        SCOPED_TRACE(width);
        const int height = 3;
        // Rounds the width up to even: 1 -> 2, 5 -> 6, 13 -> 14, 4 stays 4.
        const uint16_t bytesPerLine = static_cast<uint16_t>((width + 1) / 2 * 2);
        Image image;
        ASSERT_EQ(PcxCodec::Decode(image, WritePcx(OnePlane(width, height, bytesPerLine))), 1);
        EXPECT_EQ(image.Width(), width);
        EXPECT_EQ(image.Height(), height);
        EXPECT_EQ(image.Format(), 8);
        Bytes expected;
        for (int y = 0; y < height; ++y) {
            const Bytes line = Line(width, y);
            expected.insert(expected.end(), line.begin(), line.end());
        }
        EXPECT_EQ(PixelsOf(image), expected);
        ASSERT_TRUE(image.HasPalette());
        const std::array<uint8_t, 768> palette = Palette();
        EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 768), Bytes(palette.begin(), palette.end()));
    }
}

// A bytes-per-line field below the width is not trusted: lines are the width long.
TEST(PcxCodec, BytesPerLineBelowTheWidthUsesTheWidth)
{
    PcxDescription d = OnePlane(4, 2, 4);
    // The lines written stay 4 bytes long, so decoding must read the width's 4 bytes per line, not
    // the field's 2.
    d.bytesPerLine = 2;
    Image image;
    ASSERT_EQ(PcxCodec::Decode(image, WritePcx(d)), 1);
    Bytes expected = Line(4, 0);
    const Bytes second = Line(4, 1);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(PixelsOf(image), expected);
}

TEST(PcxCodec, ThreePlanesGiveBlueGreenRedAndFullAlpha)
{
    const int width = 3;
    PcxDescription d;
    d.xMax = width - 1;
    d.yMax = 1;
    d.planes = 3;
    d.bytesPerLine = 4;
    for (int y = 0; y < 2; ++y) {
        for (int p = 0; p < 3; ++p) d.lines.push_back(Line(4, y, p));
    }
    Image image;
    ASSERT_EQ(PcxCodec::Decode(image, WritePcx(d)), 1);
    EXPECT_EQ(image.Format(), 32);
    EXPECT_FALSE(image.HasPalette());
    Bytes expected;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < width; ++x)
            expected.insert(expected.end(), {Line(4, y, 2)[x], Line(4, y, 1)[x], Line(4, y, 0)[x], 255});
    }
    EXPECT_EQ(PixelsOf(image), expected);
}

// A run does not carry into the next line; data past the end of the file reads as zeros, the palette too.
TEST(PcxCodec, RunsStopAtTheLineEndAndMissingDataReadsAsZero)
{
    PcxDescription d = OnePlane(2, 2, 2);
    d.lines.clear();
    d.palette.reset();
    Bytes file = WritePcx(d);
    // 0xC5 asks for five 7s but row one holds two; row two then reads a run of one 0xC8 and a
    // literal 3.
    file.insert(file.end(), {0xC5, 7, 0xC1, 0xC8, 3});
    Image image;
    ASSERT_EQ(PcxCodec::Decode(image, file), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{7, 7, 0xC8, 3}));
    EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 768), Bytes(768, 0));

    // Dropping the 3 leaves row two one byte short, which reads as 0.
    file.resize(file.size() - 1);
    ASSERT_EQ(PcxCodec::Decode(image, file), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{7, 7, 0xC8, 0}));
    // A run whose value byte is past the end repeats a zero.
    file.resize(file.size() - 1);
    ASSERT_EQ(PcxCodec::Decode(image, file), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{7, 7, 0, 0}));

    // The palette marker and part of the palette only.
    PcxDescription cut = OnePlane(2, 1, 2);
    // Cutting 700 bytes from the end leaves the marker and 68 of the 768 palette bytes; the
    // remaining 700 read as zero.
    cut.truncate = 700;
    ASSERT_EQ(PcxCodec::Decode(image, WritePcx(cut)), 1);
    const std::array<uint8_t, 768> palette = Palette();
    EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 68), Bytes(palette.begin(), palette.begin() + 68));
    EXPECT_EQ(Bytes(image.Palette() + 68, image.Palette() + 768), Bytes(700, 0));
}

TEST(PcxCodec, RejectsWhatItCannotRead)
{
    const auto base = [] { return OnePlane(2, 2, 2); };
    struct Case {
        const char* name;
        PcxDescription description;
    };
    std::vector<Case> cases;
    // Each case starts from the valid 2 x 2 picture and changes one thing, so a refusal can only
    // come from that change.
    const auto add = [&](const char* name, auto change) {
        PcxDescription d = base();
        change(d);
        cases.push_back({name, d});
    };
    add("manufacturer", [](PcxDescription& d) { d.manufacturer = 11; });
    add("two planes", [](PcxDescription& d) { d.planes = 2; });
    add("four planes", [](PcxDescription& d) { d.planes = 4; });
    add("one bit", [](PcxDescription& d) { d.bitsPerPixel = 1; });
    add("four bits", [](PcxDescription& d) { d.bitsPerPixel = 4; });
    add("negative width", [](PcxDescription& d) { d.xMax = 5; d.xMin = 9; });
    add("negative height", [](PcxDescription& d) { d.yMin = 1; d.yMax = 0; });
    // 65536 x 65536 pixels, far beyond what the decoder accepts.
    add("beyond the pixel cap", [](PcxDescription& d) { d.xMin = 0; d.xMax = 65535; d.yMin = 0; d.yMax = 65535; });
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(PcxCodec::Decode(image, WritePcx(c.description)), 0);
    }
    Image image;
    const Bytes whole = WritePcx(base());
    // One byte short of the 128-byte PCX header.
    EXPECT_EQ(PcxCodec::Decode(image, Bytes(whole.begin(), whole.begin() + 127)), 0);
}

TEST(PcxCodec, LoadsThroughImage)
{
    TempFolder folder;
    // Width 3 in lines of 4: loading through Image's file constructor must also drop the pad byte.
    const std::string path = folder.WriteFile("pic.pcx", WritePcx(OnePlane(3, 1, 4))).string();
    Image image(path.c_str());
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(PixelsOf(image), Line(3, 0));
}

TEST(PcxCodec, EveryCorpusFileEndsCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    PcxCodec codec;
    const int loaded = LoadEveryCorpusFile(codec, "pcx");
    // Fewer than six loaded files would mean the walk read almost nothing.
    EXPECT_GT(loaded, 5);
}

// The generated suite draws one 13 x 7 picture as a padded 24-bit PCX and as a binary PPM.
TEST(PcxCodec, CorpusPaddedPictureMatchesItsPpm)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::filesystem::path corpus = CorporaRoot();
    const std::filesystem::path pcx = corpus / "pcx" / "netpbm-generated" / "odd13x7_24bit_3planes_padded.pcx";
    const std::filesystem::path ppm = corpus / "ppm" / "netpbm-generated" / "odd13x7_P6.ppm";
    Image a(pcx.string().c_str());
    Image b(ppm.string().c_str());
    ASSERT_TRUE(a.IsOk());
    ASSERT_TRUE(b.IsOk());
    EXPECT_EQ(a.Width(), 13);
    // The three-plane PCX decodes as format 32, so it is converted to 24 before its bytes are
    // compared with the PPM's.
    a.ConvertFormat(24);
    EXPECT_EQ(PixelsOf(a), PixelsOf(b));
}

} // namespace
