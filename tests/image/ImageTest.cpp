#include "image/Image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "ImagePixels.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Fill(Image& image, const Bytes& bytes)
{
    ASSERT_EQ(image.PixelBytes(), bytes.size());
    std::memcpy(image.Pixels(), bytes.data(), bytes.size());
}

// Pastes a one-pixel source onto a one-pixel target and gives the target's bytes afterwards.
Bytes PasteOnePixel(int targetFormat, const Bytes& targetBytes, int sourceFormat, const Bytes& sourceBytes)
{
    Image target(1, 1, targetFormat);
    Fill(target, targetBytes);
    Image source(1, 1, sourceFormat);
    Fill(source, sourceBytes);
    EXPECT_TRUE(target.Paste({0, 0, 1, 1}, &source));
    return PixelsOf(target);
}

// A 32-bit image whose four channels all hold the given values, row by row.
std::unique_ptr<Image> Grey32(int width, int height, const std::vector<int>& values)
{
    auto image = std::make_unique<Image>(width, height, 32);
    for (size_t i = 0; i < values.size(); ++i) {
        for (int k = 0; k < 3; ++k) image->Pixels()[i * 4 + k] = static_cast<uint8_t>(values[i]);
        image->Pixels()[i * 4 + 3] = 255;
    }
    return image;
}

TEST(Image, ErrorTexts)
{
    Image fresh;
    EXPECT_STREQ(fresh.ErrorText(), "Ok");
    EXPECT_TRUE(fresh.IsOk());
    EXPECT_EQ(fresh.Valid(), 1);

    Image unknown("picture.unknown");
    EXPECT_EQ(unknown.Error(), Image::kCouldNotRetrieve);
    EXPECT_STREQ(unknown.ErrorText(), "Could not retrieve image");
    EXPECT_TRUE(unknown.HasError());

    Image negative(-1, 2, 24);
    EXPECT_STREQ(negative.ErrorText(), "Invalid Parameters");
    Image huge(1 << 14, 1 << 13, 8);
    EXPECT_STREQ(huge.ErrorText(), "Out of memory");

    const ImageBase base;
    EXPECT_STREQ(base.ErrorText(), "No errors have occured.");
}

TEST(Image, BytesPerPixelOfEachFormat)
{
    const int formats[] = {0, 8, 9, 10, 11, 12, 14, 15, 16, 17, 24, 32, 33};
    const int bytes[] = {0, 1, 1, 1, 1, 0, 2, 2, 2, 2, 3, 4, 0};
    for (size_t i = 0; i < std::size(formats); ++i) {
        SCOPED_TRACE(formats[i]);
        EXPECT_EQ(Image::BytesPerPixel(formats[i]), bytes[i]);
    }
}

TEST(Image, ConstructionWithSizeGivesZeroedBuffers)
{
    Image image(3, 2, 24);
    EXPECT_TRUE(image.IsOk());
    EXPECT_EQ(image.PixelCount(), 6);
    EXPECT_EQ(image.RowBytes(), 9);
    EXPECT_EQ(PixelsOf(image), Bytes(18, 0));
    EXPECT_FALSE(image.HasPalette());

    Image indexed(2, 2, 8);
    ASSERT_TRUE(indexed.HasPalette());
    EXPECT_EQ(Bytes(indexed.Palette(), indexed.Palette() + 768), Bytes(768, 0));
    EXPECT_TRUE(Image(1, 1, 11).HasPalette());
}

