#include "image/codecs/JpegCodec.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "image/Image.h"
#include "image/archive/ArchiveState.h"
#include "support/CorpusFiles.h"
#include "support/JpegWriter.h"
#include "support/LibJpegReader.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

namespace {

int Decode(const std::vector<std::uint8_t>& file, JpegOptions& options)
{
    return JpegDecodeMemory("test.jpg", &options, file.data(), file.size());
}

// A flat 8 x 8 block at quality 100 (every quantiser 1) keeps its DC value exactly, so grey levels come back as
// written.
TEST(JpegCodecTest, GreyIsWidenedToThreeEqualBytes)
{
    JpegPicture p = PlainJpegPicture(16, 8, 1, 0, 0, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x)
            p.samples[static_cast<std::size_t>(y * 16 + x)] = x < 8 ? 50 : 200;
    }
    const auto file = WriteJpeg(p);
    JpegOptions options;
    ASSERT_EQ(Decode(file, options), 1);
    EXPECT_EQ(JpegGetFormat(), 24);
    EXPECT_EQ(JpegGetBytesPerPixel(), 3);
    ASSERT_EQ(JpegGetPixels().size(), 16u * 8u * 3u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t expected = x < 8 ? 50 : 200;
            const std::uint8_t* pixel = JpegGetPixels().data() + (y * 16 + x) * 3;
            ASSERT_EQ(pixel[0], expected) << x << "," << y;
            ASSERT_EQ(pixel[1], expected) << x << "," << y;
            ASSERT_EQ(pixel[2], expected) << x << "," << y;
        }
    }
}

// Colour passes through YCbCr, so a channel may move by a step or two; the order must be blue, green, red.
TEST(JpegCodecTest, ColourComesOutBlueGreenRed)
{
    const auto file = WriteJpeg(PlainJpegPicture(8, 8, 3, 250, 128, 10));
    JpegOptions options;
    ASSERT_EQ(Decode(file, options), 1);
    const std::uint8_t* pixel = JpegGetPixels().data();
    EXPECT_NEAR(pixel[0], 10, 2);
    EXPECT_NEAR(pixel[1], 128, 2);
    EXPECT_NEAR(pixel[2], 250, 2);
}

TEST(JpegCodecTest, ModesScaleTheOutput)
{
    const auto file = WriteJpeg(PlainJpegPicture(640, 480, 3, 90, 90, 90));
    struct Case {
        const char* name;
        std::uint32_t mode;
        std::uint32_t budget;
        int scale;
    };
    // Mode 1: q = 640 x 480 x 3 / (budget x 1024): budget 24 gives 37 (at most a shift of 3, so 8), budget 400
    // gives 2 (4), budget 1000 gives 0 (1); a budget below 24 counts as 24.
    const Case cases[] = {
        {"full size", 0, 0, 1},          {"budget 24", 1, 24, 8},    {"budget 400", 1, 400, 4},
        {"budget 1000", 1, 1000, 1},     {"budget 0 as 24", 1, 0, 8}, {"preview", 2, 0, 8},
        {"unknown mode as full size", 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegOptions options;
        options.mode = c.mode;
        options.budgetKilobytes = c.budget;
        ASSERT_EQ(Decode(file, options), 1);
        EXPECT_EQ(JpegGetScale(), c.scale);
        EXPECT_EQ(JpegGetWidth(), 640 / c.scale);
        EXPECT_EQ(JpegGetHeight(), 480 / c.scale);
        EXPECT_EQ(JpegGetPixels().size(), static_cast<std::size_t>(640 / c.scale) * (480 / c.scale) * 3);
    }
}

// Cut before its end-of-image marker, a file needs one fill past the data: the source warns once (end of file)
// and supplies the marker. Cut inside the scan, the entropy decoder also meets that marker early and warns a
// second time (premature end of data segment). Both load.
TEST(JpegCodecTest, TruncatedFileLoadsWithWarnings)
{
    JpegPicture p = PlainJpegPicture(64, 64, 3, 0, 0, 0);
    for (std::size_t i = 0; i < p.samples.size(); ++i)
        p.samples[i] = static_cast<std::uint8_t>(i * 37 % 251);
    const auto whole = WriteJpeg(p);
    struct Case {
        const char* name;
        std::size_t cut;
        std::uint32_t warnings;
    };
    const Case cases[] = {
        {"whole", 0, 0},
        {"without end marker", 2, 1},
        {"inside the scan", whole.size() / 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(c.cut));
        JpegOptions options;
        ASSERT_EQ(Decode(file, options), 1);
        EXPECT_EQ(JpegGetWarnings(), c.warnings);
        EXPECT_EQ(JpegGetWidth(), 64);
    }
}

TEST(JpegCodecTest, RefusedInputs)
{
    const auto good = WriteJpeg(PlainJpegPicture(8, 8, 3, 1, 2, 3));
    JpegPicture scans = PlainJpegPicture(16, 16, 1, 0, 0, 0);
    for (std::size_t i = 0; i < scans.samples.size(); ++i)
        scans.samples[i] = static_cast<std::uint8_t>(i * 13);
    scans.manyScans = true;
    JpegPicture fewScans = scans;
    fewScans.manyScans = false;
    fewScans.progressive = true;
    JpegOptions options;
    ASSERT_EQ(Decode(WriteJpeg(fewScans), options), 1);

    // SOF0 of the 8 x 8 file: height and width follow the marker, its length and precision; 0xFFFF x 0xFFFF
    // is beyond the pixel cap.
    auto huge = good;
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"just the start marker", {0xFF, 0xD8}},
        {"not a JPEG", {'P', 'N', 'G', 0, 1, 2, 3}},
        {"704 scans", WriteJpeg(scans)},
        {"beyond the pixel cap", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.file, options), 0);
        EXPECT_TRUE(JpegGetPixels().empty());
    }
    EXPECT_EQ(JpegDecodeMemory("x.jpg", &options, good.data(), 0), 0);
    EXPECT_EQ(JpegDecodeMemory("x.jpg", &options, nullptr, 10), 0);
}

