/*
 * Checks the TGA decoder through TgaCodec::Decode and Image, using files built in memory by
 * WriteTga from a TgaDescription. Picture makes top-down pixel bytes with runs that cross row
 * ends, Flipped reverses their rows for bottom-up storage, and TrueColour wraps them as raw or
 * run-length true-colour data. The tests compare the decoded format, pixels and palette with the
 * expected values, check that damaged or unsupported headers are refused, and check that short
 * data and runs past the end are handled. Image loads these files but refuses to save them. The
 * corpus tests run only when the corpora are present.
 */
#include "image/codecs/TgaCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorpusWalk.h"
#include "ImagePixels.h"
#include "image/Image.h"
#include "support/CorpusFiles.h"
#include "support/TempFolder.h"
#include "support/TgaWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pixel bytes of a width x height picture, top row first, with long runs of equal pixels that cross row ends.
Bytes Picture(int width, int height, int bpp)
{
    Bytes pixels;
    for (int i = 0; i < width * height; ++i) {
        // The first width + 2 pixels are all 7, so a run crosses the first row end. Later pixels
        // take the value i * 5 / 3.
        const int value = i < width + 2 ? 7 : i * 5 / 3;
        // Each channel is offset by 40, so the bytes within a pixel differ.
        for (int c = 0; c < bpp; ++c) pixels.push_back(static_cast<uint8_t>(value + c * 40));
    }
    return pixels;
}

// The picture's rows in the other order.
Bytes Flipped(const Bytes& pixels, int width, int height, int bpp)
{
    Bytes out;
    const size_t row = static_cast<size_t>(width) * bpp;
    for (int y = height - 1; y >= 0; --y) out.insert(out.end(), pixels.begin() + y * row, pixels.begin() + (y + 1) * row);
    return out;
}

TgaDescription TrueColour(int width, int height, int bits, bool runLength, bool topDown)
{
    const int bpp = bits / 8;
    const Bytes top = Picture(width, height, bpp);
    const Bytes stored = topDown ? top : Flipped(top, width, height, bpp);
    TgaDescription d;
    // Type 10 is run-length true colour and type 2 is raw. Descriptor bit 0x20 marks top-down
    // storage.
    d.imageType = runLength ? 10 : 2;
    d.width = static_cast<uint16_t>(width);
    d.height = static_cast<uint16_t>(height);
    d.bitsPerPixel = static_cast<uint8_t>(bits);
    d.descriptor = topDown ? 0x20 : 0;
    d.data = runLength ? TgaRunLength(stored, bpp) : stored;
    return d;
}

// Raw and run-length twins, bottom-up and top-down, at every depth, decode to the same top-down picture.
TEST(TgaCodec, RawAndRunLengthTwinsInBothOrientations)
{
    for (int bits : {16, 24, 32}) {
        for (bool runLength : {false, true}) {
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(testing::Message() << bits << " bits" << (runLength ? ", RLE" : "")
                                                << (topDown ? ", top down" : ""));
                const int width = 5;
                const int height = 4;
                Image image;
                ASSERT_EQ(TgaCodec::Decode(image, WriteTga(TrueColour(width, height, bits, runLength, topDown))), 1);
                EXPECT_EQ(image.Width(), width);
                EXPECT_EQ(image.Height(), height);
                // 16-bit files load as format 15 at 2 bytes per pixel.
                EXPECT_EQ(image.Format(), bits == 16 ? 15 : bits);
                EXPECT_EQ(image.BytesPerPixel(), bits / 8);
                EXPECT_FALSE(image.HasPalette());
                EXPECT_EQ(PixelsOf(image), Picture(width, height, bits / 8));
            }
        }
    }
}

TEST(TgaCodec, ColourMappedLoadsThePaletteAsRedGreenBlue)
{
    for (bool runLength : {false, true}) {
        SCOPED_TRACE(runLength ? "RLE" : "raw");
        TgaDescription d;
        d.imageType = runLength ? 9 : 1;
        d.colourMapType = 1;
        d.colourMapLength = 3;
        d.colourMapEntrySize = 24;
        d.colourMap = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // blue, green, red
        d.width = 3;
        d.height = 2;
        d.bitsPerPixel = 8;
        d.descriptor = 0x20;
        // Five ID bytes sit before the map and must be skipped.
        d.idLength = 5;
        const Bytes indices = {0, 1, 2, 2, 2, 2};
        d.data = runLength ? TgaRunLength(indices, 1) : indices;
        Image image;
        ASSERT_EQ(TgaCodec::Decode(image, WriteTga(d)), 1);
        EXPECT_EQ(image.Format(), 8);
        EXPECT_EQ(PixelsOf(image), indices);
        ASSERT_TRUE(image.HasPalette());
        // Each stored blue, green, red entry is swapped to red, green, blue, and the rest of the
        // 768-byte palette is zero.
        EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 9), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7}));
        EXPECT_EQ(Bytes(image.Palette() + 9, image.Palette() + 768), Bytes(759, 0));
    }
}

