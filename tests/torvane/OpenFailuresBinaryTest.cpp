// The torvane binary when a file that is there cannot be opened or read, or a folder cannot be listed, for a reason
// other than memory (a library put into it with LD_PRELOAD makes the chosen call fail with the chosen error), or
// when a file it takes is a folder or a link that leads nowhere: the build ends with a fatal message naming the
// file and the reason, exit code 1, the earlier output whole and no other file beside it. Before, such a file read
// as a missing, empty or damaged one: the staged car that the check could not read back as "Couldn't find Auto
// with ModelNumber == 7", a spec that could not be read as an empty car built with exit code 0, a sound as no
// sound, a picture as a bad one, a job folder as empty.

#include "support/ArchiveBuilder.h"
#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/Preloading.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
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

// The files the three sample builds take, each with a text that only its name contains and the path a fatal
// message names it by (the staged car's ends in characters chosen when it is made).
struct Input {
    const char* argument;
    const char* output;
    const char* name;
    const char* path;
};
const Input kInputs[] = {
    {"Cobra", "Data/Cars/Cobra.car", "Cobra.spec", "Data/Cars/Cobra/Cobra.spec"},
    {"Cobra", "Data/Cars/Cobra.car", "Cobra.3ds", "Data/Cars/Cobra/Cobra.3ds"},
    {"Cobra", "Data/Cars/Cobra.car", "metal.bmp", "Data/Cars/Cobra/metal.bmp"},
    {"Cobra", "Data/Cars/Cobra.car", "bodytex.jpg", "Data/Cars/Cobra/bodytex.jpg"},
    {"Cobra", "Data/Cars/Cobra.car", "start.wav", "Data/Cars/Cobra/start.wav"},
    // The staged car, read back by the car check.
    {"Cobra", "Data/Cars/Cobra.car", ".Cobra.car.", "Data/Cars/.Cobra.car.quorrel-tmp~"},
    {"Stickers.dpk", "Data/Decals/Stickers.dpk", "Stickers.txt", "Data/Decals/Stickers/Stickers.txt"},
    {"Stickers.dpk", "Data/Decals/Stickers.dpk", "star.bmp", "Data/Decals/Stickers/star.bmp"},
    {"Stickers.dpk", "Data/Decals/Stickers.dpk", "flame.png", "Data/Decals/Stickers/flame.png"},
    {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Starter.job", "Data/Jobs/Jobs/Starter.job"},
    {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Tidy.job", "Data/Jobs/Jobs/Tidy.job"},
    {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "car.bmp", "Data/Jobs/Jobs/car.bmp"},
    {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "face.bmp", "Data/Jobs/Jobs/face.bmp"},
    {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "nag.png", "Data/Jobs/Jobs/nag.png"},
    // A car file whose fees the jobs build derives.
    {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Cobra.car", "Data/Cars/Cobra.car"},
};

ProgramSettings Preloaded(std::vector<std::pair<std::string, std::string>> environment)
{
    ProgramSettings settings;
    settings.environment = std::move(environment);
    settings.environment.emplace_back("LD_PRELOAD", QR_MEMORY_FAILURES);
    return settings;
}

// Puts an earlier output in place, runs the build and checks that it finished with the output the samples build.
void ExpectBuiltAlike(const fs::path& samples, const Input& input, const ProgramSettings& settings)
{
    const fs::path output = samples / input.output;
    const std::vector<uint8_t> built = ReadFileBytes(output);
    WriteFileText(output, kEarlier);
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, samples, {input.argument}, "Torvane.log", settings);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.log.ends_with("Finished successfully.. Possibly.0")) << run.log;
    EXPECT_TRUE(ReadFileBytes(output) == built) << "the output differs";
    WriteFileBytes(output, built);
}

// A file that cannot be looked at (stat), before its open or after it, is named with the reason. Before, a sound,
// a car file the jobs build read and the staged car the check read back were taken for missing ones.
TEST(OpenFailuresBinaryTest, AFileThatCannotBeLookedAtIsNamedWithTheReason)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    for (const Input& input : kInputs) {
        for (const char* variable : {"QUORREL_FAIL_STATTING", "QUORREL_FAIL_FSTAT"}) {
            ExpectEachErrorRefused(samples.Path(),
                                   {input.argument, input.output, std::string("Couldn't open file: ") + input.path},
                                   variable, input.name);
        }
    }
}