// Every buffer an image is given is zero, also where its memory held pixels a moment before.
TEST(Image, EveryFormatStartsZeroedAlsoInReusedMemory)
{
    for (int format : {8, 9, 10, 11, 14, 15, 16, 17, 24, 32}) {
        SCOPED_TRACE(format);
        for (int side : {3, 40}) {
            {
                Image dirty(side, side, format);
                std::memset(dirty.Pixels(), 0xA5, dirty.PixelBytes());
                if (dirty.HasPalette()) std::memset(dirty.Palette(), 0xA5, Image::kPaletteBytes);
            }
            Image image(side, side, format);
            ASSERT_TRUE(image.IsOk());
            EXPECT_EQ(PixelsOf(image), Bytes(static_cast<size_t>(side) * side * Image::BytesPerPixel(format), 0));
            EXPECT_EQ(image.HasPalette(), format == 8 || format == 11);
            if (image.HasPalette()) {
                EXPECT_EQ(Bytes(image.Palette(), image.Palette() + Image::kPaletteBytes), Bytes(768, 0));
            }
            // Sized again, smaller and then larger, after holding data.
            for (int size : {side - 1, side + 1}) {
                std::memset(image.Pixels(), 0xFF, image.PixelBytes());
                ASSERT_TRUE(image.Allocate(size, size, format));
                EXPECT_EQ(PixelsOf(image), Bytes(static_cast<size_t>(size) * size * Image::BytesPerPixel(format), 0));
            }
        }
    }
}

// A fill writes the first bytes of the new pixels; the image clears the rest and keeps the fill's bytes.
TEST(Image, AllocateWithAFillClearsWhatTheFillLeaves)
{
    Image image(4, 4, 32);
    std::memset(image.Pixels(), 0xFF, image.PixelBytes());
    ASSERT_TRUE(image.Allocate(2, 1, 24, [](std::span<uint8_t> pixels) {
        pixels[0] = 9;
        pixels[1] = 8;
        return size_t{2};
    }));
    EXPECT_EQ(PixelsOf(image), (Bytes{9, 8, 0, 0, 0, 0}));
    bool called = false;
    EXPECT_FALSE(image.Allocate(-1, 1, 24, [&](std::span<uint8_t>) {
        called = true;
        return size_t{0};
    }));
    EXPECT_FALSE(called);
    EXPECT_EQ(image.Width(), 2);
}

// Every size request goes through one gate in 64-bit arithmetic against the pixel cap.
TEST(Image, AllocationGateRefusesWhatIsBeyondTheCap)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int format;
        int error;
    };
    const Case cases[] = {
        {"at the cap", 1 << 13, 1 << 13, 8, Image::kOk},
        {"one row beyond the cap", 1 << 13, (1 << 13) + 1, 8, Image::kOutOfMemory},
        {"product wraps 32 bits", 65536, 65536, 24, Image::kOutOfMemory},
        {"product wraps to a small value", 65537, 65535, 32, Image::kOutOfMemory},
        {"largest sizes", INT_MAX, INT_MAX, 32, Image::kOutOfMemory},
        {"negative width", -1, 5, 24, Image::kInvalidParameters},
        {"negative height", 5, INT_MIN, 24, Image::kInvalidParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(c.width, c.height, c.format);
        EXPECT_EQ(image.Error(), c.error);
        if (c.error != Image::kOk) {
            EXPECT_EQ(image.Valid(), 0);
            EXPECT_EQ(image.Pixels(), nullptr);
            EXPECT_EQ(image.PixelCount(), 0);
        }
    }
    ImageBuffer buffer;
    EXPECT_FALSE(Image::NewBuffer(Image::kMaxPixels + 1, 1, buffer));
    EXPECT_FALSE(Image::NewBuffer(-1, 1, buffer));
    EXPECT_TRUE(buffer.empty());
}

TEST(Image, ReplacePixelsChecksTheBufferSize)
{
    Image image(2, 2, 32);
    EXPECT_FALSE(image.ReplacePixels(ImageBuffer(Bytes(15, 0)), 4, 32));
    EXPECT_EQ(image.Format(), 32);
    // A mip chain holds more pixels than width x height: 4 + 1.
    EXPECT_TRUE(image.ReplacePixels(ImageBuffer(Bytes(5, 7)), 5, 8));
    EXPECT_EQ(image.PixelCount(), 5);
    EXPECT_EQ(image.RowBytes(), 2);
    EXPECT_TRUE(image.HasPalette());
}

struct PackCase {
    const char* name;
    int format;
    Bytes packed;
    Bytes expanded; // back to 32 bits: blue, green, red, alpha
};

