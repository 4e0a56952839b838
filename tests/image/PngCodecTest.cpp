#include "image/codecs/PngCodec.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Image.h"
#include "image/archive/ArchiveState.h"
#include "ImagePixels.h"
#include "support/CorpusFiles.h"
#include "support/PngWriter.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

namespace {

// Screen gamma 1.0 against a file gamma of 1.0 leaves every sample as stored.
PngOptions NeutralGamma()
{
    PngOptions options;
    options.screenGamma = 1.0f;
    return options;
}

// The last decode's pixels as a vector, to compare whole.
std::vector<std::uint8_t> DecodedPixels()
{
    return std::vector<std::uint8_t>(PngGetPixels().begin(), PngGetPixels().end());
}

std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& file, PngOptions options)
{
    if (PngDecodeMemory("test.png", &options, file.data(), file.size()) == 0)
        return {};
    return DecodedPixels();
}

struct LayoutCase {
    const char* name;
    PngPicture picture;  // 3 x 1 pixels; written with gAMA 1.0
    int format;
    std::vector<std::uint8_t> expected;
};

// Each case worked by hand: grey stays one byte (depths below 8 scaled to 0-255, 16 bits keep the high byte),
// every other colour type gives blue, green, red, alpha with 0xFF where the file has no alpha.
std::vector<LayoutCase> LayoutCases()
{
    auto picture = [](int colourType, int bitDepth, std::vector<int> samples) {
        PngPicture p;
        p.width = 3;
        p.height = 1;
        p.colourType = colourType;
        p.bitDepth = bitDepth;
        p.samples = std::move(samples);
        p.gamma = 1.0;
        return p;
    };
    std::vector<LayoutCase> cases;
    cases.push_back({"grey 8", picture(0, 8, {0, 128, 255}), 9, {0, 128, 255}});
    cases.push_back({"grey 1", picture(0, 1, {1, 0, 1}), 9, {255, 0, 255}});
    // 4-bit samples scale by 17: 15 -> 255, 8 -> 136.
    cases.push_back({"grey 4", picture(0, 4, {15, 8, 0}), 9, {255, 136, 0}});
    cases.push_back({"grey 16", picture(0, 16, {0x1234, 0xABCD, 0xFFFF}), 9, {0x12, 0xAB, 0xFF}});
    cases.push_back({"grey 8 with tRNS", picture(0, 8, {0, 128, 255}), 9, {0, 128, 255}});
    cases.back().picture.transparency = {128};
    cases.push_back({"rgb 8", picture(2, 8, {10, 20, 30, 40, 50, 60, 70, 80, 90}), 32,
                     {30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255}});
    cases.push_back({"rgb 8 with tRNS", picture(2, 8, {10, 20, 30, 40, 50, 60, 10, 20, 30}), 32,
                     {30, 20, 10, 0, 60, 50, 40, 255, 30, 20, 10, 0}});
    cases.back().picture.transparency = {10, 20, 30};
    cases.push_back({"rgb 16", picture(2, 16, {0x1122, 0x3344, 0x5566, 0, 0, 0, 0xFFFF, 0x8000, 0x7FFF}), 32,
                     {0x55, 0x33, 0x11, 255, 0, 0, 0, 255, 0x7F, 0x80, 0xFF, 255}});
    cases.push_back({"palette 8", picture(3, 8, {1, 0, 1}), 32, {6, 5, 4, 255, 3, 2, 1, 255, 6, 5, 4, 255}});
    cases.back().picture.palette = {{1, 2, 3}, {4, 5, 6}};
    cases.push_back({"palette 2 with tRNS", picture(3, 2, {0, 1, 2}), 32,
                     {3, 2, 1, 0x80, 6, 5, 4, 255, 9, 8, 7, 255}});
    cases.back().picture.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    cases.back().picture.transparency = {0x80};
    cases.push_back({"grey alpha 8", picture(4, 8, {100, 50, 0, 255, 255, 0}), 32,
                     {100, 100, 100, 50, 0, 0, 0, 255, 255, 255, 255, 0}});
    cases.push_back({"rgba 8", picture(6, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 32,
                     {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}});
    cases.push_back({"rgba 16", picture(6, 16, {0x0100, 0x0200, 0x0300, 0x0400, 0, 0, 0, 0, 0xFF00, 0xFE00,
                                                0xFD00, 0xFC00}),
                     32, {3, 2, 1, 4, 0, 0, 0, 0, 0xFD, 0xFE, 0xFF, 0xFC}});
    return cases;
}

TEST(PngCodecTest, ColourTypeDepthTransparencyAndInterlaceGiveFormatAndBytes)
{
    for (LayoutCase& c : LayoutCases()) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (interlaced ? " interlaced" : ""));
            c.picture.interlaced = interlaced;
            const auto file = WritePng(c.picture);
            PngOptions options = NeutralGamma();
            ASSERT_EQ(PngDecodeMemory("x.png", &options, file.data(), file.size()), 1);
            EXPECT_EQ(PngGetFormat(), c.format);
            EXPECT_EQ(PngGetBytesPerPixel(), c.format == 9 ? 1 : 4);
            EXPECT_EQ(PngGetWidth(), 3);
            EXPECT_EQ(PngGetHeight(), 1);
            EXPECT_EQ(DecodedPixels(), c.expected);
            EXPECT_EQ(PngGetWarnings(), 0u);
        }
    }
}

