// The torvane binary when memory runs out while it opens a file (a library put into it with LD_PRELOAD makes one
// chosen open fail the way the C library fails for want of memory): the build ends with a fatal message that says
// memory ran out, exit code 1, the earlier output whole and no other file in its folder; never as a file that is
// missing or unreadable, and never as a success with the file left out.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier output";
constexpr const char* kOutOfMemory = "FATAL ERROR: (position) Out of memory";

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ADDRESS_SANITIZER()                                                                            \
    GTEST_SKIP() << "AddressSanitizer's runtime must come first among the binary's libraries and owns malloc: no " \
                    "library can be put before it with LD_PRELOAD"
#else
#define SKIP_UNDER_ADDRESS_SANITIZER()
#endif

// The sample with its car built, so that the jobs pack and the id check have a car file to read.
class OutOfMemoryOpenBinaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(kExamples, folder_.Path(), fs::copy_options::recursive);
        const ProgramRun car = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {"Cobra"}, "Torvane.log");
        ASSERT_EQ(car.exitCode, 0) << car.log;
    }

    // Runs the build with the named setting of the failure library, over an earlier output, and then puts back
    // the output that was there (a later build may read it).
    void ExpectOutOfMemory(const std::string& argument, const fs::path& output, const std::string& variable,
                           const std::string& value)
    {
        SCOPED_TRACE(argument + " with " + variable + "=" + value);
        const fs::path file = folder_.Path() / output;
        const std::vector<uint8_t> kept = fs::exists(file) ? ReadFileBytes(file) : std::vector<uint8_t>();
        WriteFileText(file, kEarlier);
        const std::vector<std::string> before = FolderNames(file.parent_path());
        ProgramSettings settings;
        settings.environment = {{"LD_PRELOAD", QR_MEMORY_FAILURES}, {variable, value}};
        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {argument}, "Torvane.log", settings);
        EXPECT_EQ(run.exitCode, 1) << run.log << run.error;
        // Without a log the fatal line goes to the standard error stream.
        const std::string& report = run.log.empty() ? run.error : run.log;
        EXPECT_EQ(WithoutSourcePosition(LastLogLine(report)), kOutOfMemory) << report;
        EXPECT_EQ(ReadFileText(file), kEarlier);
        EXPECT_EQ(FolderNames(file.parent_path()), before);
        WriteFileBytes(file, kept);
    }

    TempFolder folder_;
};

TEST_F(OutOfMemoryOpenBinaryTest, CarBuildOpeningEachOfItsFiles)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    // The spec, the scene, a texture, the ignition sound (left out of the car before), the staged car read back
    // by the check, and the log.
    for (const char* name : {"Cobra.spec", "Cobra.3ds", "metal.bmp", "start.wav", ".Cobra.car.", "Torvane.log"})
        ExpectOutOfMemory("Cobra", "Data/Cars/Cobra.car", "QUORREL_FAIL_OPENING", name);
}

// Another car with the same id, which the check could not read for want of memory, was skipped before: the build
// passed with two cars of one id.
TEST_F(OutOfMemoryOpenBinaryTest, CarBuildOpeningAnotherCarOfItsId)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    fs::copy_file(folder_.Path() / "Data/Cars/Cobra.car", folder_.Path() / "Data/Cars/Clash.car");
    ExpectOutOfMemory("Cobra", "Data/Cars/Cobra.car", "QUORREL_FAIL_OPENING", "Clash.car");
}

TEST_F(OutOfMemoryOpenBinaryTest, PackBuildsOpeningTheirTextsAndPictures)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    for (const char* name : {"Stickers.txt", "star.bmp", "flame.png"})
        ExpectOutOfMemory("Stickers.dpk", "Data/Decals/Stickers.dpk", "QUORREL_FAIL_OPENING", name);
    for (const char* name : {"Tidy.job", "car.bmp", "Cobra.car"})
        ExpectOutOfMemory("Jobs.jpk", "Data/Jobs/Jobs.jpk", "QUORREL_FAIL_OPENING", name);
}

// The temporary file made before it was listed for removal: memory running out right after it was made left it.
TEST_F(OutOfMemoryOpenBinaryTest, EachBuildRightAfterMakingItsTemporaryFile)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    ExpectOutOfMemory("Cobra", "Data/Cars/Cobra.car", "QUORREL_NO_MEMORY_AFTER_MKSTEMP", "1");
    ExpectOutOfMemory("Stickers.dpk", "Data/Decals/Stickers.dpk", "QUORREL_NO_MEMORY_AFTER_MKSTEMP", "1");
    ExpectOutOfMemory("Jobs.jpk", "Data/Jobs/Jobs.jpk", "QUORREL_NO_MEMORY_AFTER_MKSTEMP", "1");
}

// Once the new output is renamed into place the build has done what it was asked: memory running out in the
// teardown that follows ended the run with "Out of memory" and exit code 1 while the new car was in place.
TEST_F(OutOfMemoryOpenBinaryTest, CarBuildAfterItsOutputIsPlaced)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    const fs::path car = folder_.Path() / "Data/Cars/Cobra.car";
    const std::vector<uint8_t> built = ReadFileBytes(car);
    WriteFileText(car, kEarlier);
    const std::string finished = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {"Cobra"}, "Torvane.log").log;
    WriteFileText(car, kEarlier);
    ProgramSettings settings;
    settings.environment = {{"LD_PRELOAD", QR_MEMORY_FAILURES}, {"QUORREL_NO_MEMORY_AFTER_RENAME", "1"}};
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {"Cobra"}, "Torvane.log", settings);
    EXPECT_EQ(run.exitCode, 0) << run.log << run.error;
    EXPECT_EQ(run.log, finished);
    EXPECT_EQ(ReadFileBytes(car), built);
}

}  // namespace
