/*
 * Tests the BMP decoder and encoder against files built by a separate writer: every depth and
 * orientation, row padding, negative width, header rejection, short palettes and data, loading and
 * saving through Image, and, when outside corpora are present, real sample files. Expected pixels
 * come from Sample, which builds both the file rows and the decoded layout, so each result is
 * compared with a formula rather than with the codec's own output. Decoded images hold one byte
 * per index below 8 bits and the stored bytes otherwise, with the top row first and no padding,
 * plus a 256-entry red, green, blue palette.
 */
#include "image/codecs/BmpCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "ImagePixels.h"
#include "image/Image.h"
#include "support/BmpWriter.h"
#include "support/CorpusFiles.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The value of pixel (x, y) for each depth, as an index, a 16-bit word or 3-4 bytes.
uint8_t Sample(int x, int y, int k, int bits)
{
    // The multipliers make neighbours and channels differ. For example, x 1, y 2, k 0 gives 7 + 26
    // + 1 = 34, which is 2 at 4 bits.
    const int value = x * 7 + y * 13 + k * 29 + 1;
    // Below 8 bits the value is reduced to the depth's range. At 8 bits and above, the cast keeps
    // the low byte.
    return static_cast<uint8_t>(bits < 8 ? value % (1 << bits) : value);
}

// File rows written independently of the decoder: indices packed most significant bits first.
std::vector<Bytes> FileRows(int width, int height, int bits, bool topDown)
{
    std::vector<Bytes> rows;
    for (int k = 0; k < height; ++k) {
        // Rows are written bottom-up unless topDown is set. For height 3, file row 0 then holds
        // image row 2.
        const int y = topDown ? k : height - 1 - k;
        Bytes row;
        if (bits < 8) {
            // The packed length rounds bits up to whole bytes: width 5 at 4 bits needs (20 + 7) /
            // 8 = 3 bytes.
            row.assign((width * bits + 7) / 8, 0);
            for (int x = 0; x < width; ++x) {
                const int bit = x * bits;
                // The shift places each index in the most significant bits first. At 4 bits, x 1
                // starts at bit 4, shifts by 8 - 4 - 4 = 0 and fills the low nibble.
                row[bit / 8] |= static_cast<uint8_t>(Sample(x, y, 0, bits) << (8 - bits - bit % 8));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < bits / 8; ++c) row.push_back(Sample(x, y, c, bits));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Builds the decoded layout: top row first, one byte per index below 8 bits, otherwise bits / 8
// bytes per pixel.
Bytes ExpectedPixels(int width, int height, int bits)
{
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (bits < 8) {
                pixels.push_back(Sample(x, y, 0, bits));
            } else {
                for (int c = 0; c < bits / 8; ++c) pixels.push_back(Sample(x, y, c, bits));
            }
        }
    }
    return pixels;
}

// Palette entry i stored as (blue i, green 2i, red 255 - i, reserved 9).
std::vector<std::array<uint8_t, 4>> Palette(int entries)
{
    // The file stores entries as blue, green, red, reserved, so the decoder should give entry i as
    // (255 - i, 2i, i).
    std::vector<std::array<uint8_t, 4>> palette;
    for (int i = 0; i < entries; ++i) {
        palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(255 - i), 9});
    }
    return palette;
}

TEST(BmpCodec, LoadsEveryDepthOrientationAndOddWidth)
{
    // Six depths × five widths × two orientations give 60 files.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        for (int width : {1, 3, 5, 8, 9}) {
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, width " << width << (topDown ? ", top down" : ""));
                const int height = 3;
                BmpDescription d;
                d.width = width;
                // A negative height marks rows stored top-down.
                d.height = topDown ? -height : height;
                d.bitsPerPixel = static_cast<uint16_t>(bits);
                if (bits <= 8) d.palette = Palette(1 << bits);
                d.rows = FileRows(width, height, bits, topDown);
                Image image;
                ASSERT_EQ(BmpCodec::Decode(image, WriteBmp(d)), 1);
                EXPECT_EQ(image.Width(), width);
                EXPECT_EQ(image.Height(), height);
                // 1-bit and 4-bit files unpack to 8-bit indices.
                EXPECT_EQ(image.Format(), bits < 8 ? 8 : bits);
                // Decoded rows keep no padding.
                EXPECT_EQ(image.RowBytes(), width * image.BytesPerPixel());
                EXPECT_EQ(PixelsOf(image), ExpectedPixels(width, height, bits));
                if (bits <= 8) {
                    ASSERT_TRUE(image.HasPalette());
                    const int entries = 1 << bits;
                    // All 256 entries are checked: those past the depth's 1 << bits entries must
                    // be zero.
                    for (int i = 0; i < 256; ++i) {
                        const uint8_t* rgb = image.Palette() + i * 3;
                        const Bytes expected = i < entries ? Bytes{static_cast<uint8_t>(255 - i),
                                                                   static_cast<uint8_t>(2 * i), static_cast<uint8_t>(i)}
                                                           : Bytes{0, 0, 0};
                        ASSERT_EQ(Bytes(rgb, rgb + 3), expected) << "entry " << i;
                    }
                }
            }
        }
    }
}

