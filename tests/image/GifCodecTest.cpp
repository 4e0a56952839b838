/*
 * Tests GifCodec::Decode on files built with the support writer, where a GifDescription holds
 * screen size, tables and frames, GifLzw or GifPackCodes make the code stream, and WriteGif gives
 * the bytes. The helpers here make deterministic colour tables, index data and frames. Each test
 * checks the return value (1 for a load, 0 for a failure), the size, the indices and the 768-byte
 * palette. Failing decodes still leave the pixels they reached, and the tests check those too. The
 * corpus tests run only when the outside corpora folder is present.
 */
#include "image/codecs/GifCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorpusWalk.h"
#include "ImagePixels.h"
#include "image/Image.h"
#include "support/CorpusFiles.h"
#include "support/GifWriter.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Entry i is (seed + i, 3i, 255 - i), wrapping at 8 bits; with seed 40, entry 0 is (40, 0, 255).
std::vector<GifColour> Table(int entries, uint8_t seed)
{
    std::vector<GifColour> table;
    for (int i = 0; i < entries; ++i)
        table.push_back({static_cast<uint8_t>(seed + i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)});
    return table;
}

// Positions with i % 7 below 3 take index 1 % colours, giving repeats for LZW to build on. The
// rest take bits 16 and up of a linear congruential seed, reduced modulo colours.
Bytes Indices(int count, int colours, uint32_t seed = 1)
{
    Bytes pixels;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels.push_back(static_cast<uint8_t>(i % 7 < 3 ? 1 % colours : (seed >> 16) % colours));
    }
    return pixels;
}

// The default code size 8 fits 256 colours; smaller tables pass their own, such as 2 for four
// colours.
GifFrame Frame(int width, int height, const Bytes& pixels, int minimumCodeSize = 8)
{
    GifFrame f;
    f.width = static_cast<uint16_t>(width);
    f.height = static_cast<uint16_t>(height);
    f.minimumCodeSize = static_cast<uint8_t>(minimumCodeSize);
    f.lzw = GifLzw(pixels, minimumCodeSize);
    return f;
}

// Pads the table to 256 entries of three bytes with zeros, the form the decoded palette is
// compared in.
Bytes PaletteBytes(const std::vector<GifColour>& table)
{
    Bytes out(768, 0);
    for (size_t i = 0; i < table.size(); ++i) std::copy(table[i].begin(), table[i].end(), out.begin() + i * 3);
    return out;
}

// The same picture with each way of writing it: both signatures, code sizes from 2 to 8, a graphic control
// extension and a comment before the image, an interlace flag (rows stay in file order), bytes after the trailer.
TEST(GifCodec, LoadsOnePictureWrittenManyWays)
{
    const int width = 13;
    const int height = 7;
    struct Case {
        const char* name;
        int colours;
        int codeSize;
        void (*change)(GifDescription&);
    };
    const Case cases[] = {
        {"plain", 256, 8, [](GifDescription&) {}},
        {"GIF87a", 256, 8, [](GifDescription& d) { d.signature = "GIF87a"; }},
        {"four colours", 4, 2, [](GifDescription&) {}},
        {"sixteen colours", 16, 4, [](GifDescription&) {}},
        {"graphic control", 256, 8, [](GifDescription& d) { d.frames[0].graphicControl = true; }},
        {"comment", 256, 8, [](GifDescription& d) { d.comment = std::string(600, 'c'); }},
        {"interlaced", 256, 8, [](GifDescription& d) { d.frames[0].interlaced = true; }},
        {"trailing data", 256, 8, [](GifDescription& d) { d.trailing = {0x2C, 0, 0, 1, 2, 3}; }},
        {"no trailer", 256, 8, [](GifDescription& d) { d.trailer = false; }},
        {"unknown block byte", 256, 8, [](GifDescription& d) { d.frames[0].afterData = {0x00, 0x99}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes pixels = Indices(width * height, c.colours);
        GifDescription d;
        d.width = width;
        d.height = height;
        d.globalTable = Table(c.colours, 40);
        d.frames = {Frame(width, height, pixels, c.codeSize)};
        // Each case alters the shared base description after it is filled in, so one picture is
        // written every way.
        c.change(d);
        Image image;
        ASSERT_EQ(GifCodec::Decode(image, WriteGif(d)), 1);
        EXPECT_EQ(image.Width(), width);
        EXPECT_EQ(image.Height(), height);
        EXPECT_EQ(image.Format(), 8);
        EXPECT_EQ(PixelsOf(image), pixels);
        // The decoded palette is the global table followed by zeros.
        EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 768), PaletteBytes(d.globalTable));
    }
}

