// The torvane binary when a file that is there cannot be opened or read, or a folder cannot be listed, for a reason
// other than memory (a library put into it with LD_PRELOAD makes the chosen call fail with the chosen error), or
// when a file it takes is a folder or a link that leads nowhere: the build ends with a fatal message naming the
// file and the reason, exit code 1, the earlier output whole and no other file beside it. Before, such a file read
// as a missing, empty or damaged one: the staged car that the check could not read back as "Couldn't find Auto
// with ModelNumber == 7", a spec that could not be read as an empty car built with exit code 0, a sound as no
// sound, a picture as a bad one, a job folder as empty.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/Preloading.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier output";

// A copy of the samples with every output built once.
class BuiltSamples {
public:
    BuiltSamples()
    {
        fs::copy(kExamples, folder_.Path(), fs::copy_options::recursive);
        for (const char* argument : {"Cobra", "Stickers.dpk", "Jobs.jpk"})
            EXPECT_EQ(RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {argument}, "Torvane.log").exitCode, 0);
    }
    const fs::path& Path() const { return folder_.Path(); }

private:
    TempFolder folder_;
};

struct Failure {
    const char* argument;
    // Below the sample folder.
    const char* output;
    // What the fatal message starts with and ends with.
    std::string start;
    std::string end = {};
};

// Puts an earlier output in place, runs the build and checks that it ended with the fatal message, leaving the
// earlier output and nothing else; then puts the built output back.
void ExpectRefused(const fs::path& samples, const Failure& failure, const ProgramSettings& settings = {})
{
    const fs::path output = samples / failure.output;
    const std::vector<uint8_t> built = ReadFileBytes(output);
    WriteFileText(output, kEarlier);
    const std::vector<std::string> before = FolderNames(output.parent_path());
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, samples, {failure.argument}, "Torvane.log", settings);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    const std::string last = WithoutSourcePosition(LastLogLine(run.log));
    const std::string start = "FATAL ERROR: (position) " + failure.start;
    EXPECT_EQ(last.substr(0, start.size()), start) << run.log;
    EXPECT_TRUE(last.size() >= start.size() + failure.end.size()
                && last.substr(last.size() - failure.end.size()) == failure.end)
        << run.log;
    EXPECT_EQ(ReadFileText(output), kEarlier);
    EXPECT_EQ(FolderNames(output.parent_path()), before);
    WriteFileBytes(output, built);
}

// The calls the library makes fail, with each error: the variable choosing them, and the text the names of their
// files contain.
void ExpectEachErrorRefused(const fs::path& samples, const Failure& failure, const char* variable, const char* text)
{
    for (const int error : {EMFILE, EIO, EACCES}) {
        SCOPED_TRACE(std::string(failure.argument) + ": " + variable + "=" + text + ", " + std::strerror(error));
        ProgramSettings settings;
        settings.environment = {{"LD_PRELOAD", QR_MEMORY_FAILURES},
                                {variable, text},
                                {"QUORREL_FAIL_ERROR", std::to_string(error)}};
        Failure withReason = failure;
        withReason.end = std::string(" (") + std::strerror(error) + ")";
        ExpectRefused(samples, withReason, settings);
    }
}

TEST(OpenFailuresBinaryTest, AFileThatCannotBeOpenedIsNamedWithTheReason)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    struct Case {
        Failure failure;
        // Opens of a file or folder whose name contains this text fail.
        const char* opening;
    };
    // The start of the path the fatal message names (the staged car's name ends in characters chosen then).
    const Case cases[] = {
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/Cobra.spec"}, "Cobra.spec"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/Cobra.3ds"}, "Cobra.3ds"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/metal.bmp"}, "metal.bmp"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/start.wav"}, "start.wav"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/.Cobra.car.quorrel-tmp~"}, ".Cobra.car."},
        {{"Stickers.dpk", "Data/Decals/Stickers.dpk", "Couldn't open file: Data/Decals/Stickers/Stickers.txt"},
         "Stickers.txt"},
        {{"Stickers.dpk", "Data/Decals/Stickers.dpk", "Couldn't open file: Data/Decals/Stickers/flame.png"},
         "flame.png"},
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't open file: Data/Jobs/Jobs/Tidy.job"}, "Tidy.job"},
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't open file: Data/Jobs/Jobs/car.bmp"}, "car.bmp"},
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't open file: Data/Cars/Cobra.car"}, "Cobra.car"},
        // The listing of the car files, whose fees the jobs build derives.
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't list folder: Data/Cars"}, "Cars"},
    };
    for (const Case& c : cases)
        ExpectEachErrorRefused(samples.Path(), c.failure, "QUORREL_FAIL_OPENING", c.opening);
}