// Reads are made at the position the reader keeps, so no seek can fail. Before, a failing lseek read as "error
// loading mesh", "not found", "Error loading bitmap resource" or "Couldn't find Auto ...", with no reason.
TEST(OpenFailuresBinaryTest, NoFileIsReadThroughASeekThatCanFail)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    for (const Input& input : kInputs) {
        SCOPED_TRACE(input.name);
        ExpectBuiltAlike(samples.Path(), input,
                         Preloaded({{"QUORREL_FAIL_SEEKING", input.name}, {"QUORREL_FAIL_ERROR", std::to_string(EIO)}}));
    }
}

// The size a file system gives for a file (/proc and /sys give 0, FUSE file systems what they like) is a hint only:
// every file is read to its end. Before, a car file said to be empty was read as empty: the jobs build's car was
// "not found", and so was the staged car the check read back.
TEST(OpenFailuresBinaryTest, EveryFileIsReadToItsEndWhateverSizeTheFileSystemGives)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    for (const Input& input : kInputs) {
        for (const char* size : {"0", "1", "1073741824"}) {
            SCOPED_TRACE(std::string(input.name) + " said to hold " + size + " bytes");
            ExpectBuiltAlike(samples.Path(), input, Preloaded({{"QUORREL_SIZE_OF", input.name}, {"QUORREL_SIZE", size}}));
        }
    }
}

// An open that a signal breaks off (EINTR) is made again, as a read is. Before, it read as "Couldn't open file:
// ... (Interrupted system call)". The folders the builds list, lock and write into are opened the same way.
TEST(OpenFailuresBinaryTest, AnOpenThatASignalBreaksOffIsMadeAgain)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    std::vector<Input> opened(std::begin(kInputs), std::end(kInputs));
    opened.push_back({"Cobra", "Data/Cars/Cobra.car", "Cars", ""});
    opened.push_back({"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Jobs", ""});
    opened.push_back({"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Cars", ""});
    for (const Input& input : opened) {
        SCOPED_TRACE(input.name);
        ExpectBuiltAlike(samples.Path(), input,
                         Preloaded({{"QUORREL_FAIL_OPENING", input.name},
                                    {"QUORREL_FAIL_ERROR", std::to_string(EINTR)},
                                    {"QUORREL_FAIL_ONCE", "1"}}));
    }
}

// A file put in place of one a build takes, between the look at it and its open, as a FIFO with no writer: named
// at once. Before, the build waited for a writer for ever.
TEST(OpenFailuresBinaryTest, AFifoPutInPlaceOfAFileRightBeforeItsOpenIsNamed)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    for (const Input& input : kInputs) {
        if (std::string(input.name) == ".Cobra.car.")
            continue;
        SCOPED_TRACE(input.name);
        const BuiltSamples samples;
        ProgramSettings settings = Preloaded({{"QUORREL_FIFO_AT_OPENING", input.name}});
        StartedProgram program(QR_TORVANE_BINARY, samples.Path(), {input.argument}, settings);
        ASSERT_EQ(program.WaitForStopOrEnd(60.0), StartedProgram::State::kEnded) << "the build waits for a writer";
        const ProgramRun run = program.Wait("Torvane.log");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(WithoutSourcePosition(LastLogLine(run.log)),
                  std::string("FATAL ERROR: (position) Couldn't open file: ") + input.path + " (Not a regular file)");
    }
}

