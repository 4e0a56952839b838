/*
 * Checks the RAS decoder and encoder by building files in memory with WriteRas from a
 * RasDescription, decoding them with RasCodec::Decode, and comparing format, pixels, palette and
 * the exact text the codec writes to its info stream. CapturedInfo sends that stream to a string
 * for the length of a scope, so each test can check the lines it expects. Rows builds stored rows
 * with their pad bytes, while ExpectedColour gives the same pixels unpadded, as the decoder should
 * return them. The save test writes through Image::Save into a temporary folder, checks the
 * header, map and pad bytes, then reloads the file. The corpus tests run only when the corpora are
 * present.
 */
#include "image/codecs/RasCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusWalk.h"
#include "ImagePixels.h"
#include "image/Image.h"
#include "image/codecs/CodecInfoStream.h"
#include "support/CorpusFiles.h"
#include "support/RasWriter.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sends codec info output into a string while alive. The constructor installs text_ and keeps the
// stream that SetCodecInfoStream returns, and the destructor puts that stream back. Nested
// instances therefore unwind correctly when destroyed in reverse order, as scoped locals are.
class CapturedInfo {
public:
    CapturedInfo() : previous_(SetCodecInfoStream(&text_)) {}
    ~CapturedInfo() { SetCodecInfoStream(previous_); }
    std::string Text() const { return text_.str(); }

private:
    // Declared before previous_, so it is constructed before the initializer hands its address to
    // SetCodecInfoStream.
    std::ostringstream text_;
    std::ostream* previous_;
};

// Stored rows of a width x height picture, `step` bytes per pixel, each row padded to an even length; `pixel`
// gives the file bytes of each pixel.
template <typename Pixel>
Bytes Rows(int width, int height, int step, Pixel pixel)
{
    Bytes data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Bytes p = pixel(x, y);
            data.insert(data.end(), p.begin(), p.end());
        }
        // Only odd row lengths get a pad byte. Width 3 at step 3 is 9 bytes, stored as 10; at step
        // 4 it is 12 bytes, with no pad.
        if (width * step % 2 != 0) data.push_back(0);
    }
    return data;
}

// Blue, green, red of pixel (x, y), with long runs across row ends.
Bytes Colour(int x, int y)
{
    // The whole first row and the first two pixels of the second are equal, so a run of width + 2
    // pixels crosses a row end and byte encoding has to carry it over.
    if (y == 0 || (y == 1 && x < 2)) return {9, 9, 9};
    return {static_cast<uint8_t>(x * 30 + 1), static_cast<uint8_t>(y * 50 + 2), static_cast<uint8_t>(x + y + 0x80)};
}

// The decoded result: the same blue, green, red bytes as Colour, with no row padding and no
// depth-32 pad byte.
Bytes ExpectedColour(int width, int height)
{
    Bytes out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Bytes p = Colour(x, y);
            out.insert(out.end(), p.begin(), p.end());
        }
    }
    return out;
}

// Type 1 stores blue, green, red; type 3 red, green, blue; type 2 byte-encodes type 1's bytes. Depth 32 has a
// pad byte before each pixel. All load as the same format-24 picture.
TEST(RasCodec, TrueColourTypesAndDepthsAgree)
{
    const int width = 3;
    const int height = 3;
    for (uint32_t depth : {24u, 32u}) {
        const int step = static_cast<int>(depth / 8);
        const Bytes bgr = Rows(width, height, step, [&](int x, int y) {
            Bytes p = Colour(x, y);
            // The 0xEE byte ahead of each pixel must be dropped by the decoder.
            if (depth == 32) p.insert(p.begin(), 0xEE);
            return p;
        });
        const Bytes rgb = Rows(width, height, step, [&](int x, int y) {
            Bytes p = Colour(x, y);
            // Type 3 stores red first, so the decoder has to swap it back to match ExpectedColour.
            std::swap(p[0], p[2]);
            if (depth == 32) p.insert(p.begin(), 0xEE);
            return p;
        });
        struct Case {
            const char* name;
            uint32_t type;
            Bytes data;
        };
        const Case cases[] = {
            {"old", 0, bgr}, {"standard", 1, bgr}, {"byte encoded", 2, RasRunLength(bgr)}, {"rgb", 3, rgb}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth << " bits, " << c.name);
            RasDescription d;
            d.width = width;
            d.height = height;
            d.depth = depth;
            d.type = c.type;
            d.data = c.data;
            CapturedInfo info;
            Image image;
            ASSERT_EQ(RasCodec::Decode(image, WriteRas(d)), 1);
            EXPECT_EQ(image.Format(), 24);
            EXPECT_EQ(image.BytesPerPixel(), 3);
            EXPECT_EQ(PixelsOf(image), ExpectedColour(width, height));
            // The size line ends in width x height x depth, for example 3x3x24.
            std::string lines = std::string("noh nyt m\x84nn\x94\x94 hyvin.. 3x3x") + std::to_string(depth) + "\n";
            // At depth 32 one copy line is printed per row, so three rows give three lines.
            if (depth == 32) lines += "doing 32 bit copy\ndoing 32 bit copy\ndoing 32 bit copy\n";
            EXPECT_EQ(info.Text(), lines);
        }
    }
}