TEST(PngCodecTest, InterlacedRowsLandInPlace)
{
    PngPicture p;
    p.width = 11;
    p.height = 9;
    p.colourType = 0;
    p.gamma = 1.0;
    for (int i = 0; i < p.width * p.height; ++i)
        p.samples.push_back((i * 7) & 0xFF);
    std::vector<std::uint8_t> expected(p.samples.begin(), p.samples.end());
    p.interlaced = true;
    EXPECT_EQ(Decode(WritePng(p), NeutralGamma()), expected);
}

// out = round(255 x (in / 255) ^ (1 / (file gamma x screen gamma))), libpng's 8-bit table.
TEST(PngCodecTest, GammaComesFromTheGamaChunkElse045)
{
    auto grey = [](std::optional<double> gamma, bool srgb) {
        PngPicture p;
        p.width = 3;
        p.colourType = 0;
        p.samples = {0, 128, 255};
        p.gamma = gamma;
        p.srgb = srgb;
        return WritePng(p);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        float screenGamma;
        std::uint8_t middle;
    };
    const Case cases[] = {
        // Exponent 1 / (0.5 x 1.0) = 2: 255 x (128/255)^2 = 64.25.
        {"gAMA 0.5, screen 1.0", grey(0.5, false), 1.0f, 64},
        // Exponent 1 / (0.45 x 1.7) = 1.30719: 255 x 0.501961^1.30719 = 103.58.
        {"no gAMA, default screen", grey(std::nullopt, false), 0.0f, 104},
        // libpng would take 0.45455 from the sRGB chunk (giving 104.52 -> 105); the file gamma stays 0.45.
        {"sRGB only, default screen", grey(std::nullopt, true), 0.0f, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngOptions options;
        options.screenGamma = c.screenGamma;
        const auto pixels = Decode(c.file, options);
        ASSERT_EQ(pixels.size(), 3u);
        EXPECT_EQ(pixels[0], 0);
        EXPECT_EQ(pixels[1], c.middle);
        EXPECT_EQ(pixels[2], 255);
    }
}

// The background is given in 0..1 and blended at the output's 8-bit depth: 0.5 x 255 = 127.5 and 0.25 x 255 =
// 63.75, truncated to 127 and 63 (0.2, 0.4 and 0.9 give 51, 102 and 229). A transparent pixel shows the
// background, an opaque one itself, and the filler makes 4 bytes; palette entries with tRNS alpha 0 are blended
// the same way. 16-bit files come out at 8 bits, with the same background: their samples here are the 8-bit
// ones x 257, so the opaque pixel keeps its 8-bit bytes.
TEST(PngCodecTest, BackgroundReplacesTransparency)
{
    PngPicture rgba;
    rgba.width = 2;
    rgba.colourType = 6;
    rgba.samples = {10, 20, 30, 0, 10, 20, 30, 255};
    rgba.gamma = 1.0;
    PngPicture palette;
    palette.width = 2;
    palette.colourType = 3;
    palette.samples = {0, 1};
    palette.palette = {{90, 90, 90}, {30, 20, 10}};
    palette.transparency = {0};
    palette.gamma = 1.0;
    PngPicture rgba16 = rgba;
    rgba16.bitDepth = 16;
    rgba16.samples = {10 * 257, 20 * 257, 30 * 257, 0, 10 * 257, 20 * 257, 30 * 257, 65535};
    PngPicture greyAlpha16 = rgba16;
    greyAlpha16.colourType = 4;
    greyAlpha16.samples = {40 * 257, 0, 40 * 257, 65535};
    PngPicture rgb16 = rgba16;
    rgb16.colourType = 2;
    rgb16.samples = {1000, 2000, 3000, 10 * 257, 20 * 257, 30 * 257};
    rgb16.transparency = {1000, 2000, 3000};
    struct Case {
        const char* name;
        PngPicture picture;
        float red;
        float green;
        float blue;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"rgba, full red", rgba, 1.0f, 0.0f, 0.0f, {0, 0, 255, 255, 30, 20, 10, 255}},
        {"rgba, half red and a quarter green", rgba, 0.5f, 0.25f, 0.0f, {0, 63, 127, 255, 30, 20, 10, 255}},
        {"palette, half red and a quarter green", palette, 0.5f, 0.25f, 0.0f, {0, 63, 127, 255, 10, 20, 30, 255}},
        {"16-bit rgba, half red and a quarter green", rgba16, 0.5f, 0.25f, 0.0f, {0, 63, 127, 255, 30, 20, 10, 255}},
        {"16-bit rgba, 0.2 0.4 0.9", rgba16, 0.2f, 0.4f, 0.9f, {229, 102, 51, 255, 30, 20, 10, 255}},
        {"16-bit grey and alpha, 0.2 0.4 0.9", greyAlpha16, 0.2f, 0.4f, 0.9f, {229, 102, 51, 255, 40, 40, 40, 255}},
        {"16-bit rgb with tRNS, 0.2 0.4 0.9", rgb16, 0.2f, 0.4f, 0.9f, {229, 102, 51, 255, 30, 20, 10, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngOptions options = NeutralGamma();
        options.backgroundRed = c.red;
        options.backgroundGreen = c.green;
        options.backgroundBlue = c.blue;
        EXPECT_EQ(Decode(WritePng(c.picture), options), c.expected);
    }
}

// A gAMA chunk whose CRC does not match is an ancillary chunk error: libpng warns once and drops the chunk, so
// the file gamma falls back to 0.45 (middle grey 128 -> 104 at the default screen gamma, as worked above).
TEST(PngCodecTest, WarningsAreCounted)
{
    PngPicture p;
    p.width = 3;
    p.colourType = 0;
    p.samples = {0, 128, 255};
    p.gamma = 0.5;
    auto file = WritePng(p);
    // Signature 8 bytes, IHDR 25 bytes; the gAMA chunk follows: length, type, 4 data bytes, CRC at offset 45.
    ASSERT_EQ(std::string(file.begin() + 37, file.begin() + 41), "gAMA");
    file[45] ^= 0x01;
    PngOptions options;
    ASSERT_EQ(PngDecodeMemory("x.png", &options, file.data(), file.size()), 1);
    EXPECT_EQ(PngGetWarnings(), 1u);
    EXPECT_EQ(DecodedPixels(), (std::vector<std::uint8_t>{0, 104, 255}));
}

// A PNG of an IHDR and one IDAT chunk of idatBytes zero bytes (no IEND): enough for libpng to read the header.
std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                                        std::uint8_t colourType, std::uint32_t idatBytes)
{
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto putU32 = [&file](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    // CRC-32 over the chunk's type and data.
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        putU32(static_cast<std::uint32_t>(data.size()));
        const std::size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = start; i < file.size(); ++i) {
            crc ^= file[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        putU32(crc ^ 0xFFFFFFFFu);
    };
    std::vector<std::uint8_t> header;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", std::vector<std::uint8_t>(idatBytes, 0));
    return file;
}

// The file with a tEXt chunk header claiming `length` data bytes put right after IHDR, and nothing after it.
std::vector<std::uint8_t> TextChunkClaiming(const std::vector<std::uint8_t>& file, std::uint32_t length)
{
    std::vector<std::uint8_t> cut(file.begin(), file.begin() + 33);
    for (int shift = 24; shift >= 0; shift -= 8)
        cut.push_back(static_cast<std::uint8_t>(length >> shift));
    cut.insert(cut.end(), {'t', 'E', 'X', 't', 'k', 0, 'v'});
    return cut;
}

TEST(PngCodecTest, RefusedInputs)
{
    PngPicture p;
    p.width = 2;
    p.samples = {1, 2, 3, 4, 5, 6};
    const auto good = WritePng(p);
    auto truncated = good;
    truncated.resize(good.size() - 20);
    auto badSignature = good;
    badSignature[1] = 'Q';
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::uint32_t recordSize;
    };
    const Case cases[] = {
        {"truncated", truncated, 24},
        {"bad signature", badSignature, 24},
        {"record of size 20", good, 20},
        {"empty", {}, 24},
        // 65536 x 65536 RGB samples need at least 12 GiB / 1032 bytes of image data; 64 bytes cannot hold them.
        {"image data too short for the header", HeaderOnlyPng(65536, 65536, 8, 2, 64), 24},
        // 8193 x 8193 = 67125249 pixels, just beyond the cap of 2^26 = 67108864; at 1 bit per sample that is
        // 8390656 sample bytes, needing at least 8390656 / 1032 = 8130.5 bytes of image data; 9000 are there, so
        // only the cap refuses.
        {"beyond the pixel cap", HeaderOnlyPng(8193, 8193, 1, 0, 9000), 24},
        // A text chunk that claims 1 GiB in a file of a few dozen bytes is refused before libpng reads it (and
        // allocates its declared length).
        {"chunk longer than the file", TextChunkClaiming(good, 0x40000000u), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngOptions options;
        options.size = c.recordSize;
        EXPECT_EQ(PngDecodeMemory("x.png", &options, c.file.data(), c.file.size()), 0);
        EXPECT_TRUE(PngGetPixels().empty());
    }
}

// Each test runs in a fresh working folder, since image paths are relative like the tool chain's.
class PngCodecLoadTest : public ::testing::Test {
protected:
    void SetUp() override { ResetArchiveState(); }
    void Write(const char* name, const std::vector<std::uint8_t>& bytes) const { folder_.WriteFile(name, bytes); }

    TempFolder folder_;
    ScopedWorkingFolder inFolder_{folder_.Path()};
};

TEST_F(PngCodecLoadTest, ImageLoadFillsTheImage)
{
    PngPicture p;
    p.width = 2;
    p.height = 2;
    p.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    p.gamma = 1.0;
    Write("pic.png", WritePng(p));
    PngOptions options = NeutralGamma();
    Image image("PIC.PNG", &options);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.Valid(), 1);
    EXPECT_EQ(image.Format(), 32);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.RowBytes(), 8);
    EXPECT_FALSE(image.HasPalette());
    const std::vector<std::uint8_t> expected = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255};
    EXPECT_EQ(PixelsOf(image), expected);
}