// Another car file, which the car check reads for its id, that cannot be read or looked at: named. Before, a lseek,
// read or stat that failed made the check pass over it, and a car sharing its id was built with exit code 0.
TEST(OpenFailuresBinaryTest, ACarFileTheIdCheckCannotReadIsNamed)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    // Another car file of the same id.
    fs::copy_file(samples.Path() / "Data/Cars/Cobra.car", samples.Path() / "Data/Cars/Other.car");
    const std::string shared = "Car id 7 is also used by the car file: Data\\Cars\\Other.car";
    struct Case {
        const char* variable;
        std::string message;
    };
    const Case cases[] = {
        {"QUORREL_FAIL_SEEKING", shared},
        {"QUORREL_FAIL_READING", "Couldn't read file: Data/Cars/Other.car (Input/output error)"},
        {"QUORREL_FAIL_STATTING", "Couldn't open file: Data/Cars/Other.car (Input/output error)"},
        {"QUORREL_FAIL_OPENING", "Couldn't open file: Data/Cars/Other.car (Input/output error)"},
        {"QUORREL_SIZE_OF", shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        ExpectRefused(samples.Path(), {"Cobra", "Data/Cars/Cobra.car", c.message},
                      Preloaded({{c.variable, "Other.car"}, {"QUORREL_FAIL_ERROR", std::to_string(EIO)}}));
    }
}

// A name is absent only when its folder has no entry of that name. An entry that is there but cannot be read is
// named, whether a text names it or a folder scan finds it (the jobs build's texts, the car files): a FIFO, a link
// that leads nowhere or in a loop, a file whose read fails. Folders that a scan finds are passed over. Before, the
// scans passed over all of these (a pack without the job, a car check without the car file), and a link leading
// nowhere read as a missing file.
TEST(OpenFailuresBinaryTest, AnEntryThatIsThereButCannotBeReadIsNamed)
{
    const BuiltSamples samples;
    const fs::path data = samples.Path() / "Data";
    const std::string loop = "Too many levels of symbolic links";
    const bool withProc = fs::exists("/proc/self/mem");
    struct Case {
        const char* argument;
        const char* output;
        // Below the data folder: the entry put in place of a file, or beside the others.
        const char* entry;
        enum { kFifo, kLoop, kNowhere, kUnreadable, kFolder } kind;
        // Empty: the build finishes with the output the samples build.
        std::string message;
    };
    const Case cases[] = {
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Jobs/Jobs/Starter.job", Case::kFifo,
         "Couldn't open file: Data/Jobs/Jobs/Starter.job (Not a regular file)"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Jobs/Jobs/Starter.job", Case::kLoop,
         "Couldn't open file: Data/Jobs/Jobs/Starter.job (" + loop + ")"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Jobs/Jobs/Starter.job", Case::kNowhere,
         "Couldn't open file: Data/Jobs/Jobs/Starter.job (Dangling symbolic link)"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Jobs/Jobs/More.job", Case::kFolder, ""},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Cars/Cobra.car", Case::kUnreadable,
         "Couldn't read file: Data/Cars/Cobra.car (Input/output error)"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Cars/Other.car", Case::kFifo,
         "Couldn't open file: Data/Cars/Other.car (Not a regular file)"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Other.car", Case::kFifo,
         "Couldn't open file: Data/Cars/Other.car (Not a regular file)"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Other.car", Case::kLoop,
         "Couldn't open file: Data/Cars/Other.car (" + loop + ")"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Other.car", Case::kNowhere,
         "Couldn't open file: Data/Cars/Other.car (Dangling symbolic link)"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Other.car", Case::kUnreadable,
         "Couldn't read file: Data/Cars/Other.car (Input/output error)"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Other.car", Case::kFolder, ""},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Cobra/Cobra.spec", Case::kNowhere,
         "Couldn't open file: Data/Cars/Cobra/Cobra.spec (Dangling symbolic link)"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Cobra/metal.bmp", Case::kFifo,
         "Couldn't open file: Data/Cars/Cobra/metal.bmp (Not a regular file)"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Cobra/metal.bmp", Case::kUnreadable,
         "Couldn't read file: Data/Cars/Cobra/metal.bmp (Input/output error)"},
        {"Cobra", "Data/Cars/Cobra.car", "Cars/Cobra/start.wav", Case::kNowhere,
         "Couldn't open file: Data/Cars/Cobra/start.wav (Dangling symbolic link)"},
        {"Stickers.dpk", "Data/Decals/Stickers.dpk", "Decals/Stickers/flame.png", Case::kFifo,
         "Couldn't open file: Data/Decals/Stickers/flame.png (Not a regular file)"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Jobs/Jobs/nag.png", Case::kNowhere,
         "Couldn't open file: Data/Jobs/Jobs/nag.png (Dangling symbolic link)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + ", " + c.entry);
        if (c.kind == Case::kUnreadable && !withProc)
            continue;
        const fs::path entry = data / c.entry;
        const fs::path kept = samples.Path() / "kept";
        const bool replaced = fs::exists(entry);
        if (replaced)
            fs::rename(entry, kept);
        switch (c.kind) {
        case Case::kFifo: ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); break;
        case Case::kLoop: fs::create_symlink(entry.filename(), entry); break;
        case Case::kNowhere: fs::create_symlink("nowhere", entry); break;
        // The first page of the process's memory is never mapped: every read of it fails.
        case Case::kUnreadable: fs::create_symlink("/proc/self/mem", entry); break;
        case Case::kFolder: fs::create_directory(entry); break;
        }
        if (c.message.empty())
            ExpectBuiltAlike(samples.Path(), {c.argument, c.output, "", ""}, {});
        else
            ExpectRefused(samples.Path(), {c.argument, c.output, c.message});
        fs::remove(entry);
        if (replaced)
            fs::rename(kept, entry);
    }
}