// A read that fails is named as such, never taken for the end of the file: before, a spec that could not be read
// built an empty car (exit code 0), a car file the jobs build or the car check could not read back was "not
// found", a sound was left out.
TEST(OpenFailuresBinaryTest, AFileThatCannotBeReadIsNamedWithTheReason)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    struct Case {
        Failure failure;
        // Reads of a file whose name contains this text fail.
        const char* reading;
    };
    const Case cases[] = {
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't read file: Data/Cars/Cobra/Cobra.spec"}, "Cobra.spec"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't read file: Data/Cars/Cobra/Cobra.3ds"}, "Cobra.3ds"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't read file: Data/Cars/Cobra/metal.bmp"}, "metal.bmp"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't read file: Data/Cars/Cobra/bodytex.jpg"}, "bodytex.jpg"},
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't read file: Data/Cars/Cobra/start.wav"}, "start.wav"},
        // The staged car, read back by the car check.
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't read file: Data/Cars/.Cobra.car.quorrel-tmp~"}, ".Cobra.car."},
        {{"Stickers.dpk", "Data/Decals/Stickers.dpk", "Couldn't read file: Data/Decals/Stickers/Stickers.txt"},
         "Stickers.txt"},
        {{"Stickers.dpk", "Data/Decals/Stickers.dpk", "Couldn't read file: Data/Decals/Stickers/flame.png"},
         "flame.png"},
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't read file: Data/Jobs/Jobs/Tidy.job"}, "Tidy.job"},
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't read file: Data/Jobs/Jobs/nag.png"}, "nag.png"},
        // A car file whose fees the jobs build derives.
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't read file: Data/Cars/Cobra.car"}, "Cobra.car"},
    };
    for (const Case& c : cases)
        ExpectEachErrorRefused(samples.Path(), c.failure, "QUORREL_FAIL_READING", c.reading);
}

// A folder that cannot be listed: the car's folder, where the scene's "METAL.BMP" is looked for without regard to
// case (before: "File ... not found"), and the jobs pack's folder of texts (before: a pack of no jobs).
TEST(OpenFailuresBinaryTest, AFolderThatCannotBeListedIsNamedWithTheReason)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    struct Case {
        Failure failure;
        const char* listing;
    };
    const Case cases[] = {
        {{"Cobra", "Data/Cars/Cobra.car", "Couldn't list folder: Data/Cars/Cobra"}, "Cobra"},
        {{"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Couldn't list folder: Data/Jobs/Jobs"}, "Jobs"},
    };
    for (const Case& c : cases)
        ExpectEachErrorRefused(samples.Path(), c.failure, "QUORREL_FAIL_LISTING", c.listing);
}

// A file a build takes that is a folder, or a link that cannot be followed: named with the reason. Before, the spec
// was "Couldn't open spec file" with no reason and the sound was left out of the car without a word.
TEST(OpenFailuresBinaryTest, AFileThatIsAFolderOrABrokenLinkIsNamedWithTheReason)
{
    const BuiltSamples samples;
    const fs::path cobra = samples.Path() / "Data/Cars/Cobra";
    const auto folderFor = [](const fs::path& file) {
        fs::remove(file);
        fs::create_directory(file);
    };
    const auto loopFor = [](const fs::path& file) {
        fs::remove(file);
        fs::create_symlink(file.filename(), file);
    };
    struct Case {
        const char* name;
        Failure failure;
        std::function<void()> damage;
        std::function<void()> repair;
    };
    const std::string spec = ReadFileText(cobra / "Cobra.spec");
    const std::vector<uint8_t> sound = ReadFileBytes(cobra / "start.wav");
    const std::vector<uint8_t> texture = ReadFileBytes(cobra / "metal.bmp");
    const std::string loop = "Too many levels of symbolic links";
    const Case cases[] = {
        {"the spec a folder",
         {"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/Cobra.spec (Is a directory)", ""},
         [&] { folderFor(cobra / "Cobra.spec"); },
         [&] { fs::remove(cobra / "Cobra.spec"); WriteFileText(cobra / "Cobra.spec", spec); }},
        {"the sound a folder",
         {"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/start.wav (Is a directory)", ""},
         [&] { folderFor(cobra / "start.wav"); },
         [&] { fs::remove(cobra / "start.wav"); WriteFileBytes(cobra / "start.wav", sound); }},
        {"the sound a link to itself",
         {"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/start.wav (" + loop + ")", ""},
         [&] { loopFor(cobra / "start.wav"); },
         [&] { fs::remove(cobra / "start.wav"); WriteFileBytes(cobra / "start.wav", sound); }},
        {"the texture a folder",
         {"Cobra", "Data/Cars/Cobra.car", "Couldn't open file: Data/Cars/Cobra/metal.bmp (Is a directory)", ""},
         [&] { folderFor(cobra / "metal.bmp"); },
         [&] { fs::remove(cobra / "metal.bmp"); WriteFileBytes(cobra / "metal.bmp", texture); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        ExpectRefused(samples.Path(), c.failure);
        c.repair();
    }
    // Repaired, the car builds again.
    EXPECT_EQ(RunProgramIn(QR_TORVANE_BINARY, samples.Path(), {"Cobra"}, "Torvane.log").exitCode, 0);
}

}  // namespace