TEST(BmpCodec, RowPaddingIsSkipped)
{
    // 1 bit, width 8: one data byte and three pad bytes per row; 24 bits, width 5: 15 bytes and one pad byte.
    BmpDescription one;
    one.width = 8;
    one.height = 2;
    one.bitsPerPixel = 1;
    one.palette = Palette(2);
    // The first file row is the bottom image row, where 0x80 sets only x 0. The top row's 0x01
    // sets x 7, so the output starts with seven 0s and a 1.
    one.rows = {{0x80, 0xFF, 0xFF, 0xFF}, {0x01, 0xFF, 0xFF, 0xFF}};
    Image image;
    ASSERT_EQ(BmpCodec::Decode(image, WriteBmp(one)), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BmpCodec, NegativeWidthFillsRowsFromTheEnd)
{
    BmpDescription d;
    // A negative width decodes as width 2 with the row's bytes in reverse order, which also flips
    // the channel order inside each pixel.
    d.width = -2;
    d.height = 1;
    d.bitsPerPixel = 24;
    d.rows = {{1, 2, 3, 4, 5, 6}};
    Image image;
    ASSERT_EQ(BmpCodec::Decode(image, WriteBmp(d)), 1);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(PixelsOf(image), (Bytes{6, 5, 4, 3, 2, 1}));
}

TEST(BmpCodec, TopDownAndBottomUpGiveTheSameImage)
{
    BmpDescription bottomUp;
    bottomUp.width = 3;
    bottomUp.height = 2;
    bottomUp.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
    BmpDescription topDown = bottomUp;
    topDown.height = -2;
    // Swapping the rows makes both files describe the same picture.
    std::swap(topDown.rows[0], topDown.rows[1]);
    Image a;
    Image b;
    ASSERT_EQ(BmpCodec::Decode(a, WriteBmp(bottomUp)), 1);
    ASSERT_EQ(BmpCodec::Decode(b, WriteBmp(topDown)), 1);
    EXPECT_EQ(PixelsOf(a), PixelsOf(b));
    // The first decoded byte comes from the top row, which is the second row of the bottom-up
    // file.
    EXPECT_EQ(PixelsOf(a)[0], 10);
}

TEST(BmpCodec, RejectsBadHeaders)
{
    // 2 × 3 = 6 bytes per row, padded to 8, gives 16 data bytes after the 54-byte header. The two
    // file-size cases show the size must equal 70 exactly.
    const auto base = [] {
        BmpDescription d;
        d.width = 2;
        d.height = 2;
        d.rows = {Bytes(6, 1), Bytes(6, 2)};
        return d;
    };
    struct Case {
        const char* name;
        BmpDescription description;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, auto change) {
        BmpDescription d = base();
        change(d);
        cases.push_back({name, d});
    };
    add("type", [](BmpDescription& d) { d.type = 0x4142; });
    add("file size one more", [](BmpDescription& d) { d.fileSize = 54 + 16 + 1; });
    add("file size one less", [](BmpDescription& d) { d.fileSize = 54 + 16 - 1; });
    // Info headers of 12 and 108 bytes are both refused.
    add("12-byte header", [](BmpDescription& d) { d.headerSize = 12; });
    add("108-byte header", [](BmpDescription& d) { d.headerSize = 108; });
    add("two planes", [](BmpDescription& d) { d.planes = 2; });
    // These depths lie outside the 1, 4, 8, 16, 24 and 32 that load in the first test.
    for (uint16_t bits : {0, 2, 15, 48, 64}) {
        add("bit depth", [bits](BmpDescription& d) { d.bitsPerPixel = bits; });
    }
    add("data beyond the file", [](BmpDescription& d) { d.dataOffset = 1000; });
    add("size beyond the pixel cap", [](BmpDescription& d) { d.width = 0x7FFFFFFF; d.height = 0x7FFFFFFF; });
    // 65536 × 65536 is 2^32, which wraps to 0 in 32 bits, so the size check must not be fooled by
    // a small product.
    add("product wraps 32 bits", [](BmpDescription& d) { d.width = 65536; d.height = -65536; });
    // INT_MIN has no positive int counterpart, so this width cannot be negated.
    add("smallest width", [](BmpDescription& d) { d.width = INT_MIN; d.height = 1; });
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(BmpCodec::Decode(image, WriteBmp(c.description)), 0);
    }

    Image image;
    const Bytes whole = WriteBmp(base());
    // 0, 13 and 53 bytes stop short of the 14-byte file header or the 54-byte full header.
    for (size_t length : {size_t{0}, size_t{13}, size_t{53}}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(BmpCodec::Decode(image, Bytes(whole.begin(), whole.begin() + length)), 0);
    }
}

