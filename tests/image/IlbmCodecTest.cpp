/*
 * Builds ILBM files in memory from chunk helpers, decodes them with IlbmCodec::Decode and compares
 * pixels and palette with values computed here. The cases cover one to eight planes plain and
 * ByteRun1-packed, odd chunk padding, mask planes, palette reduction to 4 bits, Extra Half-Brite,
 * HAM6, HAM8, 24-plane colour, truncated bodies and refused headers. The last tests load through
 * Image by file extension and, when the corpora are present, read the ilbm corpus files.
 */
#include "image/codecs/IlbmCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorpusWalk.h"
#include "ImagePixels.h"
#include "image/Image.h"
#include "support/CorpusFiles.h"
#include "support/IlbmWriter.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Body(const std::vector<uint32_t>& values, int width, int height, int planes, bool compressed, bool mask = false)
{
    // The values go through IlbmPlaneRows, with an extra mask plane when mask is set, and are
    // ByteRun1-packed only when compressed; the header's compression byte must agree with the flag
    // passed here.
    const Bytes rows = IlbmPlaneRows(values, width, height, planes, mask);
    return compressed ? ByteRun1(rows) : rows;
}

std::vector<uint32_t> Values(int count, uint32_t limit)
{
    std::vector<uint32_t> values;
    // The first 20 pixels hold 3 so ByteRun1 has runs to pack, later ones i * 7 + i / 5, all cut
    // by limit: with one plane 3 % 2 gives 1, and pixel 25 with 32 colours gives 180 % 32 = 20.
    for (int i = 0; i < count; ++i) values.push_back(static_cast<uint32_t>(i < 20 ? 3 : i * 7 + i / 5) % limit);
    return values;
}

uint8_t Reduced(uint8_t c)
{
    // Keeps the top 4 bits and repeats them in the low 4, so 0xA0 becomes 10 x 17 = 0xAA, the
    // value the decoded palette should hold.
    return static_cast<uint8_t>((c >> 4) * 17);
}

Bytes ColourMap(int entries)
{
    Bytes rgb;
    for (int i = 0; i < entries; ++i)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i * 8 + 3), static_cast<uint8_t>(255 - i * 8), static_cast<uint8_t>(i * 5)});
    return rgb;
}

// Palettised pictures of every plane count, plain and ByteRun1 (whose runs cross row ends), with odd widths:
// the pixel is the sum of its plane bits, and the palette is cut to 4 bits per component.
TEST(IlbmCodec, PalettisedPlanesPlainAndCompressed)
{
    for (int planes = 1; planes <= 8; ++planes) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << planes << " planes" << (compressed ? ", ByteRun1" : ""));
            const int width = 19;
            const int height = 3;
            const std::vector<uint32_t> values = Values(width * height, 1u << planes);
            // One map entry per colour the planes can express, 2 for one plane up to 256 for
            // eight, so the whole palette is compared.
            const int entries = std::min(1 << planes, 256);
            const Bytes file = WriteIff(
                "ILBM", {IlbmBitmapHeader(width, height, static_cast<uint8_t>(planes), 0, compressed ? 1 : 0),
                         IlbmColourMap(ColourMap(entries)), {"BODY", Body(values, width, height, planes, compressed)}});
            Image image;
            ASSERT_EQ(IlbmCodec::Decode(image, file), 1);
            EXPECT_EQ(image.Width(), width);
            EXPECT_EQ(image.Height(), height);
            EXPECT_EQ(image.Format(), 8);
            EXPECT_EQ(PixelsOf(image), Bytes(values.begin(), values.end()));
            const Bytes map = ColourMap(entries);
            for (int i = 0; i < entries * 3; ++i) ASSERT_EQ(image.Palette()[i], Reduced(map[i])) << i;
        }
    }
}

