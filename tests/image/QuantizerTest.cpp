#include "image/Quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ImagePixels.h"
#include "image/Image.h"
#include "platform/DisplayState.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 24-bit picture of 16 distinct colours in an irregular pattern.
std::unique_ptr<Image> SixteenColours(int width, int height)
{
    auto image = std::make_unique<Image>(width, height, 24);
    for (int i = 0; i < width * height; ++i) {
        const int k = (i / 7 + i * 3) % 16;
        uint8_t* p = image->Pixels() + i * 3;
        p[0] = static_cast<uint8_t>(k * 16);
        p[1] = static_cast<uint8_t>((k * 53) % 256);
        p[2] = static_cast<uint8_t>(255 - k * 16);
    }
    return image;
}

TEST(Quantizer, SixteenColoursStayClose)
{
    const std::unique_ptr<Image> original = SixteenColours(64, 64);
    const std::unique_ptr<Image> image = original->Clone();
    image->ConvertFormat(8);
    ASSERT_TRUE(image->IsOk());
    ASSERT_EQ(image->Format(), 8);
    ASSERT_TRUE(image->HasPalette());
    EXPECT_EQ(image->PixelBytes(), 64u * 64u);
    int worst = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const uint8_t* rgb = image->Palette() + image->Pixels()[i] * 3;
        const uint8_t* bgr = original->Pixels() + i * 3;
        worst = std::max({worst, std::abs(rgb[0] - bgr[2]), std::abs(rgb[1] - bgr[1]), std::abs(rgb[2] - bgr[0])});
    }
    EXPECT_LE(worst, 8);
}

TEST(Quantizer, SameInputGivesSameOutput)
{
    const std::unique_ptr<Image> a = SixteenColours(50, 41);
    const std::unique_ptr<Image> b = SixteenColours(50, 41);
    ASSERT_TRUE(QuantizeTo8Bit(*a));
    ASSERT_TRUE(QuantizeTo8Bit(*b));
    EXPECT_EQ(PixelsOf(*a), PixelsOf(*b));
    EXPECT_EQ(Bytes(a->Palette(), a->Palette() + 768), Bytes(b->Palette(), b->Palette() + 768));
}