TEST(GifCodec, LocalTableAndLastFrame)
{
    const Bytes first = Indices(4 * 3, 4, 7);
    const Bytes last = Indices(5 * 2, 8, 9);
    GifDescription d;
    d.width = 10;
    d.height = 10;
    d.globalTable = Table(4, 10);
    // The second frame sits at (3, 4) with its own 8-entry table and code size 3. The image takes
    // that last frame's own size, 5 x 2, and its local table.
    d.frames = {Frame(4, 3, first, 2), Frame(5, 2, last, 3)};
    d.frames[1].left = 3;
    d.frames[1].top = 4;
    d.frames[1].localTable = Table(8, 100);
    Image image;
    ASSERT_EQ(GifCodec::Decode(image, WriteGif(d)), 1);
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(PixelsOf(image), last);
    EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 768), PaletteBytes(d.frames[1].localTable));

    // Without any table the palette is black.
    d.globalTable.clear();
    d.frames[1].localTable.clear();
    ASSERT_EQ(GifCodec::Decode(image, WriteGif(d)), 1);
    EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 768), Bytes(768, 0));
}

// A picture long enough to fill the 4096-entry table: with a clear code when it fills it loads; without one
// decoding stops there, and the load fails.
TEST(GifCodec, FullTableNeedsAClearCode)
{
    const int width = 100;
    const int height = 100;
    Bytes pixels;
    uint32_t seed = 5;
    // The top byte of each seed is close to random, so 10,000 pixels add codes fast enough to fill
    // the table.
    for (int i = 0; i < width * height; ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels.push_back(static_cast<uint8_t>(seed >> 24));
    }
    GifDescription d;
    d.width = width;
    d.height = height;
    d.globalTable = Table(256, 0);
    d.frames = {Frame(width, height, pixels)};
    Image image;
    ASSERT_EQ(GifCodec::Decode(image, WriteGif(d)), 1);
    EXPECT_EQ(PixelsOf(image), pixels);

    // The same pixels are packed again with GifLzw's third argument false; decoding now returns 0.
    d.frames[0].lzw = GifLzw(pixels, 8, false);
    EXPECT_EQ(GifCodec::Decode(image, WriteGif(d)), 0);
}

// Code streams written code by code (value, bit size) for a 2 x 2 picture of four colours: clear 4, end 5.
TEST(GifCodec, BadCodeStreamsStopDecoding)
{
    // Each pair is (code, bit width). Minimum code size 2 makes clear 4 and end 5, puts the first
    // free entry at 6, and starts codes at 3 bits.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> codes;
        int result;
        Bytes pixels;
    };
    // In "clears between", repeated clears reset the table without harm and decoding continues: 1,
    // 2, 1, 1. In "more codes than pixels", entries 6 and 7 push codes to 4 bits, and the 3 after
    // four pixels is dropped while the load still succeeds.
    const Case cases[] = {
        // 1, 2, then 6 = "1 2" (next free entry is 7 after adding 6), then end.
        {"defined codes", {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 3}}, 1, {1, 2, 1, 2}},
        // The code equal to the next free one repeats the previous string plus its first byte.
        {"next free code", {{4, 3}, {3, 3}, {6, 3}, {3, 3}, {5, 3}}, 1, {3, 3, 3, 3}},
        {"no clear first", {{1, 3}, {2, 3}, {6, 3}, {5, 3}}, 1, {1, 2, 1, 2}},
        // After 1, 2, 3 the table holds 6 and 7, codes grow to 4 bits, and 10 is past the next free entry 8.
        {"code beyond the next one", {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {10, 4}, {5, 4}}, 0, {1, 2, 3, 0}},
        {"undefined code after a clear", {{4, 3}, {6, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}}, 0, {0, 0, 0, 0}},
        {"end code early", {{4, 3}, {1, 3}, {5, 3}, {1, 3}}, 0, {1, 0, 0, 0}},
        {"data runs out", {{4, 3}, {1, 3}}, 0, {1, 0, 0, 0}},
        {"clears between", {{4, 3}, {1, 3}, {4, 3}, {4, 3}, {2, 3}, {1, 3}, {1, 3}, {5, 3}}, 1, {1, 2, 1, 1}},
        {"more codes than pixels", {{4, 3}, {1, 3}, {2, 3}, {1, 3}, {2, 4}, {3, 4}, {5, 4}}, 1, {1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifDescription d;
        d.width = 2;
        d.height = 2;
        d.globalTable = Table(4, 0);
        GifFrame f;
        f.width = 2;
        f.height = 2;
        f.minimumCodeSize = 2;
        f.lzw = GifPackCodes(c.codes);
        d.frames = {f};
        Image image;
        EXPECT_EQ(GifCodec::Decode(image, WriteGif(d)), c.result);
        // Pixels decoded before a failure stay, and unreached ones are 0. For example, code 6
        // right after a clear has no string and leaves all four pixels 0.
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
}

// After an image the walk goes on at the block terminator: bytes left in the data sub-blocks after the end
// code (here an image descriptor) are not taken for blocks.
TEST(GifCodec, DataAfterTheEndCodeIsSkipped)
{
    const Bytes pixels = Indices(9, 4);
    GifDescription d;
    d.width = 3;
    d.height = 3;
    d.globalTable = Table(4, 0);
    GifFrame f = Frame(3, 3, pixels, 2);
    // Read as blocks, these bytes would form a 1 x 1 image descriptor with code size 2 and one
    // data byte, so the width check of 3 shows they were skipped.
    f.lzw.insert(f.lzw.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0x01, 0x00, 0x00});
    d.frames = {f};
    Image image;
    ASSERT_EQ(GifCodec::Decode(image, WriteGif(d)), 1);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(PixelsOf(image), pixels);
}