// The warning count reaches the caller's record, on success and on failure alike.
TEST_F(PngCodecLoadTest, LoadCopiesTheWarningCount)
{
    PngPicture p;
    p.colourType = 0;
    p.samples = {7};
    p.gamma = 1.0;
    auto file = WritePng(p);
    file[45] ^= 0x01;  // the gAMA chunk's CRC, as in WarningsAreCounted
    Write("warned.png", file);
    file.resize(file.size() - 12);  // without IEND the decode fails after the warning
    Write("cut.png", file);

    PngOptions options;
    options.warnings = 99;
    Image image("warned.png", &options);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(options.warnings, 1u);

    options.warnings = 99;
    Image cut("cut.png", &options);
    EXPECT_EQ(cut.Valid(), 0);
    EXPECT_EQ(options.warnings, 1u);
}

TEST_F(PngCodecLoadTest, WrongRecordSizeIsRefusedBeforeTheFileIsRead)
{
    PngPicture p;
    p.samples = {1, 2, 3};
    Write("pic.png", WritePng(p));
    PngOptions options;
    options.size = 20;
    Image image("pic.png", &options);
    EXPECT_EQ(image.Valid(), 0);
    EXPECT_EQ(image.Error(), Image::kCouldNotRetrieve);

    PngCodec codec;
    Image target;
    EXPECT_EQ(codec.Save(target, "out.png", nullptr), 0);
}

// Every file of the outside PNG suite ends in success or a clean failure under the sanitizers.
TEST(PngCodecCorpusTest, OutsideFilesDecodeOrFailCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::vector<std::filesystem::path> files = CorpusFiles(CorporaRoot() / "png");
    int decoded = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
        PngOptions options;
        if (PngDecodeMemory("corpus.png", &options, bytes.data(), bytes.size()) == 1) {
            ++decoded;
            EXPECT_GT(PngGetWidth(), 0);
            EXPECT_GT(PngGetHeight(), 0);
            EXPECT_EQ(PngGetPixels().size(),
                      static_cast<std::size_t>(PngGetWidth()) * PngGetHeight() * PngGetBytesPerPixel());
        }
    }
    // The folder holds valid pictures as well as damaged ones: a walk that decodes none has read nothing.
    EXPECT_GT(decoded, 0) << "no picture of " << files.size() << " files decoded";
}

} // namespace