// Each test runs in a fresh working folder, since image paths are relative like the tool chain's.
class JpegCodecFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetArchiveState(); }

    TempFolder folder_;
    ScopedWorkingFolder inFolder_{folder_.Path()};
};

// Quality 100 makes every entry of the quantisation tables 1.
bool AllQuantisersAreOne(const std::vector<std::uint8_t>& file)
{
    LibJpegReader reader(file);
    const jpeg_decompress_struct& cinfo = reader.Info();
    bool ones = cinfo.quant_tbl_ptrs[0] != nullptr;
    for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
        if (cinfo.quant_tbl_ptrs[t] == nullptr)
            continue;
        for (int k = 0; k < DCTSIZE2; ++k)
            ones = ones && cinfo.quant_tbl_ptrs[t]->quantval[k] == 1;
    }
    return ones;
}

TEST_F(JpegCodecFileTest, SaveWritesQualityHundredAndLoadsBack)
{
    Image image(5, 3, 32);
    ASSERT_TRUE(image.IsOk());
    for (std::size_t i = 0; i < image.PixelBytes(); ++i)
        image.Pixels()[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 0 : 120);
    JpegOptions ignored;
    ignored.mode = 2;
    ASSERT_EQ(image.Save("out.JPG", &ignored), 1);
    EXPECT_EQ(image.Format(), 32);
    const auto file = folder_.ReadBytes("out.JPG");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(AllQuantisersAreOne(file));

    JpegOptions options;
    Image loaded("out.jpeg.jpg", &options);
    EXPECT_EQ(loaded.Error(), Image::kCouldNotRetrieve);
    Image back("OUT.jpg", &options);
    ASSERT_TRUE(back.IsOk());
    EXPECT_EQ(back.Format(), 24);
    EXPECT_EQ(back.Width(), 5);
    EXPECT_EQ(back.Height(), 3);
    EXPECT_EQ(back.RowBytes(), 15);
    EXPECT_EQ(options.scale, 1u);
    for (std::size_t i = 0; i < back.PixelBytes(); ++i)
        ASSERT_NEAR(back.Pixels()[i], 120, 1) << i;
}

TEST_F(JpegCodecFileTest, LoadRefusesAWrongRecordAndReportsWarnings)
{
    const auto whole = WriteJpeg(PlainJpegPicture(16, 16, 1, 77, 0, 0));
    folder_.WriteFile("cut.jpg", std::span(whole).first(whole.size() - 2));

    JpegOptions wrong;
    wrong.size = 24;
    Image refused("cut.jpg", &wrong);
    EXPECT_EQ(refused.Valid(), 0);

    JpegOptions options;
    options.warnings = 99;
    Image image("cut.jpg", &options);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(options.warnings, 1u);
    EXPECT_EQ(image.Pixels()[0], 77);
}

// Every file of the outside JPEG suite ends in success or a clean failure under the sanitizers.
TEST(JpegCodecCorpusTest, OutsideFilesDecodeOrFailCleanly)
{
    if (!CorporaPresent()) GTEST_SKIP() << CorporaMissingReason();
    const std::vector<std::filesystem::path> files = CorpusFiles(CorporaRoot() / "jpeg");
    int decoded = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
        for (std::uint32_t mode : {0u, 2u}) {
            JpegOptions options;
            options.mode = mode;
            if (JpegDecodeMemory("corpus.jpg", &options, bytes.data(), bytes.size()) == 1) {
                ++decoded;
                EXPECT_GT(JpegGetWidth(), 0);
                EXPECT_GT(JpegGetHeight(), 0);
                EXPECT_EQ(JpegGetPixels().size(), static_cast<std::size_t>(JpegGetWidth()) * JpegGetHeight() * 3);
            }
        }
    }
    // The folder holds valid pictures as well as damaged ones: a walk that decodes none has read nothing.
    EXPECT_GT(decoded, 0) << "no picture of " << files.size() << " files decoded";
}

} // namespace
