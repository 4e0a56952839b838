#include "image/codecs/CelCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ImagePixels.h"
#include "foundation/ByteWriter.h"
#include "image/Image.h"
#include "image/codecs/CodecInfoStream.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Captures the codec's progress lines for the life of the object.
class CapturedInfo {
public:
    CapturedInfo() : previous_(SetCodecInfoStream(&text_)) {}
    ~CapturedInfo() { SetCodecInfoStream(previous_); }
    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::ostream* previous_;
};

// A "KiSS" cel: the 32-byte header (mark 0x20, bits per pixel, width and height little-endian) and the data.
Bytes KissCel(uint8_t bits, uint16_t width, uint16_t height, const Bytes& data)
{
    ByteWriter out;
    for (char c : std::string("KiSS")) out.PutU8(static_cast<uint8_t>(c));
    out.PutU8(0x20);
    out.PutU8(bits);
    out.PutU16LE(0);
    out.PutU16LE(width);
    out.PutU16LE(height);
    for (int i = 12; i < 32; ++i) out.PutU8(0);
    out.PutBytes(data);
    return out.Take();
}

// Width 3 at 4 bits: two bytes per row, high nibble first, the last low nibble unused; each nibble n gives n x 16.
TEST(CelCodec, FourBitsAtOddWidth)
{
    const Bytes data = {0x12, 0x3F, 0xF0, 0xA9};
    const Bytes expected = {0x10, 0x20, 0x30, 0xF0, 0x00, 0xA0};
    Image image;
    {
        CapturedInfo info;
        ASSERT_EQ(CelCodec::Decode(image, KissCel(4, 3, 2, data)), 1);
        EXPECT_EQ(info.Text(), "");
    }
    EXPECT_EQ(image.Format(), 9);
    EXPECT_EQ(image.BytesPerPixel(), 1);
    EXPECT_FALSE(image.HasPalette());
    EXPECT_EQ(PixelsOf(image), expected);

    // The old cel: width and height, then the same rows.
    Bytes old = {3, 0, 2, 0};
    old.insert(old.end(), data.begin(), data.end());
    ASSERT_EQ(CelCodec::Decode(image, old), 1);
    EXPECT_EQ(PixelsOf(image), expected);

    // Short data leaves the rest 0.
    old.resize(5);
    ASSERT_EQ(CelCodec::Decode(image, old), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{0x10, 0x20, 0, 0, 0, 0}));
}

TEST(CelCodec, EightBitsWriteTheirProgressLines)
{
    CapturedInfo info;
    Image image;
    ASSERT_EQ(CelCodec::Decode(image, KissCel(8, 2, 2, {1, 2, 3})), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(info.Text(), "readin\nok\n");
}

// The bytes are copied into the new pixels as they stand; a short file leaves zeros, also in memory that held a
// picture a moment before.
TEST(CelCodec, EightBitsCopyThePixelsAndClearWhatIsMissing)
{
    Bytes data(300 * 200);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    Image image;
    ASSERT_EQ(CelCodec::Decode(image, KissCel(8, 300, 200, data)), 1);
    EXPECT_EQ(PixelsOf(image), data);
    {
        Image held;
        ASSERT_EQ(CelCodec::Decode(held, KissCel(8, 300, 200, Bytes(data.size(), 0xA5))), 1);
    }
    Image cut;
    ASSERT_EQ(CelCodec::Decode(cut, KissCel(8, 300, 200, Bytes(data.begin(), data.begin() + 1000))), 1);
    Bytes expected(data.begin(), data.begin() + 1000);
    expected.resize(data.size(), 0);
    EXPECT_EQ(PixelsOf(cut), expected);
}

TEST(CelCodec, RejectsWhatItCannotRead)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    const Bytes full = KissCel(8, 1, 1, {1});
    const Case cases[] = {
        {"1 bit", KissCel(1, 1, 1, {1})},
        {"2 bits", KissCel(2, 1, 1, {1})},
        {"16 bits", KissCel(16, 1, 1, {1, 1})},
        {"32 bits", KissCel(32, 1, 1, {1, 1, 1, 1})},
        {"header cut", Bytes(full.begin(), full.begin() + 31)},
        {"three bytes", Bytes{1, 0, 1}},
        {"beyond the pixel cap", KissCel(8, 65535, 65535, {1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(CelCodec::Decode(image, c.file), 0);
    }
}

TEST(CelCodec, SaveWritesAnEightBitKissCelAndRoundTrips)
{
    CapturedInfo info;
    TempFolder folder;
    const std::string path = (folder.Path() / "grey.cel").string();
    Image grey(7, 5, 9);
    for (size_t i = 0; i < grey.PixelBytes(); ++i) grey.Pixels()[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_EQ(grey.Save(path.c_str()), 1);
    Bytes expected = KissCel(8, 7, 5, PixelsOf(grey));
    EXPECT_EQ(folder.ReadBytes("grey.cel"), expected);
    Image reloaded(path.c_str());
    ASSERT_TRUE(reloaded.IsOk());
    EXPECT_EQ(reloaded.Format(), 9);
    EXPECT_EQ(reloaded.Width(), 7);
    EXPECT_EQ(PixelsOf(reloaded), PixelsOf(grey));

    // Other formats are saved as their grey levels: 0.587 G + 0.299 R + 0.114 B, truncated.
    Image colour(1, 1, 24);
    const Bytes pixel = {100, 50, 200}; // blue, green, red
    std::copy(pixel.begin(), pixel.end(), colour.Pixels());
    ASSERT_EQ(colour.Save(path.c_str()), 1);
    EXPECT_EQ(colour.Format(), 24);
    // 50 x 0.587 + 200 x 0.299 + 100 x 0.114 = 29.35 + 59.8 + 11.4 = 100.55
    EXPECT_EQ(folder.ReadBytes("grey.cel"), KissCel(8, 1, 1, {100}));
}

TEST(CelCodec, SaveRefusesWhatItCannotWrite)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "refused.cel").string();
    CelCodec codec;
    Image empty(0, 3, 9);
    EXPECT_EQ(codec.Save(empty, path.c_str(), nullptr), 0);
    Image none;
    EXPECT_EQ(codec.Save(none, path.c_str(), nullptr), 0);
    // Sizes above 16 bits would wrap in the header.
    Image wide(65536, 1, 9);
    ASSERT_TRUE(wide.IsOk());
    EXPECT_EQ(codec.Save(wide, path.c_str(), nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    Image widest(65535, 1, 9);
    EXPECT_EQ(codec.Save(widest, path.c_str(), nullptr), 1);
}

} // namespace