// A sound too large to embed in the car file: named with the limit. Before, it was left out of the car without a
// word.
TEST(OpenFailuresBinaryTest, ASoundTooLargeToEmbedIsNamedWithTheLimit)
{
    const BuiltSamples samples;
    const fs::path sound = samples.Path() / "Data/Cars/Cobra/start.wav";
    const std::vector<uint8_t> kept = ReadFileBytes(sound);
    // 64 MiB and one byte, a sparse file: its bytes cost nothing to write.
    fs::resize_file(sound, 67'108'865);
    ExpectRefused(samples.Path(), {"Cobra", "Data/Cars/Cobra.car",
                                   "Couldn't write file: Data\\Cars\\Cobra.car (Data/Cars/Cobra/start.wav is larger "
                                   "than 67108864 bytes, the most a file can be embedded with)"});
    WriteFileBytes(sound, kept);
}

// A decal picture read from a ".dat" archive beside the pack's folder: the archive is read as any other file, and a
// failure to read or look at it is named. Before, a failing lseek read as "Error loading bitmap resource".
TEST(OpenFailuresBinaryTest, AnArchiveThatCannotBeReadIsNamed)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const BuiltSamples samples;
    const fs::path stickers = samples.Path() / "Data/Decals/Stickers";
    WriteFileBytes(samples.Path() / "Data/Decals/Stickers.dat",
                   ArchiveBuilder().Add("star.bmp", ReadFileBytes(stickers / "star.bmp")).Build());
    fs::remove(stickers / "star.bmp");
    const Input input = {"Stickers.dpk", "Data/Decals/Stickers.dpk", "Stickers.dat", "Data/Decals/Stickers.dat"};
    const std::string eio = std::to_string(EIO);
    ExpectBuiltAlike(samples.Path(), input, {});
    ExpectBuiltAlike(samples.Path(), input, Preloaded({{"QUORREL_FAIL_SEEKING", input.name}, {"QUORREL_FAIL_ERROR", eio}}));
    ExpectBuiltAlike(samples.Path(), input, Preloaded({{"QUORREL_SIZE_OF", input.name}, {"QUORREL_SIZE", "0"}}));
    ExpectRefused(samples.Path(), {input.argument, input.output, "Couldn't read file: Data/Decals/Stickers.dat (Input/output error)"},
                  Preloaded({{"QUORREL_FAIL_READING", input.name}, {"QUORREL_FAIL_ERROR", eio}}));
    ExpectRefused(samples.Path(), {input.argument, input.output, "Couldn't open file: Data/Decals/Stickers.dat (Input/output error)"},
                  Preloaded({{"QUORREL_FAIL_STATTING", input.name}, {"QUORREL_FAIL_ERROR", eio}}));
}

}  // namespace
