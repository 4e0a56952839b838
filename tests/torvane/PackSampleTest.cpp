#include "support/PackSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/FileBytes.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(QR_SOURCE_DIR) / "examples/Data";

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
            WriteFileBytes(kData / sample.path, sample.bytes);
        EXPECT_EQ(ReadFileBytes(kData / sample.path), sample.bytes);
    }
}

}  // namespace