// Odd chunk lengths are followed by a pad byte; unknown chunks are passed over; a mask plane after the image
// planes of each row is skipped.
TEST(IlbmCodec, OddChunksAndMaskPlanes)
{
    const std::vector<uint32_t> values = Values(5 * 2, 4);
    // ANNO carries 3 bytes and DPI 1, both odd, so a pad byte follows each; the header's fourth
    // argument 1 goes with the mask plane that Body adds.
    const Bytes file = WriteIff("ILBM", {{"ANNO", {'o', 'd', 'd'}},
                                         IlbmBitmapHeader(5, 2, 2, 1),
                                         {"DPI ", {1}},
                                         IlbmColourMap({16, 32, 48, 64, 80, 96, 112, 128, 144}),
                                         {"BODY", Body(values, 5, 2, 2, false, true)}});
    Image image;
    ASSERT_EQ(IlbmCodec::Decode(image, file), 1);
    EXPECT_EQ(PixelsOf(image), Bytes(values.begin(), values.end()));
    // Three map entries for a 2-plane picture: 16 to 144 reduce to 17 to 153, and the fourth
    // entry, absent from the file, stays zero.
    EXPECT_EQ(Bytes(image.Palette(), image.Palette() + 12), (Bytes{17, 34, 51, 68, 85, 102, 119, 136, 153, 0, 0, 0}));
}

// Five planes and a 32-entry map: format 8 with every component a multiple of 17.
TEST(IlbmCodec, FivePlanesReduceThePalette)
{
    const std::vector<uint32_t> values = Values(8 * 2, 32);
    const Bytes file = WriteIff("ILBM", {IlbmBitmapHeader(8, 2, 5, 0, 1), IlbmColourMap(ColourMap(32)),
                                         {"BODY", Body(values, 8, 2, 5, true)}});
    Image image;
    ASSERT_EQ(IlbmCodec::Decode(image, file), 1);
    EXPECT_EQ(image.Format(), 8);
    for (int i = 0; i < 96; ++i) EXPECT_EQ(image.Palette()[i] % 17, 0) << i;
}

TEST(IlbmCodec, ExtraHalfBriteHalvesTheSecondThirtyTwo)
{
    const std::vector<uint32_t> values = Values(6 * 2, 64);
    // Viewport mode 0x80 with six planes: values 32 to 63 point past the 32-entry map and must
    // show the first 32 entries at half brightness.
    const Bytes file = WriteIff("ILBM", {IlbmBitmapHeader(6, 2, 6), IlbmColourMap(ColourMap(32)), IlbmViewportMode(0x80),
                                         {"BODY", Body(values, 6, 2, 6, false)}});
    Image image;
    ASSERT_EQ(IlbmCodec::Decode(image, file), 1);
    EXPECT_EQ(image.Format(), 8);
    EXPECT_EQ(PixelsOf(image), Bytes(values.begin(), values.end()));
    const Bytes map = ColourMap(32);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(image.Palette()[i], Reduced(map[i])) << i;
        // Halving follows the 4-bit reduction: a component of 0xFF reduces to 255 and then becomes
        // 255 / 2 = 127.
        EXPECT_EQ(image.Palette()[96 + i], Reduced(map[i]) / 2) << i;
    }
    EXPECT_EQ(Bytes(image.Palette() + 192, image.Palette() + 768), Bytes(576, 0));
}

// Hold-and-modify, six planes: 0x1n sets blue, 0x2n red, 0x3n green to n x 17, 0x0n takes entry n; every row
// starts from entry 0.
TEST(IlbmCodec, Ham6ModifiesOneComponentAtATime)
{
    Bytes map(48, 0);
    map[0] = 0x12;
    map[1] = 0x34;
    map[2] = 0x56;
    map[15] = 0xA0;
    map[16] = 0xB0;
    map[17] = 0xC0;
    // Row one: 0x13 sets blue to 51, 0x2F red to 255, 0x31 green to 17, 0x05 takes entry 5 and
    // 0x10 sets blue to 0. Row two: 0x22 sets red to 34 on entry 0, then entry 0 four times.
    const std::vector<uint32_t> values = {0x13, 0x2F, 0x31, 0x05, 0x10, 0x22, 0x00, 0x00, 0x00, 0x00};
    const Bytes file = WriteIff("ILBM", {IlbmBitmapHeader(5, 2, 6, 0, 1), IlbmColourMap(map), IlbmViewportMode(0x800),
                                         {"BODY", Body(values, 5, 2, 6, true)}});
    Image image;
    ASSERT_EQ(IlbmCodec::Decode(image, file), 1);
    EXPECT_EQ(image.Format(), 24);
    EXPECT_FALSE(image.HasPalette());
    // Blue, green, red; entry 0 reads (0x11, 0x33, 0x55) and entry 5 (0xAA, 0xBB, 0xCC) at 4 bits.
    const Bytes expected = {51, 0x33, 0x11, 51, 0x33, 255, 51, 17, 255, 0xCC, 0xBB, 0xAA, 0, 0xBB, 0xAA,
                            0x55, 0x33, 34, 0x55, 0x33, 0x11, 0x55, 0x33, 0x11, 0x55, 0x33, 0x11, 0x55, 0x33, 0x11};
    EXPECT_EQ(PixelsOf(image), expected);
}