// From the 32-bit pixel B 0x01, G 0x80, R 0xFF, A 0x80:
//   10: 0xE0 | (0x10 & 0x1C) | 0 = 0xF0; back: R 7 << 5, G 4 << 5, B 0, A 255
//   14: 0x8000 | 31 << 10 | 16 << 5 = 0xFE00; back: F8, 80, 00, FF
//   17: 8 << 12 | 15 << 8 | 8 << 4 | 0 = 0x8F80; back: each nibble << 4
//   9: 128 x 0.587 + 255 x 0.299 + 1 x 0.114 = 151.495 -> 151 (0x97)
const PackCase kPackCases[] = {
    {"10", 10, {0xF0}, {0x00, 0x80, 0xE0, 0xFF}},
    {"14", 14, {0x00, 0xFE}, {0x00, 0x80, 0xF8, 0xFF}},
    {"17", 17, {0x80, 0x8F}, {0x00, 0x80, 0xF0, 0x80}},
    {"9", 9, {0x97}, {0x97, 0x97, 0x97, 0xFF}},
};

TEST(Image, ConvertFormatPacksAndExpandsThroughThirtyTwoBits)
{
    for (const PackCase& c : kPackCases) {
        SCOPED_TRACE(c.name);
        Image image(1, 1, 32);
        Fill(image, {0x01, 0x80, 0xFF, 0x80});
        image.ConvertFormat(c.format);
        ASSERT_EQ(image.Format(), c.format);
        EXPECT_EQ(image.BytesPerPixel(), Image::BytesPerPixel(c.format));
        EXPECT_EQ(PixelsOf(image), c.packed);
        image.ConvertFormat(32);
        EXPECT_EQ(PixelsOf(image), c.expanded);
    }
}

TEST(Image, ConvertFormatBetweenRowFormats)
{
    // 24 -> 16 -> 24 of white keeps only the top bits: (248, 252, 248).
    Image image(1, 1, 24);
    Fill(image, {0xFF, 0xFF, 0xFF});
    image.ConvertFormat(16);
    EXPECT_EQ(PixelsOf(image), (Bytes{0xFF, 0xFF}));
    image.ConvertFormat(24);
    EXPECT_EQ(PixelsOf(image), (Bytes{0xF8, 0xFC, 0xF8}));
    EXPECT_EQ(image.RowBytes(), 3);

    // 14 -> 24 expands to 32 first, then narrows.
    Image fourteen(1, 1, 14);
    Fill(fourteen, {0x00, 0xFE});
    fourteen.ConvertFormat(24);
    EXPECT_EQ(PixelsOf(fourteen), (Bytes{0x00, 0x80, 0xF8}));
}

TEST(Image, PalettisedImageConvertsThroughItsPaletteAndDropsIt)
{
    Image image(2, 1, 8);
    image.Palette()[3] = 0x12;
    image.Palette()[4] = 0x34;
    image.Palette()[5] = 0x56;
    Fill(image, {1, 0});
    image.ConvertFormat(24);
    EXPECT_EQ(PixelsOf(image), (Bytes{0x56, 0x34, 0x12, 0, 0, 0}));
    EXPECT_FALSE(image.HasPalette());

    Image grey(1, 1, 8);
    grey.ConvertFormat(10);
    EXPECT_EQ(grey.Format(), 10);
    EXPECT_FALSE(grey.HasPalette());
}

TEST(Image, ConvertFormatToUnknownCodeChangesNothing)
{
    Image image(1, 1, 24);
    Fill(image, {1, 2, 3});
    image.ConvertFormat(12);
    EXPECT_EQ(image.Format(), 24);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 2, 3}));
    EXPECT_TRUE(image.IsOk());
}

