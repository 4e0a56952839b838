#include "support/CobraSample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/FileBytes.h"

namespace {

const std::filesystem::path kCobraFolder = std::filesystem::path(QR_SOURCE_DIR) / "examples/Data/Cars/Cobra";

// The checked-in sample scene is exactly what the generator writes. Run with QR_WRITE_SAMPLES=1 to write the
// sample files into examples/ again after changing the generator.
TEST(CobraSampleTest, CheckedInSceneIsTheGeneratorsOutput)
{
    if (std::getenv("QR_WRITE_SAMPLES") != nullptr) {
        WriteFileBytes(kCobraFolder / "Cobra.3ds", CobraScene3ds());
        WriteFileBytes(kCobraFolder / "metal.bmp", CobraMetalBmp());
        WriteFileBytes(kCobraFolder / "bodytex.jpg", CobraPaintJpg());
        WriteFileBytes(kCobraFolder / "start.wav", CobraStartWav());
    }
    EXPECT_EQ(ReadFileBytes(kCobraFolder / "Cobra.3ds"), CobraScene3ds());
    for (const char* file : {"metal.bmp", "bodytex.jpg", "start.wav"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(ReadFileBytes(kCobraFolder / file).empty());
    }
}

}  // namespace
