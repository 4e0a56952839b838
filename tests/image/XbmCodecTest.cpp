/*
 * Decodes text-form XBM pictures through XbmCodec::Decode and checks size, format, palette and
 * pixels, one byte per pixel. It also checks which texts are refused, how a large text is read,
 * and that the codec is reached only when called directly.
 */
#include "image/codecs/XbmCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CorpusWalk.h"
#include "ImagePixels.h"
#include "image/Image.h"
#include "support/CorpusFiles.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the text into a byte vector for the codec. The result is 1 when the picture is read and 0
// when it is refused.
int DecodeText(Image& image, const std::string& text)
{
    return XbmCodec::Decode(image, Bytes(text.begin(), text.end()));
}

// Width 10: two bytes per row, least significant bit first; a set bit is 255.
const Bytes kPicture = {255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};

TEST(XbmCodec, ReadsTheSizesInAnyOrderAndTheBytes)
{
    const std::string data = "static unsigned char pic_bits[] = {\n   0x01, 0x01, 0x00, 0x02 };\n";
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text declares the same picture. Only the order of the defines, the spacing, an extra
    // hot-spot define, the case of "0X", a one-digit byte or the word "short" inside the name
    // differ.
    const Case cases[] = {
        {"width first", "#define pic_width 10\n#define pic_height 2\n" + data},
        {"height first", "#define pic_height 2\n#define pic_width 10\n" + data},
        {"hot spot and blanks", "  #define  pic_width\t10\r\n#define pic_x_hot 1\n#define pic_height 2\n" + data},
        {"capital digits",
         "#define pic_width 10\n#define pic_height 2\nstatic char pic_bits[] = {0X01,0x01,0X00,0x2};\n"},
        {"short inside the name",
         "#define shortcut_width 10\n#define shortcut_height 2\nstatic unsigned char shortcut_bits[] = {\n"
         "   0x01, 0x01, 0x00, 0x02 };\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_EQ(DecodeText(image, c.text), 1);
        EXPECT_EQ(image.Width(), 10);
        EXPECT_EQ(image.Height(), 2);
        EXPECT_EQ(image.Format(), 9);
        EXPECT_FALSE(image.HasPalette());
        // Worked example: row 0 reads 0x01, 0x01, which sets pixels 0 and 8. Row 1 reads 0x00,
        // 0x02, and bit 1 of its second byte is pixel 9, which is index 10 + 9 = 19.
        EXPECT_EQ(PixelsOf(image), kPicture);
    }
    Image image;
    // One byte for a 3 x 2 picture. Bits 3 to 7 of 0xFF fall beyond the width and are dropped, and
    // row 1, which has no byte, stays 0.
    ASSERT_EQ(DecodeText(image, "#define a_width 3\n#define a_height 2\nstatic char a_bits[] = { 0xFF };"), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{255, 255, 255, 0, 0, 0}));
}

TEST(XbmCodec, RejectsWhatItCannotRead)
{
    // Each text is refused. Some lack a size, some have a size of zero or a large one, one has no
    // bits, and the rest have values that do not fit the declared element type.
    const char* const cases[] = {
        "",
        "#define a_width 8\nstatic char a_bits[] = { 0x01 };",
        "#define a_height 8\nstatic char a_bits[] = { 0x01 };",
        "#define a_width 0\n#define a_height 1\nstatic char a_bits[] = { 0x01 };",
        "#define a_width 10000\n#define a_height 1\nstatic char a_bits[] = { 0x01 };",
        "#define a_width 8\n#define a_height 1\n",
        "#define a_width 16\n#define a_height 1\nstatic short a_bits[] = { 0x0001 };",
        "#define a_width 16\n#define a_height 1\nstatic unsigned short a_bits[] = { 0x01, 0x00 };",
        "#define a_width 16\n#define a_height 1\nstatic char a_bits[] = { 0x0001 };",
        "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = { 0x" "123456789123456789123 };",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Image image;
        EXPECT_EQ(DecodeText(image, text), 0);
    }
}

// A 2048 x 2048 picture is about 3 MB of text: the reader keeps up with it and places every bit.
TEST(XbmCodec, ReadsALargePicture)
{
    const int side = 2048;
    const int rowBytes = side / 8;
    std::string text = "#define big_width 2048\n#define big_height 2048\nstatic unsigned char big_bits[] = {\n";
    // Each "0x%02x, " word is exactly 6 characters, so a single reserve covers the whole text.
    text.reserve(size_t(rowBytes) * side * 6 + 100);
    char word[8];
    for (int y = 0; y < side; ++y) {
        for (int c = 0; c < rowBytes; ++c) {
            std::snprintf(word, sizeof word, "0x%02x, ", (y + c) & 0xFF);
            text += word;
        }
        text += '\n';
    }
    text += "};\n";

    Image image;
    ASSERT_EQ(DecodeText(image, text), 1);
    ASSERT_EQ(image.Width(), side);
    ASSERT_EQ(image.Height(), side);
    Bytes expected(size_t(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Byte c of row y holds (y + c) & 0xFF, least significant bit first. For y = 1 and x =
            // 9, byte 2 has bit 1 set, so the pixel is 255.
            const int byte = (y + x / 8) & 0xFF;
            expected[size_t(y) * side + size_t(x)] = (byte >> (x % 8)) & 1 ? 255 : 0;
        }
    }
    // Comparing with == keeps a failure from printing both 4 MiB vectors.
    EXPECT_TRUE(PixelsOf(image) == expected);
}

TEST(XbmCodec, IsNotRegistered)
{
    TempFolder folder;
    const std::string path =
        folder.WriteFile("pic.xbm", "#define a_width 1\n#define a_height 1\nstatic char a_bits[] = { 0x01 };").string();
    Image image(path.c_str());
    // Opening the file through Image does not reach this codec. Load on the codec reads it, and
    // Save returns 0.
    EXPECT_EQ(image.Error(), Image::kCouldNotRetrieve);
    XbmCodec codec;
    Image direct;
    ASSERT_EQ(codec.Load(direct, path.c_str(), nullptr), 1);
    EXPECT_EQ(PixelsOf(direct), Bytes{255});
    EXPECT_EQ(codec.Save(direct, path.c_str(), nullptr), 0);
}

TEST(XbmCodec, EveryCorpusFileEndsCleanly)
{
    // The corpus check runs only where the corpus files are present, and it needs more than 30 of
    // them to load.
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    XbmCodec codec;
    const int loaded = LoadEveryCorpusFile(codec, "xbm");
    EXPECT_GT(loaded, 30);
}

} // namespace