// Weights for the 4-bit fractions 0 and 8 (exact halves):
//   (fy 0, fx 0): w00 255;   (0, 8): w00 = w01 = trunc(0.5 x 255.5) = 127;   (8, 0): w00 = w10 = 127;
//   (8, 8): all four trunc(0.25 x 255.5) = 63.   product(w, v) = (w x v) >> 8.
// Scaling 2 x 2 to 4 x 4 steps by 0.5: rows and columns take fractions 0, 8, 0, 8 of source 0, 0, 1, 1.
// Destination row 1 already sees source row 1 as the next row's source, so it blends row 0 with itself.
TEST(Image, ScaleWhiteTwoByTwoToFourByFour)
{
    const std::unique_ptr<Image> owner = Grey32(2, 2, {255, 255, 255, 255});
    Image& image = *owner;
    image.Scale(4, 4);
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.Width(), 4);
    ASSERT_EQ(image.Height(), 4);
    EXPECT_EQ(image.PixelCount(), 16);
    EXPECT_EQ(image.RowBytes(), 16);
    // 255 x 255 >> 8 = 254; 2 x (127 x 255 >> 8) = 2 x 126 = 252; 4 x (63 x 255 >> 8) = 4 x 62 = 248.
    const int expected[16] = {254, 252, 254, 252, 252, 248, 252, 248, 254, 252, 254, 252, 252, 248, 252, 248};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(image.Pixels()[i * 4 + k], expected[i]);
    }
}

TEST(Image, ScaleRampToFourByFour)
{
    // Source rows (0, 100) and (200, 40).
    const std::unique_ptr<Image> owner = Grey32(2, 2, {0, 100, 200, 40});
    Image& image = *owner;
    image.Scale(4, 4);
    ASSERT_TRUE(image.IsOk());
    // Row 0 (row 0 over row 1, fy 0): 0; 127x100>>8 = 49; 255x100>>8 = 99; 49 + 49.
    // Row 1 (row 0 over itself, fy 8): 0; 4 x ... 63x100>>8 = 24 twice = 48; 127x100>>8 twice = 98; 4 x 24.
    // Row 2 (row 1 over itself, fy 0): 255x200>>8 = 199; 99 + 19 = 118; 255x40>>8 = 39; 19 + 19.
    // Row 3 (fy 8): 99 + 99; 49 + 9 + 49 + 9; 19 + 19; 4 x 9.
    const int expected[16] = {0, 49, 99, 98, 0, 48, 98, 96, 199, 118, 39, 38, 198, 116, 38, 36};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.Pixels()[i * 4], expected[i]);
    }
}

// The blend of a 24-bit image works on each channel as on a 32-bit one: the ramp above in blue, green and red.
TEST(Image, ScaleOfATwentyFourBitImageBlendsEachChannel)
{
    Image image(2, 2, 24);
    Fill(image, {0, 0, 0, 100, 100, 100, 200, 200, 200, 40, 40, 40});
    image.Scale(4, 4);
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.Format(), 24);
    ASSERT_EQ(image.PixelBytes(), 48u);
    const int expected[16] = {0, 49, 99, 98, 0, 48, 98, 96, 199, 118, 39, 38, 198, 116, 38, 36};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(image.Pixels()[i * 3 + k], expected[i]);
    }
}

// A 5-6-5 row of white and black, 2 x 1 to 4 x 1: widened to (248, 252, 248) and 0 (low bits 0); fractions 0, 8,
// 0, 8 of columns 0, 0, 1, 1, the row standing in for the row below. 255 x 248 >> 8 = 247, 255 x 252 >> 8 = 251;
// 127 x 248 >> 8 = 123, 127 x 252 >> 8 = 125; narrowed to the top bits: (30, 62, 30) = 0xF7DE and
// (15, 31, 15) = 0x7BEF; column 1 is black on both sides.
TEST(Image, ScaleOfASixteenBitImageWidensBlendsAndNarrows)
{
    Image image(2, 1, 16);
    Fill(image, {0xFF, 0xFF, 0x00, 0x00});
    image.Scale(4, 1);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.Format(), 16);
    EXPECT_EQ(PixelsOf(image), (Bytes{0xDE, 0xF7, 0xEF, 0x7B, 0, 0, 0, 0}));
}