// Below 1000 pixels the learning never decays; below 499 the prime stride is longer than the picture and must
// wrap inside it.
TEST(Quantizer, SmallPicturesQuantise)
{
    for (const auto& size : {std::pair{20, 10}, std::pair{30, 30}, std::pair{1, 1}, std::pair{0, 0}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        const std::unique_ptr<Image> image = SixteenColours(size.first, size.second);
        ASSERT_TRUE(QuantizeTo8Bit(*image));
        EXPECT_EQ(image->Format(), 8);
        EXPECT_EQ(image->PixelCount(), size.first * size.second);
        EXPECT_TRUE(image->HasPalette());
    }
}

Bytes Entry(const Image& image, int index)
{
    return Bytes(image.Palette() + index * 3, image.Palette() + index * 3 + 3);
}

// Up to 9 pixels give no learning sample (pixel bytes / 30 = 0): neuron i keeps (i << 12) / 256 = 16i in each
// channel, i after unbiasing, so the palette is the grey ramp. The pixel (red 30, green 20, blue 10) is nearest
// (10 + 0 + 10) to grey 20, found by searching outward from netindex[20] = 20.
TEST(Quantizer, WithoutSamplesThePaletteIsTheStartingRamp)
{
    Image image(3, 3, 24);
    for (int i = 0; i < 9; ++i) {
        image.Pixels()[i * 3] = 10;
        image.Pixels()[i * 3 + 1] = 20;
        image.Pixels()[i * 3 + 2] = 30;
    }
    ASSERT_TRUE(QuantizeTo8Bit(image));
    for (int i : {0, 1, 20, 128, 255}) EXPECT_EQ(Entry(image, i), Bytes(3, static_cast<uint8_t>(i))) << i;
    EXPECT_EQ(PixelsOf(image), Bytes(9, 20));
}

// Ten pixels give one sample (30 bytes / (3 x 10)) and delta 0. The sample (blue 100, green 50, red 200) << 4 =
// (1600, 800, 3200) is nearest to neuron 100 (distance 2400 + |16i - 1600|), which moves onto it (alpha 1024:
// n -= ((n - x) x 1024) >> 10). The neighbour m steps away moves by ((n - x) x radpower[m]) >> 18, rounding
// down, with radpower[m] = 256 x (1024 - m x m):
//   neuron 99 (m 1, 261888): blue 1584 - (-16 x 261888 >> 18 = -16) = 1600 -> 100; green 1584 - 783 = 801 -> 50;
//     red 1584 - (-1616 x 261888 >> 18 = -1615) = 3199 -> 199
//   neuron 101: blue 1616 - 15 = 1601 -> 100; green 1616 - 815 = 801 -> 50; red 1616 + 1583 = 3199 -> 199
//   neuron 69 (m 31, 16128): blue 1104 + 31 = 1135 -> 70; green 1104 - 18 = 1086 -> 67; red 1104 + 129 = 1233 -> 77
//   neurons 68 and 132 lie outside the radius of 32 and keep 16i -> i.
// Every pixel finds neuron 100 at distance 0.
TEST(Quantizer, OneSampleMovesTheWinnerAndItsNeighbours)
{
    Image image(10, 1, 24);
    for (int i = 0; i < 10; ++i) {
        image.Pixels()[i * 3] = 100;
        image.Pixels()[i * 3 + 1] = 50;
        image.Pixels()[i * 3 + 2] = 200;
    }
    ASSERT_TRUE(QuantizeTo8Bit(image));
    EXPECT_EQ(Entry(image, 100), (Bytes{200, 50, 100}));
    EXPECT_EQ(Entry(image, 99), (Bytes{199, 50, 100}));
    EXPECT_EQ(Entry(image, 101), (Bytes{199, 50, 100}));
    EXPECT_EQ(Entry(image, 69), (Bytes{77, 67, 70}));
    EXPECT_EQ(Entry(image, 68), Bytes(3, 68));
    EXPECT_EQ(Entry(image, 132), Bytes(3, 132));
    EXPECT_EQ(PixelsOf(image), Bytes(10, 100));
}

// Entries 0-127 black, 128-255 white: sorted keys put indices 0-127 first (key 0), then 128-255.
// A grey 100 lands at sorted position 128; candidates 126-130; black (distance 500) beats white (775) -> 126.
// A black pixel finds key 0 at the middle at once: position 0, index 0. White: position 128, index 128.
Bytes BlackWhitePalette()
{
    Bytes palette(768, 0);
    std::fill(palette.begin() + 128 * 3, palette.end(), 255);
    return palette;
}

std::unique_ptr<Image> Grey32(const std::vector<int>& values, int alpha = 255)
{
    auto image = std::make_unique<Image>(static_cast<int>(values.size()), 1, 32);
    for (size_t i = 0; i < values.size(); ++i) {
        uint8_t* p = image->Pixels() + i * 4;
        p[0] = p[1] = p[2] = static_cast<uint8_t>(values[i]);
        p[3] = static_cast<uint8_t>(alpha);
    }
    return image;
}

TEST(Quantizer, RemapPicksTheNearestCandidate)
{
    const Bytes palette = BlackWhitePalette();
    const std::unique_ptr<Image> image = Grey32({0, 255, 100});
    RemapToPalette(image.get(), palette.data(), 0);
    ASSERT_EQ(image->Format(), 11);
    EXPECT_EQ(image->BytesPerPixel(), 1);
    EXPECT_EQ(PixelsOf(*image), (Bytes{0, 128, 126}));
    EXPECT_EQ(Bytes(image->Palette(), image->Palette() + 768), palette);
}

// With the error carried, the first grey 100 (mapped to black) leaves -100 per channel, so the second is aimed
// at 200: white (distance 275) beats black (1000).
TEST(Quantizer, RemapCarriesTheErrorOnlyWhenAsked)
{
    const Bytes palette = BlackWhitePalette();
    const std::unique_ptr<Image> independent = Grey32({100, 100});
    RemapToPalette(independent.get(), palette.data(), 0);
    EXPECT_EQ(PixelsOf(*independent), (Bytes{126, 126}));
    const std::unique_ptr<Image> carried = Grey32({100, 100});
    RemapToPalette(carried.get(), palette.data(), 1);
    EXPECT_EQ(PixelsOf(*carried), (Bytes{126, 128}));
}

TEST(Quantizer, AlphaDecidesAgainstTheRandomDraw)
{
    const Bytes palette = BlackWhitePalette();
    const std::vector<int> whites(3000, 255);

    const std::unique_ptr<Image> opaque = Grey32(whites, 255);
    RemapToPalette(opaque.get(), palette.data(), 0);
    EXPECT_EQ(PixelsOf(*opaque), Bytes(3000, 128));

    // The draw is seed x 214013 + 2531011, bits 16-30; a pixel of alpha 0 keeps its colour only on a draw of 0.
    SeedRandom(12345);
    const std::unique_ptr<Image> clear = Grey32(whites, 0);
    RemapToPalette(clear.get(), palette.data(), 0);
    uint32_t seed = 12345;
    int kept = 0;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 214013u + 2531011u;
        const bool drawZero = ((seed >> 16) & 0xFF) == 0;
        kept += drawZero;
        ASSERT_EQ(clear->Pixels()[i], drawZero ? 128 : 255) << i;
    }
    EXPECT_GT(kept, 0);
}