// HAM8: the top two bits choose; a component takes the six value bits above its own lowest two bits.
TEST(IlbmCodec, Ham8KeepsTheLowBits)
{
    // A 64-entry map of 192 bytes: entry 0 starts the row, and entry 7 lies at bytes 21 to 23.
    Bytes map(192, 0);
    map[0] = 0x12;
    map[1] = 0x34;
    map[2] = 0x56;
    map[21] = 1;
    map[22] = 2;
    map[23] = 3;
    // Top bits 01, 10 and 11 modify blue, red and green with 0x3F, 0x01 and 0x20; 0x07 has top
    // bits 00 and takes entry 7.
    const std::vector<uint32_t> values = {0x7F, 0x81, 0xE0, 0x07};
    const Bytes file = WriteIff("ILBM", {IlbmBitmapHeader(4, 1, 8), IlbmColourMap(map), IlbmViewportMode(0x800),
                                         {"BODY", Body(values, 4, 1, 8, false)}});
    Image image;
    ASSERT_EQ(IlbmCodec::Decode(image, file), 1);
    EXPECT_EQ(image.Format(), 24);
    // Blue (0x3F << 2) | 2 = 0xFE; red (1 << 2) | 2 = 6; green (0x20 << 2) | 0 = 0x80; then entry 7 unreduced.
    EXPECT_EQ(PixelsOf(image), (Bytes{0xFE, 0x34, 0x12, 0xFE, 0x34, 6, 0xFE, 0x80, 6, 3, 2, 1}));
}

TEST(IlbmCodec, TwentyFourPlanesAreRedGreenBlue)
{
    // Each value's low byte comes out as the third byte of its pixel and its high byte as the
    // first, so 0x123456 gives 0x12, 0x34, 0x56.
    const std::vector<uint32_t> values = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0x010203};
    for (bool compressed : {false, true}) {
        const Bytes file =
            WriteIff("ILBM", {IlbmBitmapHeader(5, 1, 24, 0, compressed ? 1 : 0), {"BODY", Body(values, 5, 1, 24, compressed)}});
        Image image;
        ASSERT_EQ(IlbmCodec::Decode(image, file), 1);
        EXPECT_EQ(image.Format(), 24);
        EXPECT_EQ(PixelsOf(image), (Bytes{0, 0, 255, 0, 255, 0, 255, 0, 0, 0x12, 0x34, 0x56, 1, 2, 3}));
    }
}

// A body shorter than the picture leaves zeros, plain or compressed; a run past the picture stops there.
TEST(IlbmCodec, ShortBodiesLeaveZeros)
{
    const std::vector<uint32_t> values(16 * 2, 1);
    Bytes plain = Body(values, 16, 2, 1, false);
    // With one plane a 16-pixel row is 2 bytes, so 3 bytes hold row 0 and the first 8 pixels of
    // row 1: 24 ones, then zeros.
    plain.resize(3);
    Image image;
    ASSERT_EQ(IlbmCodec::Decode(image, WriteIff("ILBM", {IlbmBitmapHeader(16, 2, 1), {"BODY", plain}})), 1);
    Bytes expected(32, 0);
    std::fill_n(expected.begin(), 24, 1);
    EXPECT_EQ(PixelsOf(image), expected);

    const Bytes runs = {0x81, 0xFF, 0x81, 0xFF, 0x81, 0xFF};  // 128 bytes of 0xFF three times
    // The picture needs 2 rows of 2 bytes, so the first 128-byte run already fills it and the two
    // runs after it go unread.
    ASSERT_EQ(IlbmCodec::Decode(image, WriteIff("ILBM", {IlbmBitmapHeader(16, 2, 1, 0, 1), {"BODY", runs}})), 1);
    EXPECT_EQ(PixelsOf(image), Bytes(32, 1));

    // A chunk length beyond the file keeps what the file holds.
    Bytes cut = WriteIff("ILBM", {IlbmBitmapHeader(16, 2, 1), {"BODY", Body(values, 16, 2, 1, false)}});
    // BODY is the last chunk and of even length, with no pad, so cutting 2 bytes drops row 1's
    // bytes and pixels 16 to 31 stay zero.
    cut.resize(cut.size() - 2);
    ASSERT_EQ(IlbmCodec::Decode(image, cut), 1);
    std::fill(expected.begin(), expected.end(), 1);
    std::fill(expected.begin() + 16, expected.end(), 0);
    EXPECT_EQ(PixelsOf(image), expected);
}