TEST(Image, ScaleKeepsTheFormat)
{
    Image image(2, 2, 24);
    Fill(image, Bytes(12, 0xFF));
    image.Scale(3, 1);
    EXPECT_EQ(image.Format(), 24);
    EXPECT_EQ(image.PixelBytes(), 9u);
    EXPECT_EQ(image.RowBytes(), 9);
}

TEST(Image, ScaleOfAnIndexedImagePicksNearestPixelsAndKeepsThePalette)
{
    Image image(2, 2, 8);
    Fill(image, {1, 2, 3, 4});
    image.Palette()[767] = 9;
    image.Scale(4, 4);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    ASSERT_TRUE(image.HasPalette());
    EXPECT_EQ(image.Palette()[767], 9);
}

TEST(Image, ScaleToASizeAtOrBelowZeroFailsAndChangesNothing)
{
    const int sizes[][2] = {{0, 0}, {-3, -3}, {0, 4}, {4, 0}, {-1, 2}, {2, INT_MIN}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        const std::unique_ptr<Image> owner = Grey32(2, 1, {7, 9});
        Image& image = *owner;
        const Bytes before = PixelsOf(image);
        image.Scale(size[0], size[1]);
        EXPECT_EQ(image.Error(), Image::kInvalidParameters);
        EXPECT_EQ(image.Width(), 2);
        EXPECT_EQ(image.Height(), 1);
        EXPECT_EQ(PixelsOf(image), before);
    }
}

// 2^14 x 2^13 pixels are twice the cap: error 302, and the 24-bit image is not left converted to 32 bits.
TEST(Image, ScaleBeyondThePixelCapFailsAndChangesNothing)
{
    for (int format : {8, 24}) {
        SCOPED_TRACE(format);
        Image image(2, 1, format);
        for (size_t i = 0; i < image.PixelBytes(); ++i) image.Pixels()[i] = static_cast<uint8_t>(i + 1);
        const Bytes before = PixelsOf(image);
        image.Scale(1 << 14, 1 << 13);
        EXPECT_EQ(image.Error(), Image::kOutOfMemory);
        EXPECT_EQ(image.Format(), format);
        EXPECT_EQ(image.Width(), 2);
        EXPECT_EQ(image.RowBytes(), 2 * Image::BytesPerPixel(format));
        EXPECT_EQ(PixelsOf(image), before);
    }
}

// An image of width or height 0 has no pixel to sample; both scalers would read from an empty buffer.
TEST(Image, ScaleOfAnEmptyImageFailsAndChangesNothing)
{
    for (int format : {8, 32}) {
        for (const auto& size : {std::pair{0, 0}, std::pair{3, 0}, std::pair{0, 2}}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.first << " x " << size.second);
            Image image(size.first, size.second, format);
            image.Scale(2, 2);
            EXPECT_EQ(image.Error(), Image::kInvalidParameters);
            EXPECT_EQ(image.Width(), size.first);
            EXPECT_EQ(image.Height(), size.second);
            EXPECT_EQ(image.PixelBytes(), 0u);
        }
    }
}

// 40000 << 16 does not fit 32 bits; the step must still be 2.0 for halving, in both scalers. The nearest-pixel
// scaler takes source pixel 2i. The bilinear one has fraction 0 everywhere, so only w00 = 255 counts and a
// channel v becomes (255 x v) >> 8 = v - 1 (0 stays 0); the one row stands in for the row below.
TEST(Image, ScaleOfAWideImageKeepsItsStep)
{
    for (int format : {8, 32}) {
        SCOPED_TRACE(format);
        Image image(40000, 1, format);
        for (size_t i = 0; i < image.PixelBytes(); ++i) {
            image.Pixels()[i] = static_cast<uint8_t>(i / image.BytesPerPixel() % 251);
        }
        image.Scale(20000, 1);
        ASSERT_TRUE(image.IsOk());
        ASSERT_EQ(image.PixelBytes(), 20000u * image.BytesPerPixel());
        for (int i : {0, 1, 12345, 19999}) {
            const int source = (2 * i) % 251;
            const int expected = format == 8 || source == 0 ? source : source - 1;
            for (int k = 0; k < image.BytesPerPixel(); ++k) {
                EXPECT_EQ(image.Pixels()[i * image.BytesPerPixel() + k], expected) << i;
            }
        }
    }
}

