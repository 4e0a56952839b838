#include "support/PackSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

const std::filesystem::path kData = std::filesystem::path(QR_SOURCE_DIR) / "examples/Data";

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The checked-in pictures of the sample packs are exactly what the generator writes. Run with QR_WRITE_SAMPLES=1
// to write them into examples/ again after changing the generator.
TEST(PackSampleTest, CheckedInPicturesAreTheGeneratorsOutput)
{
    struct Sample {
        const char* path;
        std::vector<uint8_t> bytes;
    };
    const Sample samples[] = {
        {"Decals/Stickers/star.bmp", StickerStarBmp()},
        {"Decals/Stickers/flame.png", StickerFlamePng()},
        {"Jobs/Jobs/face.bmp", JobFaceBmp()},
        {"Jobs/Jobs/nag.png", JobNagPng()},
        {"Jobs/Jobs/car.bmp", JobCarBmp()},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.path);
        if (std::getenv("QR_WRITE_SAMPLES") != nullptr)
            WriteBytes(kData / sample.path, sample.bytes);
        EXPECT_EQ(ReadBytes(kData / sample.path), sample.bytes);
    }
}

}  // namespace
