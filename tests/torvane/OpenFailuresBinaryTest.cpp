// The torvane binary when a file that is there cannot be opened, or a folder cannot be listed, for a reason other
// than memory (a library put into it with LD_PRELOAD makes the chosen open fail with the chosen error): the build
// ends with a fatal message naming the file and the reason, exit code 1, the earlier output whole and no other
// file beside it. Before, such a file read as a missing one: the staged car that the check could not read back
// as "Couldn't find Auto with ModelNumber == 7", a spec as missing, a picture as a bad one, a job folder as empty.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier output";

TEST(OpenFailuresBinaryTest, AFileThatCannotBeOpenedIsNamedWithTheReason)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's runtime must come first among the binary's libraries: no library can be "
                    "put before it with LD_PRELOAD";
#endif
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    ASSERT_EQ(RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log").exitCode, 0);

    struct Case {
        const char* argument;
        const char* output;
        // Opens of a file or folder whose name contains this text fail.
        const char* opening;
        // The start of the path the fatal message names (the staged car's name ends in characters chosen then).
        const char* named;
    };
    const Case cases[] = {
        {"Cobra", "Data/Cars/Cobra.car", "Cobra.spec", "Data/Cars/Cobra/Cobra.spec"},
        {"Cobra", "Data/Cars/Cobra.car", "Cobra.3ds", "Data/Cars/Cobra/Cobra.3ds"},
        {"Cobra", "Data/Cars/Cobra.car", "metal.bmp", "Data/Cars/Cobra/metal.bmp"},
        {"Cobra", "Data/Cars/Cobra.car", "start.wav", "Data/Cars/Cobra/start.wav"},
        {"Cobra", "Data/Cars/Cobra.car", ".Cobra.car.", "Data/Cars/.Cobra.car.quorrel-tmp~"},
        {"Stickers.dpk", "Data/Decals/Stickers.dpk", "Stickers.txt", "Data/Decals/Stickers/Stickers.txt"},
        {"Stickers.dpk", "Data/Decals/Stickers.dpk", "flame.png", "Data/Decals/Stickers/flame.png"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Tidy.job", "Data/Jobs/Jobs/Tidy.job"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "car.bmp", "Data/Jobs/Jobs/car.bmp"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Cobra.car", "Data/Cars/Cobra.car"},
        // The listing of the car files, whose fees the jobs build derives.
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Cars", "Data/Cars"},
    };
    for (const Case& c : cases) {
        for (const int error : {EMFILE, EIO, EACCES}) {
            SCOPED_TRACE(std::string(c.argument) + " opening " + c.opening + ": " + std::strerror(error));
            const fs::path output = folder.Path() / c.output;
            const std::vector<uint8_t> built = ReadFileBytes(output);
            WriteFileText(output, kEarlier);
            const std::vector<std::string> before = FolderNames(output.parent_path());
            ProgramSettings settings;
            settings.environment = {{"LD_PRELOAD", QR_MEMORY_FAILURES},
                                    {"QUORREL_FAIL_OPENING", c.opening},
                                    {"QUORREL_OPEN_ERROR", std::to_string(error)}};
            const ProgramRun run =
                RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {c.argument}, "Torvane.log", settings);
            EXPECT_EQ(run.exitCode, 1) << run.log;
            const std::string last = WithoutSourcePosition(LastLogLine(run.log));
            const std::string start = std::string("FATAL ERROR: (position) Couldn't open file: ") + c.named;
            const std::string end = std::string(" (") + std::strerror(error) + ")";
            EXPECT_EQ(last.substr(0, start.size()), start) << run.log;
            EXPECT_TRUE(last.size() >= start.size() + end.size() && last.substr(last.size() - end.size()) == end)
                << run.log;
            EXPECT_EQ(ReadFileText(output), kEarlier);
            EXPECT_EQ(FolderNames(output.parent_path()), before);
            if (!built.empty())
                WriteFileBytes(output, built);
        }
    }
}

}  // namespace
