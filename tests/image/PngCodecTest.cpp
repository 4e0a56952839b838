#include "image/codecs/PngCodec.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "image/Image.h"
#include "image/archive/ArchiveState.h"
#include "support/PngWriter.h"

namespace {

// Screen gamma 1.0 against a file gamma of 1.0 leaves every sample as stored.
PngOptions NeutralGamma()
{
    PngOptions options;
    options.screenGamma = 1.0f;
    return options;
}

std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& file, PngOptions options)
{
    if (PngDecodeMemory("test.png", &options, file.data(), file.size()) == 0)
        return {};
    return PngGetPixels();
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
            EXPECT_EQ(PngGetPixels(), c.expected);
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

TEST(PngCodecTest, BackgroundReplacesTransparency)
{
    PngPicture p;
    p.width = 2;
    p.colourType = 6;
    p.samples = {10, 20, 30, 0, 10, 20, 30, 255};
    p.gamma = 1.0;
    PngOptions options = NeutralGamma();
    options.backgroundRed = 1.0f;
    // The transparent pixel shows the background (red 255), the opaque one itself; the filler makes 4 bytes.
    EXPECT_EQ(Decode(WritePng(p), options), (std::vector<std::uint8_t>{0, 0, 255, 255, 30, 20, 10, 255}));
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
    // An IHDR of 65536 x 65536 is beyond the pixel cap; nothing is allocated for it.
    PngPicture huge;
    huge.width = 1;
    huge.samples = {0, 0, 0};
    auto hugeFile = WritePng(huge);
    // IHDR width and height sit at offsets 16 and 20 (big-endian); the CRC no longer matches, which libpng
    // reports for IHDR as an error as well, so patch it too: CRC over type and data, offsets 12 to 29.
    hugeFile[16] = 0; hugeFile[17] = 1; hugeFile[18] = 0; hugeFile[19] = 0;
    hugeFile[20] = 0; hugeFile[21] = 1; hugeFile[22] = 0; hugeFile[23] = 0;
    {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (int i = 12; i < 29; ++i) {
            crc ^= hugeFile[static_cast<std::size_t>(i)];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i)
            hugeFile[static_cast<std::size_t>(29 + i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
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
        {"beyond the pixel cap", hugeFile, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngOptions options;
        options.size = c.recordSize;
        EXPECT_EQ(PngDecodeMemory("x.png", &options, c.file.data(), c.file.size()), 0);
        EXPECT_TRUE(PngGetPixels().empty());
    }
}

class PngCodecLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        char pattern[] = "/tmp/png_codec_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::current_path(folder_);
        ResetArchiveState();
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    static void Write(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path previous_;
    std::filesystem::path folder_;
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
    EXPECT_EQ(std::vector<std::uint8_t>(image.Pixels(), image.Pixels() + image.PixelBytes()), expected);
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
    const std::filesystem::path folder = std::filesystem::path(QR_CORPORA_DIR) / "png";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        PngOptions options;
        if (PngDecodeMemory("corpus.png", &options, bytes.data(), bytes.size()) == 1) {
            EXPECT_EQ(PngGetPixels().size(),
                      static_cast<std::size_t>(PngGetWidth()) * PngGetHeight() * PngGetBytesPerPixel());
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