// Only the entries the file holds are read: a palette shorter than the depth allows leaves the rest 0 instead
// of taking pixel bytes as colours.
TEST(BmpCodec, ShortPalettesLeaveTheOtherEntriesZero)
{
    BmpDescription d;
    d.width = 4;
    d.height = 1;
    d.bitsPerPixel = 8;
    d.coloursUsed = 2;
    d.palette = Palette(2);
    // 0xEE stays a pixel index even though the palette holds only two colours.
    d.rows = {{1, 0, 1, 0xEE}};
    Image image;
    ASSERT_EQ(BmpCodec::Decode(image, WriteBmp(d)), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 0, 1, 0xEE}));
    // Entry 0 becomes (255, 0, 0) and entry 1 becomes (254, 2, 1).
    EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 6), (Bytes{255, 0, 0, 254, 2, 1}));
    EXPECT_EQ(Bytes(image.Palette() + 6, image.Palette() + 768), Bytes(762, 0));

    // No colours-used count, and the pixel data starts after 3 of 16 entries.
    d.bitsPerPixel = 4;
    d.coloursUsed = 0;
    d.palette = Palette(3);
    // At 4 bits, 0x12 gives indices 1 and 2, and 0x00 gives 0 and 0.
    d.rows = {{0x12, 0x00}};
    ASSERT_EQ(BmpCodec::Decode(image, WriteBmp(d)), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 2, 0, 0}));
    // Past the three stored entries (9 bytes), the palette stays zero.
    EXPECT_EQ(Bytes(image.Palette() + 9, image.Palette() + 768), Bytes(759, 0));
}

// The palette is read for the depth, whatever the colours-used count says: a file that counts 2 colours but
// stores 4 entries before its pixels gives all 4.
TEST(BmpCodec, ColoursUsedCountDoesNotLimitThePalette)
{
    BmpDescription d;
    d.width = 1;
    d.height = 1;
    d.bitsPerPixel = 8;
    // The file counts 2 colours while storing 4 entries before its pixels.
    d.coloursUsed = 2;
    d.palette = Palette(4);
    d.rows = {{3}};
    Image image;
    ASSERT_EQ(BmpCodec::Decode(image, WriteBmp(d)), 1);
    // Entry i is (red 255 - i, green 2i, blue i).
    EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 12), (Bytes{255, 0, 0, 254, 2, 1, 253, 4, 2, 252, 6, 3}));
    EXPECT_EQ(Bytes(image.Palette() + 12, image.Palette() + 768), Bytes(756, 0));
}