TEST(RasCodec, EightBitsWithAndWithoutAColourMap)
{
    // Rows are 0 1 2, then 2 1 1, then 1 1 1, each followed by a pad byte. The nonzero pads (1)
    // must not reach the pixels.
    const Bytes indices = {0, 1, 2, 0, 2, 1, 1, 1, 1, 1, 1, 1};  // 3 x 3, rows padded to 4
    CapturedInfo info;
    RasDescription d;
    d.width = 3;
    d.height = 3;
    d.data = indices;

    Image grey;
    ASSERT_EQ(RasCodec::Decode(grey, WriteRas(d)), 1);
    // With no colour map, the 8-bit indices load as grey levels in format 9.
    EXPECT_EQ(grey.Format(), 9);
    EXPECT_FALSE(grey.HasPalette());
    EXPECT_EQ(PixelsOf(grey), (Bytes{0, 1, 2, 2, 1, 1, 1, 1, 1}));

    // Red, green and blue planes of three entries.
    d.mapType = 1;
    // Planes of reds 10 11 12, greens 20 21 22 and blues 30 31 32 become interleaved triples, so
    // entry 0 is 10 20 30, and unused entries stay zero.
    d.map = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    Image indexed;
    ASSERT_EQ(RasCodec::Decode(indexed, WriteRas(d)), 1);
    EXPECT_EQ(indexed.Format(), 8);
    EXPECT_EQ(PixelsOf(indexed), PixelsOf(grey));
    EXPECT_EQ(Bytes(indexed.Palette(), indexed.Palette() + 12), (Bytes{10, 20, 30, 11, 21, 31, 12, 22, 32, 0, 0, 0}));

    // A raw map is skipped: grey levels, not indices into nothing.
    d.mapType = 2;
    Image raw;
    ASSERT_EQ(RasCodec::Decode(raw, WriteRas(d)), 1);
    EXPECT_EQ(raw.Format(), 9);
    EXPECT_EQ(PixelsOf(raw), PixelsOf(grey));
}

// One bit per pixel, rows padded to 16 bits: a set bit is black (0), a clear bit white (255).
TEST(RasCodec, OneBitGivesBlackAndWhiteGrey)
{
    RasDescription d;
    d.width = 3;
    d.height = 2;
    d.depth = 1;
    // Row 0 is 0xA0 (bits 101) followed by a pad byte, giving 0 255 0. Row 1 is 0x40 (bits 010),
    // giving 255 0 255. The 0xFF pad byte is ignored.
    d.data = {0xA0, 0xFF, 0x40, 0x00};
    Image image;
    CapturedInfo info;
    ASSERT_EQ(RasCodec::Decode(image, WriteRas(d)), 1);
    EXPECT_EQ(image.Format(), 9);
    EXPECT_EQ(PixelsOf(image), (Bytes{0, 255, 0, 255, 0, 255}));
}

