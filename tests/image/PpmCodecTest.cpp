/*
 * Tests the PPM codec's decoding and saving. Decoding reads P3 (text) and P6 (binary) byte buffers
 * into 24-bit images whose pixels are stored blue, green, red, scaling samples by the maximum
 * value and leaving zeros where data runs short. Saving writes a fixed header with a comment line
 * and then red, green, blue samples, converting 32-bit and palettised images first. Decode and the
 * codec's Save return 1 on success and 0 on refusal. The corpus tests run only when the corpora
 * are present and skip otherwise.
 */
#include "image/codecs/PpmCodec.h"

#include <gtest/gtest.h>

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

// Copies each character as one byte. Strings holding zero bytes must be built with an explicit
// length, or they end at the first zero.
Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Passes Decode's result straight through, so 1 means loaded and 0 means rejected.
int DecodeText(Image& image, const std::string& text)
{
    return PpmCodec::Decode(image, AsBytes(text));
}

// Each file holds two pixels, red 10, green 20, blue 30 and then 255, 0, 128, loaded as blue, green, red.
TEST(PpmCodec, LoadsHeadersWithCommentsAndBlanks)
{
    const Bytes expected = {30, 20, 10, 128, 0, 255};
    // The explicit length 6 keeps the \x00 sample, which a plain literal would end on.
    const std::string binary = std::string("\x0A\x14\x1E\xFF\x00\x80", 6);
    struct Case {
        const char* name;
        std::string file;
    };
    // The "after the magic" case needs "#x 1 1 1" read as a comment up to the line end, "\r\n"
    // read as whitespace, and one space ending the header before the binary samples. Extra text
    // samples past the picture are ignored.
    const Case cases[] = {
        {"binary", "P6\n2 1\n255\n" + binary},
        {"comment line before the size", "P6\n# made by hand\n2 1\n255\n" + binary},
        {"comment with a tab", "P6\n#\tmade\tby hand\n2 1 255\n" + binary},
        {"comment of 300 characters", "P6\n#" + std::string(300, 'c') + "\n2 1\n255\n" + binary},
        {"comment after the magic", "P6 #x 1 1 1\n2\t1\r\n255 " + binary},
        {"comment between samples", "P3 2 1 255\n10 20 30 # 1 1 1\n255 0 128\n"},
        {"text", "P3\n2 1\n255\n10 20 30\n255 0 128\n"},
        {"text, one line", "P3 2 1 255 10 20 30 255 0 128"},
        {"text samples beyond the picture", "P3 2 1 255 10 20 30 255 0 128 7 7 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        // ASSERT_EQ leaves the whole test, not just this case. SCOPED_TRACE names the failing
        // case.
        ASSERT_EQ(DecodeText(image, c.file), 1);
        EXPECT_EQ(image.Width(), 2);
        EXPECT_EQ(image.Height(), 1);
        EXPECT_EQ(image.Format(), 24);
        EXPECT_EQ(image.BytesPerPixel(), 3);
        EXPECT_FALSE(image.HasPalette());
        EXPECT_EQ(PixelsOf(image), expected);
    }
}

// Samples scale by 65280 / maxval in 8.8 fixed point: maxval 15 gives 4352, so 15 -> 255, 1 -> 17, 7 -> 119.
TEST(PpmCodec, ScalesSamplesToTheMaximumValue)
{
    struct Case {
        const char* name;
        std::string file;
        Bytes pixels;
    };
    // In "maxval 15" the second pixel is red 0, green 15, blue 8, stored as 8 x 17 = 136, then
    // 255, then 0. A negative red sample loads as 0.
    const Case cases[] = {
        {"maxval 15", "P3 2 1 15 15 1 7 0 15 8", {119, 17, 255, 136, 255, 0}},
        {"maxval 15, binary", std::string("P6 1 1 15\n\x0F\x01\x07", 13), {119, 17, 255}},
        // 65280 / 1000 = 65; 1000 -> 253, 500 -> 126.
        {"maxval 1000", "P3 1 1 1000 1000 500 0", {0, 126, 253}},
        // 65280: scale 1, so 65280 -> 255.
        {"maxval 65280", "P3 1 1 65280 65280 256 0", {0, 1, 255}},
        // Above the maximum: full intensity instead of a wrapped byte.
        {"sample above maxval", "P3 1 1 255 256 300 255", {255, 255, 255}},
        {"sample above maxval 15", "P3 1 1 15 16 99999999999 15", {255, 255, 255}},
        {"negative sample", "P3 1 1 255 -5 3 4", {4, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_EQ(DecodeText(image, c.file), 1);
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
}

TEST(PpmCodec, ShortDataLeavesZeros)
{
    Image image;
    // The length is 11 header bytes plus 4 samples. Pixel 0 is whole (1 2 3 stored as 3 2 1), and
    // pixel 1 gets only red 4, stored last.
    ASSERT_EQ(DecodeText(image, std::string("P6 2 1 255\n\x01\x02\x03\x04", 15)), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{3, 2, 1, 0, 0, 4}));
    ASSERT_EQ(DecodeText(image, "P3 2 1 255 1 2 3 4"), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{3, 2, 1, 0, 0, 4}));
}

// Binary pictures of many widths, so the wide copy loops, their ends and the byte loop after them all run: pixel i
// holds red i, green i + 100, blue i + 200 (modulo 256) and loads as blue, green, red; it saves back as it was.
// A file cut one sample into a pixel gives that pixel its red only and leaves zeros after it.
TEST(PpmCodec, BinaryPicturesOfEveryLengthSwapToBlueGreenRed)
{
    const TempFolder folder;
    // The widths sit on both sides of 64 and 128 and leave odd remainders.
    for (int width : {1, 5, 6, 63, 64, 65, 67, 128, 133, 200, 1000}) {
        SCOPED_TRACE(width);
        const std::string header = "P6 " + std::to_string(width) + " 1 255\n";
        Bytes samples;
        Bytes expected;
        for (int i = 0; i < width; ++i) {
            // The casts wrap modulo 256: width 1000 at i 200 gives green 44 and blue 144.
            const uint8_t red = static_cast<uint8_t>(i), green = static_cast<uint8_t>(i + 100);
            const uint8_t blue = static_cast<uint8_t>(i + 200);
            samples.insert(samples.end(), {red, green, blue});
            expected.insert(expected.end(), {blue, green, red});
        }
        Bytes file = AsBytes(header);
        file.insert(file.end(), samples.begin(), samples.end());
        Image image;
        ASSERT_EQ(PpmCodec::Decode(image, file), 1);
        EXPECT_EQ(PixelsOf(image), expected);

        const std::string path = (folder.Path() / "swap.ppm").string();
        ASSERT_EQ(image.Save(path.c_str()), 1);
        // The saved file repeats the input samples byte for byte, because Save swaps the
        // blue-green-red pixels back to red, green, blue.
        Bytes saved = AsBytes("P6\n# IMBRA PPM\n" + std::to_string(width) + " 1\n255\n");
        saved.insert(saved.end(), samples.begin(), samples.end());
        EXPECT_EQ(folder.ReadBytes("swap.ppm"), saved);

        // Cut after the first sample of the middle pixel; the pixels that held the whole picture are freed first.
        const size_t middle = static_cast<size_t>(width / 2);
        // For width 5, middle is 2 and the file keeps 7 sample bytes: pixels 0 and 1 whole, and
        // the red of pixel 2.
        file.resize(header.size() + middle * 3 + 1);
        {
            // A 0xA5-filled picture of full size is decoded and destroyed first. Any 0xA5 left in
            // reused memory would then fail the expected zeros below.
            Bytes held = AsBytes(header);
            held.resize(header.size() + samples.size(), 0xA5);
            Image image;
            ASSERT_EQ(PpmCodec::Decode(image, held), 1);
        }
        Image cut;
        ASSERT_EQ(PpmCodec::Decode(cut, file), 1);
        Bytes expectedCut(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(middle * 3));
        // The cut pixel stores blue 0, green 0 and red middle modulo 256 (500 gives 244).
        expectedCut.insert(expectedCut.end(), {0, 0, static_cast<uint8_t>(middle)});
        expectedCut.resize(expected.size(), 0);
        EXPECT_EQ(PixelsOf(cut), expectedCut);
    }
}

TEST(PpmCodec, RejectsBadHeaders)
{
    // Covers wrong or lower-case magic, zero, negative, non-numeric and overflowing sizes, and
    // maxval 0. Also a header with no samples after it, and maxval 65281, whose scale 65280 /
    // 65281 is 0. Binary maxval above 255 means two-byte samples, and the last group passes the
    // pixel cap. A header-only text file is rejected, though a partly filled one loads.
    const char* const cases[] = {
        "",
        "P5 1 1 255 x",
        "P1 1 1 1",
        "p6 1 1 255 xxx",
        "P6x 1 1 255 xxx",
        "P6 0 1 255 xxx",
        "P6 1 0 255 xxx",
        "P6 1 1 0 xxx",
        "P6 -1 1 255 xxx",
        "P6 a 1 255 xxx",
        "P6 1 1",            // header incomplete
        "P6 1 1 255",        // header only
        "P6 1 1 255\n",      // header and separator only
        "P3 1 1 255",        // header only
        "P3 1 1 255 # none\n",
        "P3 1 1 65281 1 2 3", // scale 0: would read as black
        "P6 1 1 256 xxxxxx",  // two-byte samples
        "P6 1 1 65535 xxxxxx",
        "P6 70000 70000 255 xxx", // beyond the pixel cap
        "P6 99999999999999999999 1 255 xxx",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Image image;
        EXPECT_EQ(DecodeText(image, text), 0);
    }
}

TEST(PpmCodec, SaveWritesTheHeaderAndRedGreenBlue)
{
    // The 24-bit buffer is blue, green, red per pixel.
    Image image(2, 1, 24);
    const Bytes pixels = {0, 0, 255, 1, 2, 3}; // pure red, then blue 1, green 2, red 3
    std::copy(pixels.begin(), pixels.end(), image.Pixels());
    TempFolder folder;
    const std::string path = (folder.Path() / "red.ppm").string();
    ASSERT_EQ(image.Save(path.c_str()), 1);
    // The header is "P6", the comment line, the size and 255. The samples follow in red, green,
    // blue order.
    const std::string expected = std::string("P6\n# IMBRA PPM\n2 1\n255\n") + std::string("\xFF\x00\x00\x03\x02\x01", 6);
    EXPECT_EQ(folder.ReadFile("red.ppm"), expected);

    // Loading from the path must give back the same blue-green-red bytes.
    Image reloaded(path.c_str());
    ASSERT_TRUE(reloaded.IsOk());
    EXPECT_EQ(PixelsOf(reloaded), pixels);
}

TEST(PpmCodec, SaveConvertsOtherFormatsAndRoundTrips)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "out.ppm").string();

    Image gradient(7, 5, 24);
    // i x 37 + 11 wraps modulo 256 over all 105 bytes (7 x 5 x 3).
    for (size_t i = 0; i < gradient.PixelBytes(); ++i) gradient.Pixels()[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_EQ(gradient.Save(path.c_str()), 1);
    Image reloaded(path.c_str());
    ASSERT_TRUE(reloaded.IsOk());
    EXPECT_EQ(reloaded.Width(), 7);
    EXPECT_EQ(reloaded.Height(), 5);
    EXPECT_EQ(PixelsOf(reloaded), PixelsOf(gradient));

    // 32 bits: the fourth byte is dropped; the image itself is not changed.
    Image rgba(1, 1, 32);
    const Bytes pixel = {1, 2, 3, 4};
    std::copy(pixel.begin(), pixel.end(), rgba.Pixels());
    // The bytes 1 2 3 4 are blue, green, red and a fourth byte. The file gets 3 2 1, and the image
    // keeps format 32 and its bytes.
    ASSERT_EQ(rgba.Save(path.c_str()), 1);
    EXPECT_EQ(rgba.Format(), 32);
    EXPECT_EQ(PixelsOf(rgba), pixel);
    EXPECT_EQ(folder.ReadFile("out.ppm"), std::string("P6\n# IMBRA PPM\n1 1\n255\n\x03\x02\x01"));

    // Palettised: entry 1 is red 10, green 20, blue 30.
    Image indexed(1, 1, 8);
    indexed.Pixels()[0] = 1;
    // Palette entries are red, green, blue triples at index x 3, so entry 1 spans bytes 3 to 5.
    indexed.Palette()[3] = 10;
    indexed.Palette()[4] = 20;
    indexed.Palette()[5] = 30;
    ASSERT_EQ(indexed.Save(path.c_str()), 1);
    EXPECT_EQ(folder.ReadFile("out.ppm"), std::string("P6\n# IMBRA PPM\n1 1\n255\n\x0A\x14\x1E"));
}

TEST(PpmCodec, SaveRefusesWhatItCannotWrite)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "refused.ppm").string();
    PpmCodec codec;
    // Format 9, a zero width and a default Image are each refused, and no file is left behind.
    Image grey(2, 2, 9);
    EXPECT_EQ(codec.Save(grey, path.c_str(), nullptr), 0);
    Image empty(0, 3, 24);
    EXPECT_EQ(codec.Save(empty, path.c_str(), nullptr), 0);
    Image none;
    EXPECT_EQ(codec.Save(none, path.c_str(), nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PpmCodec, EveryCorpusFileEndsCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    PpmCodec codec;
    // Returns how many corpus files loaded, and more than 5 must.
    const int loaded = LoadEveryCorpusFile(codec, "ppm");
    EXPECT_GT(loaded, 5);
}

// The generated suite holds one picture as text and binary files; they load alike.
TEST(PpmCodec, CorpusTextAndBinaryTwinsAgree)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    // Each pair holds one 13 x 7 picture as text and as binary, at maxval 255 and at 15.
    const std::filesystem::path root = CorporaRoot() / "ppm" / "netpbm-generated";
    for (const auto& [text, binary] : {std::pair{"odd13x7_P3.ppm", "odd13x7_P6.ppm"},
                                       std::pair{"odd13x7_P3_maxval15.ppm", "odd13x7_P6_maxval15.ppm"}}) {
        SCOPED_TRACE(text);
        Image a((root / text).string().c_str());
        Image b((root / binary).string().c_str());
        ASSERT_TRUE(a.IsOk());
        ASSERT_TRUE(b.IsOk());
        EXPECT_EQ(a.Width(), 13);
        EXPECT_EQ(a.Height(), 7);
        EXPECT_EQ(PixelsOf(a), PixelsOf(b));
    }
    Image wide((root / "odd13x7_P6_maxval65535_2byte.ppm").string().c_str());
    // The two-byte-sample twin is refused with kCouldNotRetrieve, like binary maxval above 255
    // among the bad headers.
    EXPECT_EQ(wide.Error(), Image::kCouldNotRetrieve);
}

} // namespace