TEST(GifCodec, RejectsWhatItCannotRead)
{
    // A valid 2 x 2 file; each case below changes one thing in a fresh copy.
    const auto base = [] {
        GifDescription d;
        d.width = 2;
        d.height = 2;
        d.globalTable = Table(4, 0);
        d.frames = {Frame(2, 2, {1, 2, 3, 0}, 2)};
        return d;
    };
    struct Case {
        const char* name;
        GifDescription description;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, auto change) {
        GifDescription d = base();
        change(d);
        cases.push_back({name, d});
    };
    add("signature", [](GifDescription& d) { d.signature = "GIF88a"; });
    add("no image", [](GifDescription& d) { d.frames.clear(); });
    add("zero width", [](GifDescription& d) { d.frames[0].width = 0; });
    add("zero height", [](GifDescription& d) { d.frames[0].height = 0; });
    add("code size 12", [](GifDescription& d) { d.frames[0].minimumCodeSize = 12; });
    add("code size 255", [](GifDescription& d) { d.frames[0].minimumCodeSize = 255; });
    add("beyond the pixel cap", [](GifDescription& d) { d.frames[0].width = 65535; d.frames[0].height = 65535; });
    // The extra frame holds three indices for four pixels; the good first frame does not rescue
    // the file.
    add("a good frame, then a bad one", [](GifDescription& d) { d.frames.push_back(Frame(2, 2, {1, 1, 1}, 2)); });
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(GifCodec::Decode(image, WriteGif(c.description)), 0);
    }
    const Bytes whole = WriteGif(base());
    // 5 bytes cut the signature, 12 the 7-byte screen descriptor that follows it, and 20 the
    // colour table. Removing the last six bytes drops the trailer and the end of the image data.
    for (size_t length : {size_t{5}, size_t{12}, size_t{20}, whole.size() - 6}) {
        SCOPED_TRACE(length);
        Image image;
        EXPECT_EQ(GifCodec::Decode(image, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))), 0);
    }
}

TEST(GifCodec, LoadsThroughImageAndRefusesToSave)
{
    GifDescription d;
    d.width = 2;
    d.height = 1;
    d.globalTable = Table(2, 0);
    d.frames = {Frame(2, 1, {1, 0}, 2)};
    TempFolder folder;
    // The upper-case extension still routes the file to the GIF codec through Image, while saving
    // to .gif returns 0.
    const std::string path = folder.WriteFile("pic.GIF", WriteGif(d)).string();
    Image image(path.c_str());
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 0}));
    EXPECT_EQ(image.Save((folder.Path() / "out.gif").string().c_str()), 0);
}

TEST(GifCodec, EveryCorpusFileEndsCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    GifCodec codec;
    const int loaded = LoadEveryCorpusFile(codec, "gif");
    EXPECT_GT(loaded, 100);
}

// Single-frame files of the pygif suite beside their expected pixels (red, green, blue, alpha); the table that
// fills without a clear code is the one place the suite expects a picture and the loader fails.
TEST(GifCodec, CorpusPicturesMatchTheSuite)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::filesystem::path root = CorporaRoot() / "gif" / "pygif-suite";
    const std::pair<const char*, const char*> cases[] = {
        {"depth1", "white-dot"},          {"depth8", "white-dot"},         {"255-codes", "random-image"},
        {"4095-codes-clear", "random-image"}, {"max-codes", "random-image"}, {"large-codes", "random-image"},
        {"many-clears", "checkerboard"},  {"double-clears", "checkerboard"}, {"local-color-table", "white-dot"},
        {"extra-data", "white-dot"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        Image image((root / (std::string(name) + ".gif")).string().c_str());
        ASSERT_TRUE(image.IsOk());
        const Bytes rgba = ReadFileBytes(root / (std::string(expected) + ".rgba"));
        // The reference holds four bytes per pixel, and the image holds one index byte per pixel.
        ASSERT_EQ(rgba.size(), image.PixelBytes() * 4);
        for (size_t i = 0; i < image.PixelBytes(); ++i) {
            // Each index is looked up in the palette and compared with red, green and blue; alpha
            // is not checked.
            const uint8_t* rgb = image.Palette() + image.Pixels()[i] * 3;
            ASSERT_EQ(Bytes(rgb, rgb + 3), Bytes(rgba.begin() + i * 4, rgba.begin() + i * 4 + 3)) << "pixel " << i;
        }
    }
    Image full((root / "4095-codes.gif").string().c_str());
    // This file fills the table with no clear code, and the load fails with kCouldNotRetrieve
    // instead of yielding a picture.
    EXPECT_EQ(full.Error(), Image::kCouldNotRetrieve);
}

} // namespace