TEST(Image, CloneOwnsItsPixelsAndPalette)
{
    Image image(2, 1, 8);
    Fill(image, {3, 4});
    image.Palette()[0] = 10;
    std::unique_ptr<Image> copy = image.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Format(), 8);
    EXPECT_EQ(PixelsOf(*copy), (Bytes{3, 4}));
    copy->Palette()[0] = 20;
    copy->Pixels()[0] = 5;
    EXPECT_EQ(image.Palette()[0], 10);
    EXPECT_EQ(image.Pixels()[0], 3);

    Image broken(-1, 1, 8);
    EXPECT_EQ(broken.Clone(), nullptr);
}

// 4 x 4 8-bit image with pixel (x, y) = 1 + x + 4y.
std::unique_ptr<Image> Numbered4x4()
{
    auto image = std::make_unique<Image>(4, 4, 8);
    for (int i = 0; i < 16; ++i) image->Pixels()[i] = static_cast<uint8_t>(i + 1);
    return image;
}

TEST(Image, CropCopiesTheOverlapAndZeroesTheRest)
{
    struct Case {
        const char* name;
        ImageRect rect;
        int width;
        int height;
        Bytes pixels;
    };
    const Case cases[] = {
        {"inside", {1, 1, 3, 3}, 2, 2, {6, 7, 10, 11}},
        {"above and left", {-1, -1, 2, 2}, 3, 3, {0, 0, 0, 0, 1, 2, 0, 5, 6}},
        {"reversed corners", {3, 0, 1, 2}, 2, 2, {2, 3, 6, 7}},
        {"below and right", {3, 3, 5, 5}, 2, 2, {16, 0, 0, 0}},
        {"wholly outside", {10, -8, 12, -6}, 2, 2, {0, 0, 0, 0}},
        {"wider than the image", {-1, 0, 6, 1}, 7, 1, {0, 1, 2, 3, 4, 0, 0}},
    };
    const std::unique_ptr<Image> image = Numbered4x4();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Image> cropped = image->Crop(c.rect);
        ASSERT_NE(cropped, nullptr);
        EXPECT_EQ(cropped->Width(), c.width);
        EXPECT_EQ(cropped->Height(), c.height);
        EXPECT_EQ(cropped->Format(), 8);
        EXPECT_EQ(PixelsOf(*cropped), c.pixels);
    }
}

TEST(Image, CropOfAnEmptyOrImpossibleRectangleGivesNull)
{
    const std::unique_ptr<Image> image = Numbered4x4();
    EXPECT_EQ(image->Crop({1, 1, 1, 3}), nullptr);
    EXPECT_EQ(image->Crop({0, 2, 3, 2}), nullptr);
    EXPECT_EQ(image->Crop({INT_MIN, INT_MIN, INT_MAX, INT_MAX}), nullptr);
}

TEST(Image, PasteTilesTheSourceOverTheRectangle)
{
    Image target(6, 4, 8);
    Image tile(2, 2, 8);
    Fill(tile, {1, 2, 3, 4});
    ASSERT_TRUE(target.Paste({0, 0, 5, 3}, &tile));
    // Three tiles across and two down, cut at column 5 and row 3.
    EXPECT_EQ(PixelsOf(target), (Bytes{1, 2, 1, 2, 1, 0,  //
                                       3, 4, 3, 4, 3, 0,  //
                                       1, 2, 1, 2, 1, 0,  //
                                       0, 0, 0, 0, 0, 0}));
}

