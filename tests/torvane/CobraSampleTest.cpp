#include "support/CobraSample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

const std::filesystem::path kCobraFolder = std::filesystem::path(QR_SOURCE_DIR) / "examples/Data/Cars/Cobra";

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

// The checked-in sample scene is exactly what the generator writes. Run with QR_WRITE_SAMPLES=1 to write the
// sample files into examples/ again after changing the generator.
TEST(CobraSampleTest, CheckedInSceneIsTheGeneratorsOutput)
{
    if (std::getenv("QR_WRITE_SAMPLES") != nullptr) {
        WriteBytes(kCobraFolder / "Cobra.3ds", CobraScene3ds());
        WriteBytes(kCobraFolder / "metal.bmp", CobraMetalBmp());
        WriteBytes(kCobraFolder / "bodytex.jpg", CobraPaintJpg());
        WriteBytes(kCobraFolder / "start.wav", CobraStartWav());
    }
    EXPECT_EQ(ReadBytes(kCobraFolder / "Cobra.3ds"), CobraScene3ds());
    for (const char* file : {"metal.bmp", "bodytex.jpg", "start.wav"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(ReadBytes(kCobraFolder / file).empty());
    }
}

}  // namespace