// Byte encoding: a run carries from one row into the next; 0x80 0 is one 0x80; data that ends early leaves zeros.
TEST(RasCodec, ByteEncodedRunsAcrossRowsAndShortData)
{
    struct Case {
        const char* name;
        Bytes data;
        Bytes pixels;
    };
    // 0x80 n v writes n + 1 copies of v, so 0x80 4 7 gives five 7s. 0x80 0 writes one 0x80. An
    // escape or run cut off by the end of the data writes nothing, and 256 copies are clipped to
    // the 8 pixels.
    const Case cases[] = {
        {"run across rows", {0x80, 4, 7, 0x80, 0, 0x80, 0}, {7, 7, 7, 7, 7, 0x80, 0x80, 0}},
        {"run past the picture", {0x80, 255, 5}, {5, 5, 5, 5, 5, 5, 5, 5}},
        {"literals", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"cut escape", {1, 2, 3, 4, 0x80}, {1, 2, 3, 4, 0, 0, 0, 0}},
        {"cut run", {1, 2, 3, 4, 0x80, 3}, {1, 2, 3, 4, 0, 0, 0, 0}},
        {"short row", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasDescription d;
        d.width = 4;
        d.height = 2;
        d.type = 2;
        d.data = c.data;
        CapturedInfo info;
        Image image;
        ASSERT_EQ(RasCodec::Decode(image, WriteRas(d)), 1);
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
    // Plain (type 1) data that ends early likewise leaves the remaining pixels zero.
    RasDescription plain;
    plain.width = 4;
    plain.height = 2;
    plain.data = {1, 2, 3, 4, 5};
    CapturedInfo info;
    Image image;
    ASSERT_EQ(RasCodec::Decode(image, WriteRas(plain)), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(RasCodec, RejectsWhatItCannotRead)
{
    // A valid 2 x 2 file. Each case below changes one field of it and must make Decode return 0.
    const auto base = [] {
        RasDescription d;
        d.width = 2;
        d.height = 2;
        d.data = {1, 2, 3, 4};
        return d;
    };
    struct Case {
        const char* name;
        RasDescription description;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, auto change) {
        RasDescription d = base();
        change(d);
        cases.push_back({name, d});
    };
    // A magic word other than the expected one is refused.
    add("magic", [](RasDescription& d) { d.magic = 0x956AA659; });
    // These depths are refused; the other tests load 1, 8, 24 and 32.
    for (uint32_t depth : {0u, 2u, 4u, 16u, 48u}) add("depth", [depth](RasDescription& d) { d.depth = depth; });
    add("type 4", [](RasDescription& d) { d.type = 4; });
    add("type 0xFFFF", [](RasDescription& d) { d.type = 0xFFFF; });
    add("map type 3", [](RasDescription& d) { d.mapType = 3; });
    // 769 map bytes is one more than three planes of 256 entries.
    add("map of 769 bytes", [](RasDescription& d) { d.mapType = 1; d.map = Bytes(769, 1); });
    // The header announces 300 map bytes, but the file ends right after the header.
    add("map beyond the file", [](RasDescription& d) { d.mapType = 1; d.mapLength = 300; d.data.clear(); });
    // At 4 bytes per pixel this width makes a row length that does not fit in 32 bits.
    add("width beyond 32 bits at depth 32", [](RasDescription& d) { d.width = 0x80000000u; d.depth = 32; });
    // 65536 x 65536 is 2^32 pixels, above the decoder's pixel cap.
    add("beyond the pixel cap", [](RasDescription& d) { d.width = 65536; d.height = 65536; });
    CapturedInfo info;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(RasCodec::Decode(image, WriteRas(c.description)), 0);
    }
    Image image;
    const Bytes whole = WriteRas(base());
    // 31 bytes stops one byte short of the 32-byte header.
    EXPECT_EQ(RasCodec::Decode(image, Bytes(whole.begin(), whole.begin() + 31)), 0);
}

TEST(RasCodec, SaveWritesEachFormatAndRoundTrips)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "out.ras").string();
    struct Case {
        const char* name;
        int format;
        const char* line;
        uint32_t depth;
    };
    // Grey is saved with a ramp as its colour map, so it loads back palettised.
    const Case cases[] = {
        {"grey", 9, "safe gray\n", 8},
        {"24 bits", 24, "safe 24\n", 24},
        {"indexed", 8, "safe index\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(5, 3, c.format);
        // Fills the pixels with i * 37 + 11 modulo 256, so neighbouring bytes differ.
        for (size_t i = 0; i < image.PixelBytes(); ++i) image.Pixels()[i] = static_cast<uint8_t>(i * 37 + 11);
        if (image.HasPalette()) {
            for (int i = 0; i < 768; ++i) image.Palette()[i] = static_cast<uint8_t>(i * 7);
        }
        CapturedInfo info;
        ASSERT_EQ(image.Save(path.c_str()), 1);
        // The size line is printed on reload, not on save, as the full-text check after reloading
        // shows.
        const std::string size = "noh nyt m\x84nn\x94\x94 hyvin.. 5x3x" + std::to_string(c.depth) + "\n";
        EXPECT_EQ(info.Text().substr(0, std::string(c.line).size()), c.line);

        const Bytes file = folder.ReadBytes("out.ras");
        // Width 5 is 5 bytes at 8 bits, padded to 6, or 15 bytes at 24 bits, padded to 16.
        const size_t rowLength = c.depth == 8 ? 6 : 16;
        const size_t mapLength = c.depth == 8 ? 768 : 0;
        // For example, grey is 32 + 768 + 18 = 818 bytes and 24 bits is 32 + 0 + 48 = 80.
        ASSERT_EQ(file.size(), 32 + mapLength + rowLength * 3);
        // Header words: magic, 5, 3, depth, 3 x row length, type 1, map type, map length.
        RasDescription header;
        header.width = 5;
        header.height = 3;
        header.depth = c.depth;
        header.length = static_cast<uint32_t>(rowLength * 3);
        header.mapType = c.depth == 8 ? 1 : 0;
        header.mapLength = static_cast<uint32_t>(mapLength);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 32), WriteRas(header));
        if (c.format == 9) {
            // A grey save writes a ramp in all three planes: byte i of the map is i % 256.
            for (size_t i = 0; i < 768; ++i) ASSERT_EQ(file[32 + i], i % 256) << i;
        }
        if (c.format == 8) {
            for (size_t i = 0; i < 256; ++i) {
                // The interleaved in-memory palette is written as separate red, green and blue
                // planes of 256 bytes each.
                ASSERT_EQ(file[32 + i], image.Palette()[i * 3]);
                ASSERT_EQ(file[32 + 256 + i], image.Palette()[i * 3 + 1]);
                ASSERT_EQ(file[32 + 512 + i], image.Palette()[i * 3 + 2]);
            }
        }
        // The pad byte ends each row.
        EXPECT_EQ(file[32 + mapLength + rowLength - 1], 0);

        Image reloaded(path.c_str());
        ASSERT_TRUE(reloaded.IsOk());
        // Grey comes back as format 8 because of its ramp map.
        EXPECT_EQ(reloaded.Format(), c.format == 9 ? 8 : c.format);
        EXPECT_EQ(PixelsOf(reloaded), PixelsOf(image));
        EXPECT_EQ(info.Text(), c.line + size);
        if (c.format == 9) {
            // The ramp reloads as entry k = (k, k, k), hence i / 3.
            for (int i = 0; i < 768; ++i) ASSERT_EQ(reloaded.Palette()[i], i / 3) << i;
        }
        if (c.format == 8) {
            EXPECT_EQ(Bytes(reloaded.Palette(), reloaded.Palette() + 768), Bytes(image.Palette(), image.Palette() + 768));
        }
    }

    // Other formats are converted to 24 bits first.
    Image rgba(1, 1, 32);
    const Bytes pixel = {1, 2, 3, 4};
    std::copy(pixel.begin(), pixel.end(), rgba.Pixels());
    CapturedInfo info;
    ASSERT_EQ(rgba.Save(path.c_str()), 1);
    // Only the conversion line is printed, and the image keeps format 32, so the conversion is not
    // done on rgba itself.
    EXPECT_EQ(info.Text(), "safe freak\n");
    EXPECT_EQ(rgba.Format(), 32);
    const Bytes file = folder.ReadBytes("out.ras");
    // The fourth byte is dropped and the three-byte row gets its pad byte.
    EXPECT_EQ(Bytes(file.begin() + 32, file.end()), (Bytes{1, 2, 3, 0}));
}