TEST(IlbmCodec, RejectsWhatItCannotRead)
{
    const IffChunk body = {"BODY", Bytes(8, 0)};
    struct Case {
        const char* name;
        Bytes file;
    };
    IffChunk shortHeader = IlbmBitmapHeader(2, 2, 1);
    shortHeader.data.resize(11);
    // Plane counts 1 to 8 and 24 decode in the tests above; 0, 9, 23 and 32 must fail, as must a
    // PBM form, a LIST container and a file that ends inside its form type.
    const Case cases[] = {
        {"no BMHD", WriteIff("ILBM", {body})},
        {"BMHD after BODY", WriteIff("ILBM", {body, IlbmBitmapHeader(2, 2, 1)})},
        {"no BODY", WriteIff("ILBM", {IlbmBitmapHeader(2, 2, 1)})},
        {"short BMHD", WriteIff("ILBM", {shortHeader, body})},
        {"PBM form", WriteIff("PBM ", {IlbmBitmapHeader(2, 2, 8), body})},
        {"0 planes", WriteIff("ILBM", {IlbmBitmapHeader(2, 2, 0), body})},
        {"9 planes", WriteIff("ILBM", {IlbmBitmapHeader(2, 2, 9), body})},
        {"23 planes", WriteIff("ILBM", {IlbmBitmapHeader(2, 2, 23), body})},
        {"32 planes", WriteIff("ILBM", {IlbmBitmapHeader(2, 2, 32), body})},
        {"beyond the pixel cap", WriteIff("ILBM", {IlbmBitmapHeader(65535, 65535, 1), body})},
        {"not FORM", Bytes{'L', 'I', 'S', 'T', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}},
        {"eleven bytes", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(IlbmCodec::Decode(image, c.file), 0);
    }
}

TEST(IlbmCodec, LoadsThroughImageByEveryExtension)
{
    const std::vector<uint32_t> values = {1, 0, 1};
    const Bytes file = WriteIff("ILBM", {IlbmBitmapHeader(3, 1, 1), {"BODY", Body(values, 3, 1, 1, false)}});
    TempFolder folder;
    // Image picks the codec by extension regardless of case, as a.LBM shows, so every name in the
    // ILBM list must reach IlbmCodec.
    for (const char* name : {"a.iff", "a.LBM", "a.ham", "a.ham8", "a.ilbm", "a.ehb"}) {
        SCOPED_TRACE(name);
        Image image(folder.WriteFile(name, file).string().c_str());
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(PixelsOf(image), (Bytes{1, 0, 1}));
    }
}

TEST(IlbmCodec, EveryCorpusFileEndsCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    IlbmCodec codec;
    const int loaded = LoadEveryCorpusFile(codec, "ilbm");
    EXPECT_GT(loaded, 10);
}

// One generated picture stored plain and ByteRun1 loads alike.
TEST(IlbmCodec, CorpusPlainAndCompressedTwinsAgree)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::filesystem::path root = CorporaRoot() / "ilbm" / "zigimg";
    Image plain((root / "sample-ilbm-8bit-uncompressed.iff").string().c_str());
    Image packed((root / "sample-ilbm-8bit-compressed.iff").string().c_str());
    ASSERT_TRUE(plain.IsOk());
    ASSERT_TRUE(packed.IsOk());
    EXPECT_EQ(plain.Format(), 8);
    // Both files come from one picture, so their pixels and all 768 palette bytes must agree.
    EXPECT_EQ(PixelsOf(plain), PixelsOf(packed));
    EXPECT_EQ(Bytes(plain.Palette(), plain.Palette() + 768), Bytes(packed.Palette(), packed.Palette() + 768));
}

} // namespace