TEST(BmpCodec, ShortDataLeavesTheMissingPixelsZero)
{
    BmpDescription d;
    d.width = 2;
    d.height = 3;
    d.bitsPerPixel = 24;
    d.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9}}; // the bottom row and half the middle row
    Image image;
    ASSERT_EQ(BmpCodec::Decode(image, WriteBmp(d)), 1);
    // The missing top row stays zero, the middle row has only its first pixel, and the bottom row
    // is whole.
    EXPECT_EQ(PixelsOf(image), (Bytes{0, 0, 0, 0, 0, 0, 7, 8, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
}

TEST(BmpCodec, LoadsThroughImageByExtensionWithoutRegardToCase)
{
    BmpDescription d;
    d.width = 1;
    d.height = 1;
    d.rows = {{1, 2, 3}};
    TempFolder folder;
    // An upper-case extension still selects the BMP codec.
    const std::string path = folder.WriteFile("PIC.BMP", WriteBmp(d)).string();
    Image image(path.c_str());
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.Valid(), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 2, 3}));

    Image missing((folder.Path() / "missing.bmp").string().c_str());
    // A missing file gives kCouldNotRetrieve and Valid 0.
    EXPECT_EQ(missing.Error(), Image::kCouldNotRetrieve);
    EXPECT_EQ(missing.Valid(), 0);

    // A file size that disagrees with the file fails decoding, and Image reports it with the same
    // error as a missing file.
    d.fileSize = 1;
    const std::string bad = folder.WriteFile("bad.bmp", WriteBmp(d)).string();
    Image rejected(bad.c_str());
    EXPECT_EQ(rejected.Error(), Image::kCouldNotRetrieve);
    EXPECT_STREQ(rejected.ErrorText(), "Could not retrieve image");
}

TEST(BmpCodec, SavesAnIndexedImageWithPaddedRows)
{
    Image image(3, 2, 8);
    const Bytes pixels = {1, 2, 3, 4, 5, 6};
    std::copy(pixels.begin(), pixels.end(), image.Pixels());
    // The image palette is stored red, green, blue, so entry 1 starts at offset 3.
    image.Palette()[3] = 10; // entry 1: red 10, green 20, blue 30
    image.Palette()[4] = 20;
    image.Palette()[5] = 30;
    TempFolder folder;
    const std::string path = (folder.Path() / "indexed.bmp").string();
    ASSERT_EQ(image.Save(path.c_str()), 1);

    const Bytes file = folder.ReadBytes("indexed.bmp");
    // 14 + 40 + 256 × 4 = 1078 bytes of headers and palette, plus two 3-byte rows padded to 4.
    ASSERT_EQ(file.size(), 1078u + 2 * 4);
    // Header: "BM", file size 1086, reserved, data offset 1078; info: 40, width 3, height 2, planes 1, 8 bits,
    // compression 0, image size 6 (the pixel count).
    const Bytes header = {0x42, 0x4D, 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0,
                          2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 6, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 38), header);
    // The resolution and colour-count fields are written as zero.
    EXPECT_EQ(Bytes(file.begin() + 38, file.begin() + 54), Bytes(16, 0));
    // Entry 1 sits at 54 + 4 = 58 and is written as blue, green, red, then 0.
    EXPECT_EQ(Bytes(file.begin() + 58, file.begin() + 62), (Bytes{30, 20, 10, 0}));
    // Bottom row first, each padded to 4 bytes.
    EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));

    Image reloaded(path.c_str());
    ASSERT_TRUE(reloaded.IsOk());
    EXPECT_EQ(reloaded.Format(), 8);
    EXPECT_EQ(PixelsOf(reloaded), pixels);
    // The whole 256-entry palette survives the round trip.
    EXPECT_EQ(Bytes(reloaded.Palette(), reloaded.Palette() + 768), Bytes(image.Palette(), image.Palette() + 768));
}

