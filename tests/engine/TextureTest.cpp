/*
 * Tests Texture, which is also an Image: it fits any width and height to one square side, the
 * largest power of two not above the larger size and capped at 256, records mipLevels, and with
 * kBuildMipMaps stores the smaller levels after level 0 in one pixel block. The cases cover the
 * fitting tables, blank textures per format, how mip levels are averaged, palette and grey chains,
 * format conversion after fitting, and loading from a file, where a missing file ends the program
 * with code 1. Fill writes raw bytes into an image and PixelBytes reads them back, both by byte
 * offset.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/BmpWriter.h"
#include "support/TempFolder.h"

namespace {

// Pixel i of the 32-bit image takes bytes 4i .. 4i+3 (blue, green, red, alpha).
void Fill(Image& image, const std::vector<std::uint8_t>& bytes)
{
    // An ASSERT in a void helper returns only from Fill, not from the test, so a size mismatch
    // skips the copy and the test goes on to fail on the pixels.
    ASSERT_EQ(bytes.size(), image.PixelBytes());
    std::copy(bytes.begin(), bytes.end(), image.Pixels());
}

// The start is a byte offset, not a pixel index: level 1 of a 4 x 4 chain at 32 bits starts at
// byte 64.
std::vector<std::uint8_t> PixelBytes(const Image& image, std::size_t from, std::size_t count)
{
    const std::uint8_t* p = image.Pixels() + from;
    return {p, p + count};
}

// Worked row: 100 x 20 has a larger size of 100, giving side 64 and mipLevels 6, and the chain
// 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461. Any size below 1 gives side 0, mipLevels 9 and no
// pixels.
TEST(TextureTest, FittingTable)
{
    struct Case {
        int width, height, side, mipLevels, chain;
    };
    const Case cases[] = {
        {300, 200, 256, 8, 87381}, {257, 1000, 256, 8, 87381}, {100, 20, 64, 6, 5461}, {64, 16, 64, 6, 5461},
        {255, 255, 128, 7, 21845}, {129, 1, 128, 7, 21845},    {3, 5, 4, 2, 21},        {1, 1, 1, 0, 1},
        {0, 5, 0, 9, 0},           {5, 0, 0, 9, 0},            {-3, 4, 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Texture plain("plain", c.width, c.height, 32, 0);
        EXPECT_EQ(plain.Width(), c.side);
        EXPECT_EQ(plain.Height(), c.side);
        EXPECT_EQ(plain.mipLevels, c.mipLevels);
        EXPECT_EQ(plain.PixelCount(), c.side * c.side);
        // At 32 bits a row is side x 4 bytes, whatever the flags.
        EXPECT_EQ(plain.RowBytes(), c.side * 4);

        Texture mipped("mipped", c.width, c.height, 32, Texture::kBuildMipMaps);
        EXPECT_EQ(mipped.Width(), c.side);
        EXPECT_EQ(mipped.mipLevels, c.mipLevels);
        // Without the flag only level 0 is stored, side x side pixels; with it the whole chain is
        // stored, so the byte size is chain x 4.
        EXPECT_EQ(mipped.PixelCount(), c.chain);
        EXPECT_EQ(mipped.PixelBytes(), static_cast<std::size_t>(c.chain) * 4);
    }
}

TEST(TextureTest, FloorPowerOfTwoAndChainTable)
{
    // Values below 1 give 0 and anything above 256 gives 256, which is where the side cap comes
    // from.
    const std::pair<int, int> floors[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 128}, {256, 256},
                                          {257, 256}, {1 << 30, 256}};
    for (const auto& [value, expected] : floors)
        EXPECT_EQ(Texture::FloorPowerOfTwo(value), expected) << value;
    // MipChainPixels(k) sums 4^0 through 4^k, so k = 2 gives 1 + 4 + 16 = 21.
    const int chain[] = {1, 5, 21, 85, 341, 1365, 5461, 21845, 87381, 349525};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(Texture::MipChainPixels(k), chain[k]);
}

TEST(TextureTest, BlankTexturesAreZeroedWithTheImageBytesPerPixel)
{
    struct Case {
        int format, bytesPerPixel;
        bool palette;
    };
    // Formats 8 and 11 carry a palette; 16, 24 and 32 take 2, 3 and 4 bytes per pixel.
    for (const Case& c : {Case{8, 1, true}, Case{9, 1, false}, Case{11, 1, true}, Case{16, 2, false},
                          Case{24, 3, false}, Case{32, 4, false}}) {
        SCOPED_TRACE(c.format);
        // 16 x 8 is fitted to 16 x 16, so the pixel block is 256 x bytes per pixel.
        Texture texture("blank", 16, 8, c.format, 0);
        EXPECT_EQ(texture.Format(), c.format);
        EXPECT_EQ(texture.BytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(texture.RowBytes(), 16 * c.bytesPerPixel);
        EXPECT_EQ(texture.PixelBytes(), static_cast<std::size_t>(16 * 16 * c.bytesPerPixel));
        EXPECT_EQ(PixelBytes(texture, 0, texture.PixelBytes()), std::vector<std::uint8_t>(texture.PixelBytes(), 0));
        EXPECT_EQ(texture.HasPalette(), c.palette);
        if (c.palette) {
            // A palette is 768 bytes, 256 entries of three bytes each, and it starts zeroed like
            // the pixels.
            EXPECT_EQ(std::vector<std::uint8_t>(texture.Palette(), texture.Palette() + 768),
                      std::vector<std::uint8_t>(768, 0));
        }
        EXPECT_STREQ(texture.name.c_str(), "blank");
        EXPECT_EQ(texture.deviceTexture, nullptr);
    }
}

TEST(TextureTest, AFittingSquareWithoutMipFlagKeepsItsPixels)
{
    std::vector<std::uint8_t> bytes(2 * 2 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    Image image(2, 2, 32);
    Fill(image, bytes);
    // A 2 x 2 image is already a power-of-two square, so no rescale happens; flag value 1 is
    // stored as given and builds no chain, leaving 4 pixels.
    Texture texture(image, "square", 0, 1);
    EXPECT_EQ(texture.PixelCount(), 4);
    EXPECT_EQ(PixelBytes(texture, 0, 16), bytes);
    EXPECT_EQ(texture.flags, 1u);
}

TEST(TextureTest, ScalingThroughTheImageInterfaceFits)
{
    Texture texture("scaled", 8, 8, 32, 0);
    Image& image = texture;
    // Scale called through the Image reference still refits to a power-of-two square: 100 x 20
    // becomes 64 x 64.
    image.Scale(100, 20);
    EXPECT_EQ(texture.Width(), 64);
    EXPECT_EQ(texture.Height(), 64);
    EXPECT_EQ(texture.mipLevels, 6);
    // A size below 1 counts as 0: the other one decides, max(0, 16) = 16.
    image.Scale(0, 20);
    EXPECT_EQ(texture.Width(), 16);
    EXPECT_EQ(texture.Height(), 16);
    EXPECT_EQ(texture.PixelCount(), 256);
    EXPECT_EQ(texture.mipLevels, 4);
}

TEST(TextureTest, ASizeBelowOneNeverWipesTheTexture)
{
    // Every byte 200: the rescaled pixel (0, 0) takes all its weight from source pixel (0, 0), a weight of 255
    // out of 256, so each byte becomes (255 x 200) >> 8 = 199.
    Texture texture("grey", 8, 8, 32, 0);
    std::fill(texture.Pixels(), texture.Pixels() + texture.PixelBytes(), std::uint8_t{200});
    texture.FitPowerOfTwo(0, 20);
    EXPECT_FALSE(texture.HasError());
    EXPECT_EQ(texture.Width(), 16);
    EXPECT_EQ(texture.Height(), 16);
    EXPECT_EQ(texture.mipLevels, 4);
    ASSERT_EQ(texture.PixelCount(), 256);
    EXPECT_EQ(PixelBytes(texture, 0, 4), (std::vector<std::uint8_t>{199, 199, 199, 199}));

    // Both sizes below 1 give side 0: mipLevels 9, and the image refuses a scale to 0 x 0 with its error code,
    // keeping its pixels.
    Texture kept("kept", 8, 8, 32, Texture::kBuildMipMaps);
    std::fill(kept.Pixels(), kept.Pixels() + kept.PixelBytes(), std::uint8_t{7});
    kept.FitPowerOfTwo(0, -1);
    EXPECT_EQ(kept.Error(), Image::kInvalidParameters);
    EXPECT_EQ(kept.mipLevels, 9);
    EXPECT_EQ(kept.Width(), 8);
    EXPECT_EQ(kept.Height(), 8);
    // The 85 pixels are the chain of the 8 x 8 texture built at construction, 64 + 16 + 4 + 1,
    // which the refused scale leaves untouched.
    ASSERT_EQ(kept.PixelCount(), 85);
    EXPECT_EQ(PixelBytes(kept, 0, kept.PixelBytes()), std::vector<std::uint8_t>(85 * 4, 7));
}

// Each level is the truncated average of level 0, not of the level above: the blue bytes below give level 1
// (2+2+2+1)/4 = 1 three times and (1+1+1+0)/4 = 0 once; averaging those would give 3/4 = 0 for level 2, while
// the 16 pixels of level 0 sum to 24 and give 24/16 = 1.
TEST(TextureTest, MipLevelsAverageLevelZeroDirectly)
{
    const std::uint8_t blue[16] = {2, 2, 2, 2,  //
                                   2, 1, 2, 1,  //
                                   2, 2, 1, 1,  //
                                   2, 1, 1, 0};
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 16; ++i) {
        // Bytes per pixel are blue, green, red, alpha. Green is i x 16, so level 0 runs 0 to 240,
        // while red and alpha are constant and must stay 200 and 255 in every level.
        bytes.insert(bytes.end(), {blue[i], static_cast<std::uint8_t>(i * 16), 200, 255});
    }
    Image image(4, 4, 32);
    Fill(image, bytes);
    Texture texture(image, "mips", 0, Texture::kBuildMipMaps);
    // A 4 x 4 chain holds 16 + 4 + 1 = 21 pixels.
    ASSERT_EQ(texture.PixelCount(), 21);
    ASSERT_EQ(texture.Format(), 32);
    EXPECT_EQ(PixelBytes(texture, 0, 64), bytes);
    // Level 1: green averages of the quadrants (0,16,64,80)/4 = 40, (32,48,96,112)/4 = 72, 168, 200.
    EXPECT_EQ(PixelBytes(texture, 64, 16),
              (std::vector<std::uint8_t>{1, 40, 200, 255, 1, 72, 200, 255, 1, 168, 200, 255, 0, 200, 200, 255}));
    // Level 2: green (0 + 16 + ... + 240) / 16 = 120.
    EXPECT_EQ(PixelBytes(texture, 80, 4), (std::vector<std::uint8_t>{1, 120, 200, 255}));
}

TEST(TextureTest, PaletteMipsTakeTheNearestEntryLowestIndexOnATie)
{
    Image image(2, 2, 8);
    std::uint8_t* palette = image.Palette();
    // Every other entry is white, far from the average, so only entries 5 and 6 compete for the
    // nearest match.
    std::fill(palette, palette + 768, 255);
    const std::uint8_t entry5[3] = {0, 0, 0};
    const std::uint8_t entry6[3] = {20, 0, 0};
    std::copy(entry5, entry5 + 3, palette + 5 * 3);
    std::copy(entry6, entry6 + 3, palette + 6 * 3);
    const std::uint8_t indexes[4] = {6, 6, 5, 5};
    std::copy(indexes, indexes + 4, image.Pixels());
    // The average (10, 0, 0) is 100 from entry 5 and from entry 6: entry 5 wins.
    Texture texture(image, "palette", 0, Texture::kBuildMipMaps);
    // 4 pixels of level 0 plus 1 of level 1, each a one-byte palette index.
    ASSERT_EQ(texture.PixelCount(), 5);
    EXPECT_EQ(texture.Format(), 8);
    EXPECT_EQ(PixelBytes(texture, 0, 5), (std::vector<std::uint8_t>{6, 6, 5, 5, 5}));
    // Building the chain picks indexes only; the palette itself is left as it was.
    EXPECT_EQ(texture.Palette()[6 * 3], 20);
}

// Grey mips go through 32 bits and back; the weighted sum 0.587 + 0.299 + 0.114 rounds below one for 65 of the
// 256 grey levels, which lose one step in level 0 (128 becomes 127).
TEST(TextureTest, GreyMipsRoundTripThrough32BitsAndLowerSomeLevels)
{
    // Format 9 is one byte of grey per pixel with no palette, so the 256 bytes are the levels 0 to
    // 255 in order.
    Image image(16, 16, 9);
    for (int i = 0; i < 256; ++i)
        image.Pixels()[i] = static_cast<std::uint8_t>(i);
    Texture texture(image, "grey", 0, Texture::kBuildMipMaps);
    ASSERT_EQ(texture.Format(), 9);
    // 256 + 64 + 16 + 4 + 1 = 341 pixels for a 16 x 16 chain.
    ASSERT_EQ(texture.PixelCount(), 341);
    int lowered = 0;
    for (int i = 0; i < 256; ++i) {
        const int now = texture.Pixels()[i];
        // Each level-0 value either survives the round trip or drops by exactly one step, never
        // more.
        EXPECT_TRUE(now == i || now == i - 1) << i;
        lowered += now != i;
    }
    EXPECT_EQ(lowered, 65);
    EXPECT_EQ(texture.Pixels()[128], 127);
}

TEST(TextureTest, ConversionAfterFittingConvertsTheWholeChain)
{
    Image image(2, 2, 32);
    Fill(image, std::vector<std::uint8_t>(16, 0xFF));
    // The chain is built first and format 16 is applied afterwards, so all 5 pixels take 2 bytes
    // each, 10 bytes in all, and white stays 0xFF.
    Texture texture(image, "white", 16, Texture::kBuildMipMaps);
    EXPECT_EQ(texture.Format(), 16);
    EXPECT_EQ(texture.PixelCount(), 5);
    EXPECT_EQ(PixelBytes(texture, 0, 10), std::vector<std::uint8_t>(10, 0xFF));
}

// A chain is built only over side x side pixels that could be brought to 32 bits: a format without pixel bytes
// keeps its single level.
TEST(TextureTest, NoChainWithoutConvertiblePixels)
{
    Texture unknown("unknown", 4, 4, 7, Texture::kBuildMipMaps);
    EXPECT_EQ(unknown.Width(), 4);
    // mipLevels follows the side, 4 giving 2, even though no chain is stored.
    EXPECT_EQ(unknown.mipLevels, 2);
    EXPECT_EQ(unknown.PixelCount(), 16);
    EXPECT_EQ(unknown.Format(), 7);
    EXPECT_FALSE(unknown.BuildMipMaps());

    Texture empty("empty", 0, 0, 32, Texture::kBuildMipMaps);
    EXPECT_EQ(empty.PixelCount(), 0);
    // Side 0 gives mipLevels 9, as in the fitting table, with nothing to build from.
    EXPECT_EQ(empty.mipLevels, 9);
    EXPECT_FALSE(empty.BuildMipMaps());
}

TEST(TextureTest, TheFileConstructorLoadsFitsAndConverts)
{
    TempFolder folder;
    BmpDescription bmp;
    bmp.width = 3;
    bmp.height = 2;
    bmp.rows = {std::vector<std::uint8_t>(9, 0x40), std::vector<std::uint8_t>(9, 0x40)};
    const std::string path = folder.WriteFile("tex.bmp", WriteBmp(bmp)).string();
    // The 3 x 2 file fits to side 2, the floor of 3, so mipLevels is 1.
    Texture texture(path.c_str(), 32, 0);
    EXPECT_STREQ(texture.name.c_str(), path.c_str());
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_EQ(texture.Format(), 32);
    EXPECT_EQ(texture.mipLevels, 1);
}

TEST(TextureDeathTest, AFileThatCannotBeLoadedEndsTheProgram)
{
    // The death test runs the block in a child process and matches its stderr, so cout is sent to
    // cerr first for the message to be seen.
    EXPECT_EXIT(
        {
            std::cout.rdbuf(std::cerr.rdbuf());
            Texture texture("no such folder/missing.bmp", 0, 3);
        },
        testing::ExitedWithCode(1), "KOVA: File \"no such folder/missing.bmp\" not found\\.");
}

} // namespace