TEST(Quantizer, SameSeedGivesSameIndices)
{
    const Bytes palette = BlackWhitePalette();
    std::vector<int> values(500);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i * 7 % 256);
    const std::unique_ptr<Image> a = Grey32(values, 128);
    const std::unique_ptr<Image> b = Grey32(values, 128);
    SeedRandom(99);
    RemapToPalette(a.get(), palette.data(), 1);
    SeedRandom(99);
    RemapToPalette(b.get(), palette.data(), 1);
    EXPECT_EQ(PixelsOf(*a), PixelsOf(*b));
}

// Equal keys are ordered by palette index: with every entry the same colour the middle key matches at once,
// the search ends at position 0, and that is index 0.
TEST(Quantizer, EqualKeysKeepIndexOrder)
{
    Bytes palette(768);
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = 10;
        palette[i * 3 + 1] = 20;
        palette[i * 3 + 2] = 30;
    }
    auto image = std::make_unique<Image>(1, 1, 24);
    image->Pixels()[0] = 30;
    image->Pixels()[1] = 20;
    image->Pixels()[2] = 10;
    RemapToPalette(image.get(), palette.data(), 0);
    EXPECT_EQ(image->Pixels()[0], 0);
}

std::unique_ptr<Image> WhiteChain(int side, int pixelCount)
{
    auto image = std::make_unique<Image>(side, side, 32);
    EXPECT_TRUE(image->ReplacePixels(ImageBuffer(Bytes(static_cast<size_t>(pixelCount) * 4, 255)), pixelCount, 32));
    return image;
}

TEST(Quantizer, RemapWalksTheWholeMipChain)
{
    const Bytes palette = BlackWhitePalette();
    // 256 x 256 down to 1 x 1: 65536 + 16384 + ... + 1 = 87381 pixels.
    const std::unique_ptr<Image> image = WhiteChain(256, 87381);
    RemapToPalette(image.get(), palette.data(), 0);
    EXPECT_EQ(image->PixelCount(), 87381);
    EXPECT_EQ(PixelsOf(*image), Bytes(87381, 128));
}

// A level is remapped only when all its pixels are in the buffer: 16 + 2 pixels hold level 0 and a part of
// level 1 (which needs 4), so the last two stay 0 instead of reading past the buffer.
TEST(Quantizer, RemapSkipsALevelThatDoesNotFit)
{
    const Bytes palette = BlackWhitePalette();
    const std::unique_ptr<Image> image = WhiteChain(4, 18);
    RemapToPalette(image.get(), palette.data(), 0);
    Bytes expected(18, 128);
    expected[16] = expected[17] = 0;
    EXPECT_EQ(PixelsOf(*image), expected);
}

TEST(Quantizer, ConvertFormatElevenUsesTheDisplayPalette)
{
    const Bytes palette = BlackWhitePalette();
    SetDisplayPalette(palette.data());
    SetDisplayMode(1);
    const std::unique_ptr<Image> image = Grey32({100, 100});
    image->ConvertFormat(11);
    EXPECT_EQ(image->Format(), 11);
    EXPECT_EQ(PixelsOf(*image), (Bytes{126, 128}));
    EXPECT_EQ(Bytes(image->Palette(), image->Palette() + 768), palette);
    ResetDisplayState();
}

TEST(Quantizer, NothingHappensWithoutImageOrPalette)
{
    const std::unique_ptr<Image> image = Grey32({1, 2});
    RemapToPalette(image.get(), nullptr, 0);
    EXPECT_EQ(image->Format(), 32);
    RemapToPalette(nullptr, BlackWhitePalette().data(), 0);
}

} // namespace