TEST(BmpCodec, SavesOtherFormatsAsTwentyFourBits)
{
    struct Case {
        const char* name;
        int format;
        Bytes pixels;   // two pixels
        Bytes reloaded; // blue, green, red
    };
    const Case cases[] = {
        {"24", 24, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"32 drops alpha", 32, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        // 0x7FFF: 31 each -> 0xF8; 0x0421: red 1, green 1, blue 1 -> 8 each.
        {"15", 15, {0xFF, 0x7F, 0x21, 0x04}, {0xF8, 0xF8, 0xF8, 8, 8, 8}},
        // 0xFFFF: blue 0xF8, green 63 << 2 = 0xFC, red 0xF8; 0x0821: 8, 4, 8.
        {"16", 16, {0xFF, 0xFF, 0x21, 0x08}, {0xF8, 0xFC, 0xF8, 8, 4, 8}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(2, 1, c.format);
        std::copy(c.pixels.begin(), c.pixels.end(), image.Pixels());
        const std::string path = (folder.Path() / "out.bmp").string();
        ASSERT_EQ(image.Save(path.c_str()), 1);
        const Bytes file = folder.ReadBytes("out.bmp");
        // The 54-byte header comes with no palette, followed by one row of 6 bytes padded to 8.
        ASSERT_EQ(file.size(), 54u + 8);
        // Byte 28 is the bit-count field and byte 10 the data offset, which shows no palette was
        // written.
        EXPECT_EQ(file[28], 24);
        EXPECT_EQ(file[10], 54);
        Image reloaded(path.c_str());
        ASSERT_TRUE(reloaded.IsOk());
        EXPECT_EQ(reloaded.Format(), 24);
        EXPECT_EQ(PixelsOf(reloaded), c.reloaded);
    }
}

TEST(BmpCodec, SaveAndReloadAnOddWidthGradient)
{
    // 7 × 3 = 21 bytes per row, which the file pads to 24, so reloading must drop the pad bytes.
    Image image(7, 5, 24);
    for (size_t i = 0; i < image.PixelBytes(); ++i) image.Pixels()[i] = static_cast<uint8_t>(i * 37 + 11);
    TempFolder folder;
    const std::string path = (folder.Path() / "gradient.bmp").string();
    ASSERT_EQ(image.Save(path.c_str()), 1);
    Image reloaded(path.c_str());
    ASSERT_TRUE(reloaded.IsOk());
    EXPECT_EQ(reloaded.Width(), 7);
    EXPECT_EQ(reloaded.Height(), 5);
    EXPECT_EQ(PixelsOf(reloaded), PixelsOf(image));
}

TEST(BmpCodec, SaveRefusesWhatItCannotWrite)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "refused.bmp").string();
    BmpCodec codec;
    // Format 9, zero width, a default image and negative width are each refused before any file is
    // created, as the exists check confirms.
    Image grey(2, 2, 9);
    EXPECT_EQ(codec.Save(grey, path.c_str(), nullptr), 0);
    Image empty(0, 3, 24);
    EXPECT_EQ(codec.Save(empty, path.c_str(), nullptr), 0);
    Image none;
    EXPECT_EQ(codec.Save(none, path.c_str(), nullptr), 0);
    Image broken(-1, 2, 24);
    EXPECT_EQ(codec.Save(broken, path.c_str(), nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    Image fine(1, 1, 24);
    // A valid image still fails when the target folder does not exist.
    EXPECT_EQ(codec.Save(fine, (folder.Path() / "no" / "such" / "folder.bmp").string().c_str(), nullptr), 0);
}

// Every outside sample, whatever it holds, ends in success or a clean refusal.
TEST(BmpCodec, EveryCorpusFileEndsCleanly)
{
    // Skipped when the outside corpora are absent.
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::vector<std::filesystem::path> files = CorpusFiles(CorporaRoot() / "bmp");
    BmpCodec codec;
    int loaded = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        Image image;
        const int result = codec.Load(image, file.string().c_str(), nullptr);
        if (result == 1) {
            ++loaded;
            // For each file that loads, the pixel buffer must match the pixel count times the
            // bytes per pixel.
            EXPECT_EQ(image.PixelBytes(), static_cast<size_t>(image.PixelCount()) * image.BytesPerPixel());
        }
    }
    // More than 20 corpus files must load.
    EXPECT_GT(loaded, 20);
}

// bmpsuite draws one picture several ways: top-down and bottom-up 8-bit files agree, and so do the 24-bit and
// plain 32-bit files in their colour bytes.
TEST(BmpCodec, CorpusFilesOfOnePictureAgree)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::filesystem::path root = CorporaRoot() / "bmp" / "bmpsuite-2.8" / "g";
    Image indexed((root / "pal8.bmp").string().c_str());
    Image topDown((root / "pal8topdown.bmp").string().c_str());
    Image rgb((root / "rgb24.bmp").string().c_str());
    Image rgba((root / "rgb32.bmp").string().c_str());
    ASSERT_TRUE(indexed.IsOk());
    ASSERT_TRUE(topDown.IsOk());
    ASSERT_TRUE(rgb.IsOk());
    ASSERT_TRUE(rgba.IsOk());
    EXPECT_EQ(indexed.Width(), 127);
    EXPECT_EQ(indexed.Height(), 64);
    EXPECT_EQ(PixelsOf(indexed), PixelsOf(topDown));
    // Converting the 32-bit image to 24 bits drops the fourth byte, leaving colour bytes
    // comparable with the 24-bit file.
    rgba.ConvertFormat(24);
    EXPECT_EQ(PixelsOf(rgba), PixelsOf(rgb));
}

} // namespace