TEST(Image, PasteOutsideTheImageStaysInBounds)
{
    Image target(3, 2, 8);
    Image tile(2, 2, 8);
    Fill(tile, {1, 2, 3, 4});
    // Tiles start at (-1, -1): the image sees columns 1, 0, 1 of the tile, rows 1, 0.
    ASSERT_TRUE(target.Paste({-1, -1, 100, 100}, &tile));
    EXPECT_EQ(PixelsOf(target), (Bytes{4, 3, 4, 2, 1, 2}));
    ASSERT_TRUE(target.Paste({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, &tile));
    ASSERT_TRUE(target.Paste({50, 50, 60, 60}, &tile));
}

TEST(Image, PasteOfAnEmptySourceEnds)
{
    Image target(3, 2, 8);
    Image empty(0, 0, 8);
    EXPECT_TRUE(target.Paste({0, 0, 3, 2}, &empty));
    EXPECT_EQ(PixelsOf(target), Bytes(6, 0));
    Image nothing;
    EXPECT_FALSE(target.Paste({0, 0, 3, 2}, &nothing)); // format 0 against 8
}

TEST(Image, PasteRefusesMismatchedOrUnusableSources)
{
    Image target(2, 2, 24);
    Image other(1, 1, 32);
    EXPECT_FALSE(target.Paste({0, 0, 1, 1}, &other));
    EXPECT_FALSE(target.Paste({0, 0, 1, 1}, nullptr));
    Image broken(-1, 1, 24);
    EXPECT_FALSE(target.Paste({0, 0, 1, 1}, &broken));
    EXPECT_TRUE(target.Paste({1, 1, 1, 1}, &target));
}

TEST(Image, PasteBlendsByAlpha)
{
    struct Case {
        const char* name;
        int format;
        Bytes destination;
        Bytes source;
        Bytes expected;
    };
    const Case cases[] = {
        {"32 transparent keeps", 32, {100, 100, 100, 255}, {200, 0, 50, 0}, {100, 100, 100, 255}},
        {"32 opaque copies", 32, {100, 100, 100, 7}, {200, 0, 50, 255}, {200, 0, 50, 255}},
        // t = 128 x 0.00392157 = 0.50196; 200t + 100(1 - t) = 150.2; 100(1 - t) = 49.8; 50t + 49.8 = 74.9.
        {"32 half blends", 32, {100, 100, 100, 9}, {200, 0, 50, 128}, {150, 49, 74, 255}},
        {"15 without bit 15 keeps", 15, {0x34, 0x12}, {0xFF, 0x7F}, {0x34, 0x12}},
        {"15 with bit 15 copies", 15, {0x34, 0x12}, {0x01, 0x80}, {0x01, 0x80}},
        {"17 opaque copies", 17, {0x00, 0x30}, {0x21, 0xF3}, {0x21, 0xF3}},
        // t = 8 x 0.0666667 = 0.5333336; red 15t = 8.000004 -> 8; alpha full.
        {"17 half blends", 17, {0x00, 0xF0}, {0x00, 0x8F}, {0x00, 0xF8}},
        {"24 copies", 24, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteOnePixel(c.format, c.destination, c.format, c.source), c.expected);
    }
}

TEST(Image, PasteBetweenSixteenBitFormatsConvertsEachRow)
{
    struct Case {
        const char* name;
        int sourceFormat;
        int targetFormat;
        Bytes source;
        Bytes expected;
    };
    const Case cases[] = {
        // 17 opaque green 15 -> 8-bit 0xF0 -> G6 = 60 -> 60 << 5 = 0x0780.
        {"17 onto 16", 17, 16, {0xF0, 0xF0}, {0x80, 0x07}},
        {"17 transparent onto 16", 17, 16, {0xF0, 0x00}, {0x55, 0x55}},
        // a = 4/15; target 0x5555 is red 80, green 168, blue 168; source red 240:
        // red 64 + 58.67 = 122 -> 15; green 168 x 11/15 = 123.2 -> 30; blue 123 -> 15: 0x7BCF.
        {"17 partly onto 16", 17, 16, {0x00, 0x4F}, {0xCF, 0x7B}},
        // 15 red 31 with bit 15 -> 16: red 0xF8 -> 31 << 11.
        {"15 onto 16", 15, 16, {0x00, 0xFC}, {0x00, 0xF8}},
        {"16 writes nothing", 16, 15, {0xFF, 0xFF}, {0x55, 0x55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteOnePixel(c.targetFormat, {0x55, 0x55}, c.sourceFormat, c.source), c.expected);
    }
}

// Pixel bytes (c0 0, c1 0, c2 255): max 255, min 0, L = ((255 << 15) | 255) / 510 = 16384, S = 32768,
// H = gc - rc + 21845 = 21845 (c2 is the maximum). Back with m2 = 32768, m1 = 0: c2 = m2 -> 255, others m1.
TEST(Image, AdjustHslShiftsHueSaturationAndLightness)
{
    struct Case {
        const char* name;
        float hue;
        float saturation;
        float lightness;
        Bytes expected;
    };
    const Case cases[] = {
        {"no change", 0.0f, 0.0f, 0.0f, {0, 0, 255}},
        // hue + 10922: c0 = value(43689 - 32768 = 10921) = m2, c1 = value(32767) = m1, c2 = value(21845) = m1.
        {"a third of a turn", 0.3333333f, 0.0f, 0.0f, {255, 0, 0}},
        {"darkest", 0.0f, 0.0f, -1.0f, {0, 0, 0}},
        {"lightest", 0.0f, 0.0f, 1.0f, {255, 255, 255}},
        // S' = 0: m2 = (32768 x 16384 + 16384) >> 15 = 16384 = m1 -> (16384 x 255 + 16384) >> 15 = 128.
        {"no saturation", 0.0f, -1.0f, 0.0f, {128, 128, 128}},
        // Offset -245760, S' = 32768 (m2 = 32768, m1 = 0): c1's h = 21845 - 245760 + 32768 = -191147, value
        // (32768 x -191147 + 2730) / 5461 = -1146951 (past int in the product), byte (-1146951 x 255 + 16384)
        // >> 15 = -8926, low 8 bits 34; c0 and c2 lie 65536 above and below: bytes 32 and 36.
        {"hue seven and a half turns back", -7.5f, 3.0f, 0.0f, {32, 34, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(1, 1, 24);
        Fill(image, {0, 0, 255});
        ASSERT_TRUE(image.AdjustHsl(c.hue, c.saturation, c.lightness));
        EXPECT_EQ(PixelsOf(image), c.expected);
    }
}

TEST(Image, AdjustHslTakesAnyOffsets)
{
    Image image(2, 1, 16);
    image.Pixels()[0] = 0x1F;
    const float offsets[][3] = {{1e30f, -1e30f, 0.0f}, {std::nanf(""), 0.0f, 0.0f}, {-7.5f, 3.0f, 0.0f}, {-1e30f, 1.0f, 0.0f}, {1e30f, 1.0f, 0.5f}};
    for (const auto& o : offsets) EXPECT_TRUE(image.AdjustHsl(o[0], o[1], o[2]));
}

TEST(Image, AdjustHslOfAnIndexedImageChangesThePaletteOnly)
{
    Image image(1, 1, 8);
    image.Pixels()[0] = 4;
    image.Palette()[2] = 255;
    ASSERT_TRUE(image.AdjustHsl(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(image.Palette()[2], 0);
    EXPECT_EQ(image.Pixels()[0], 4);

    Image wide(1, 1, 32);
    EXPECT_FALSE(wide.AdjustHsl(0.0f, 0.0f, 0.0f));
    Image grey(1, 1, 9);
    EXPECT_FALSE(grey.AdjustHsl(0.0f, 0.0f, 0.0f));
}

TEST(Image, LibRandomFollowsItsOwnSeed)
{
    Image::ResetLibRandom();
    // seed 0 -> 2531011 = 0x269EC3 -> (0x26) & 0x7FFF = 38; then 2531011 x 214013 + 2531011 mod 2^32.
    EXPECT_EQ(Image::LibRandom(), 38);
    const uint32_t second = 2531011u * 214013u + 2531011u;
    EXPECT_EQ(Image::LibRandom(), static_cast<int>((second >> 16) & 0x7FFF));
}

} // namespace