// A true-colour file's colour map is skipped by its entry size, whatever it holds.
TEST(TgaCodec, SkipsTheColourMapOfTrueColourFiles)
{
    TgaDescription d = TrueColour(2, 1, 24, false, true);
    d.colourMapType = 1;
    d.colourMapLength = 3;
    // 15-bit entries take 2 bytes each, so the 6 bytes of three entries are skipped.
    d.colourMapEntrySize = 15;
    d.colourMap = Bytes(6, 0xEE);
    Image image;
    ASSERT_EQ(TgaCodec::Decode(image, WriteTga(d)), 1);
    EXPECT_EQ(PixelsOf(image), Picture(2, 1, 3));
}

// A run longer than the picture stops at the last pixel; short data leaves zeros; a packet the file does not
// hold whole is dropped.
TEST(TgaCodec, RunsStopAtTheLastPixelAndShortDataLeavesZeros)
{
    struct Case {
        const char* name;
        Bytes data;
        Bytes pixels;
    };
    // In a 2 x 2 8-bit picture, a header with the high bit set repeats one value (low bits + 1)
    // times, and one without it takes (low bits + 1) literals. 0xFF gives 128 copies, clipped to
    // 4. A 0x02 literal needs three bytes but only two remain, so it is dropped.
    const Case cases[] = {
        {"run past the end", {0xFF, 9}, {9, 9, 9, 9}},
        {"literal past the end", {0x05, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
        {"short run", {0x81, 9}, {9, 9, 0, 0}},
        {"cut literal packet", {0x00, 1, 0x02, 2, 3}, {1, 0, 0, 0}},
        {"cut run packet", {0x80, 4, 0x83}, {4, 0, 0, 0}},
        {"no data", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaDescription d;
        d.imageType = 10;
        d.width = 2;
        d.height = 2;
        d.bitsPerPixel = 8;
        // Colour-mapped run-length data with a one-entry map, so the pixels are the raw indices.
        d.imageType = 9;
        d.colourMapLength = 1;
        d.colourMapEntrySize = 24;
        d.colourMap = {0, 0, 0};
        d.descriptor = 0x20;
        d.data = c.data;
        Image image;
        ASSERT_EQ(TgaCodec::Decode(image, WriteTga(d)), 1);
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
    TgaDescription raw = TrueColour(2, 2, 24, false, false);
    // Only 4 of the 12 bytes are kept; they fill the stored bottom row from its start.
    raw.data.resize(4);
    Image image;
    ASSERT_EQ(TgaCodec::Decode(image, WriteTga(raw)), 1);
    // The first stored row is the bottom one.
    EXPECT_EQ(PixelsOf(image), (Bytes{0, 0, 0, 0, 0, 0, raw.data[0], raw.data[1], raw.data[2], raw.data[3], 0, 0}));
}

TEST(TgaCodec, RejectsWhatItCannotRead)
{
    // A valid 2 x 2 top-down raw file. Each case changes it and must make Decode return 0.
    const auto base = [] { return TrueColour(2, 2, 24, false, true); };
    struct Case {
        const char* name;
        TgaDescription description;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, auto change) {
        TgaDescription d = base();
        change(d);
        cases.push_back({name, d});
    };
    add("grey type 3", [](TgaDescription& d) { d.imageType = 3; });
    add("grey RLE type 11", [](TgaDescription& d) { d.imageType = 11; });
    add("type 0", [](TgaDescription& d) { d.imageType = 0; });
    add("colour map type 2", [](TgaDescription& d) { d.colourMapType = 2; });
    add("true colour at 8 bits", [](TgaDescription& d) { d.bitsPerPixel = 8; });
    add("15 bits", [](TgaDescription& d) { d.bitsPerPixel = 15; });
    add("colour mapped at 24 bits", [](TgaDescription& d) {
        d.imageType = 1;
        d.colourMapLength = 2;
        d.colourMapEntrySize = 24;
        d.colourMap = Bytes(6, 1);
    });
    add("colour mapped at 16 bits", [](TgaDescription& d) {
        d.imageType = 9;
        d.bitsPerPixel = 16;
        d.colourMapLength = 2;
        d.colourMapEntrySize = 24;
        d.colourMap = Bytes(6, 1);
    });
    add("16-bit colour map entries", [](TgaDescription& d) {
        d.imageType = 1;
        d.bitsPerPixel = 8;
        d.colourMapLength = 2;
        d.colourMapEntrySize = 16;
        d.colourMap = Bytes(4, 1);
    });
    add("colour map of 257 entries", [](TgaDescription& d) {
        d.imageType = 1;
        d.bitsPerPixel = 8;
        d.colourMapLength = 257;
        d.colourMapEntrySize = 24;
        d.colourMap = Bytes(771, 1);
    });
    add("colour map beyond the file", [](TgaDescription& d) {
        d.imageType = 1;
        d.bitsPerPixel = 8;
        d.colourMapLength = 200;
        d.colourMapEntrySize = 24;
        d.data.clear();
    });
    // 65535 x 65535 pixels is over the decoder's pixel cap.
    add("beyond the pixel cap", [](TgaDescription& d) { d.width = 65535; d.height = 65535; });
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(TgaCodec::Decode(image, WriteTga(c.description)), 0);
    }
    Image image;
    const Bytes whole = WriteTga(base());
    // 17 bytes is one short of the 18-byte header.
    EXPECT_EQ(TgaCodec::Decode(image, Bytes(whole.begin(), whole.begin() + 17)), 0);
    TgaDescription withId = base();
    withId.idLength = 5;
    const Bytes cutInId = WriteTga(withId);
    // 20 bytes is the header plus only two of the five ID bytes.
    EXPECT_EQ(TgaCodec::Decode(image, Bytes(cutInId.begin(), cutInId.begin() + 20)), 0);
}

TEST(TgaCodec, LoadsThroughImageAndRefusesToSave)
{
    TempFolder folder;
    // The upper-case .TGA extension still loads through Image.
    const std::string path = folder.WriteFile("pic.TGA", WriteTga(TrueColour(3, 2, 32, true, false))).string();
    Image image(path.c_str());
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(PixelsOf(image), Picture(3, 2, 4));
    // Save returns 0 and must leave no file behind.
    EXPECT_EQ(image.Save((folder.Path() / "out.tga").string().c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.tga"));
}

TEST(TgaCodec, EveryCorpusFileEndsCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    TgaCodec codec;
    // At least 21 TGA files must load.
    const int loaded = LoadEveryCorpusFile(codec, "tga");
    EXPECT_GT(loaded, 20);
}

// The suites store pictures raw and run-length encoded; the twins load alike.
TEST(TgaCodec, CorpusRawAndRunLengthTwinsAgree)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::filesystem::path corpus = CorporaRoot() / "tga";
    const std::pair<const char*, const char*> twins[] = {
        {"netpbm-generated/odd13x7_rgb_raw.tga", "netpbm-generated/odd13x7_rgb_rle.tga"},
        {"netpbm-generated/testorig_rgb_raw.tga", "netpbm-generated/testorig_rgb_rle.tga"},
        {"netpbm-generated/q256_cmap_raw.tga", "netpbm-generated/q256_cmap_rle.tga"},
        {"image-rs/images/tga/testsuite/utc24.tga", "image-rs/images/tga/testsuite/ctc24.tga"},
    };
    // Width, format, pixels and, when there is one, the whole palette must match between each pair
    // of twins.
    for (const auto& [raw, rle] : twins) {
        SCOPED_TRACE(raw);
        Image a((corpus / raw).string().c_str());
        Image b((corpus / rle).string().c_str());
        ASSERT_TRUE(a.IsOk());
        ASSERT_TRUE(b.IsOk());
        EXPECT_EQ(a.Width(), b.Width());
        EXPECT_EQ(a.Format(), b.Format());
        EXPECT_EQ(PixelsOf(a), PixelsOf(b));
        if (a.HasPalette()) {
            EXPECT_EQ(Bytes(a.Palette(), a.Palette() + 768), Bytes(b.Palette(), b.Palette() + 768));
        }
    }
}

} // namespace