// Skipped when the corpora are absent. At least nine RAS files must load.
TEST(RasCodec, EveryCorpusFileEndsCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    RasCodec codec;
    CapturedInfo info;
    const int loaded = LoadEveryCorpusFile(codec, "ras");
    EXPECT_GT(loaded, 8);
}

// The generated suite stores each picture plain and byte-encoded; the twins load alike, and the 13 x 7 colour
// picture matches its binary PPM.
TEST(RasCodec, CorpusTwinsAgree)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::filesystem::path corpus = CorporaRoot();
    const std::filesystem::path root = corpus / "ras" / "netpbm-generated";
    CapturedInfo info;
    for (const char* name : {"testorig", "q256", "oddgray", "gray", "odd13x7", "bw"}) {
        SCOPED_TRACE(name);
        Image plain((root / (std::string(name) + "_std.ras")).string().c_str());
        Image packed((root / (std::string(name) + "_rle.ras")).string().c_str());
        ASSERT_TRUE(plain.IsOk());
        ASSERT_TRUE(packed.IsOk());
        EXPECT_EQ(plain.Format(), packed.Format());
        EXPECT_EQ(PixelsOf(plain), PixelsOf(packed));
    }
    Image ras((root / "odd13x7_std.ras").string().c_str());
    Image ppm((corpus / "ppm" / "netpbm-generated" / "odd13x7_P6.ppm").string().c_str());
    ASSERT_TRUE(ppm.IsOk());
    ASSERT_TRUE(ras.IsOk());
    // Converted to format 24 so its pixel bytes can be compared with the PPM's.
    ras.ConvertFormat(24);
    EXPECT_EQ(PixelsOf(ras), PixelsOf(ppm));
}

} // namespace
