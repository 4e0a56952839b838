// The torvane binary beside files that look like its temporary files: a build removes only its own output's
// temporary files whose process is gone from this host; every other file stays, and the temporary files of
// other writers that it leaves are named in the log. Before, a good build deleted every file named "." + output +
// "." + six letters or digits: a user's ".Cobra.car.backup", another program's file being copied in; later, it
// took a process id written with leading zeros for that process, and hosts whose names differ only in bytes
// other than letters, digits, '.' and '-' for one host.

#include "support/FileBytes.h"
#include "support/HostAndProcess.h"
#include "support/FolderNames.h"
#include "support/Preloading.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";

TEST(TemporaryFilesBinaryTest, ABuildRemovesOnlyItsOutputsTemporaryFilesOfProcessesGone)
{
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    struct SampleBuild {
        const char* argument;
        const char* folder;
        const char* output;
    };
    const SampleBuild builds[] = {
        {"Cobra", "Data/Cars", "Cobra.car"},
        {"Stickers.dpk", "Data/Decals", "Stickers.dpk"},
        {"Jobs.jpk", "Data/Jobs", "Jobs.jpk"},
    };
    const std::string host = HostTagOf(HostName());
    const std::string running = std::to_string(::getpid());
    for (const SampleBuild& build : builds) {
        SCOPED_TRACE(build.argument);
        const std::string output = build.output;
        const std::string mark = "." + output + ".quorrel-tmp~";
        const std::string gone = mark + host + "~" + std::to_string(EndedProcess()) + "~aZ09xy";
        const std::string live = mark + host + "~" + running + "~aZ09xy";
        const std::string elsewhere = mark + "elsewhere~" + running + "~aZ09xy";
        const std::string zeros = mark + host + "~00" + std::to_string(EndedProcess()) + "~aZ09xy";
        const std::vector<std::string> others = {"." + output + ".backup", "." + output + ".before",
                                                 "." + output + ".2024v1", "." + output + ".a8ZkQ1", live, elsewhere,
                                                 zeros};
        for (const std::string& name : others)
            WriteFileText(folder.Path() / build.folder / name, "a file of someone else");
        WriteFileText(folder.Path() / build.folder / gone, "left by a run that died");
        std::vector<std::string> expected = FolderNames(folder.Path() / build.folder);
        expected.erase(std::find(expected.begin(), expected.end(), gone));
        if (std::find(expected.begin(), expected.end(), output) == expected.end())
            expected.push_back(output);
        std::sort(expected.begin(), expected.end());

        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {build.argument}, "Torvane.log");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(FolderNames(folder.Path() / build.folder), expected);
        for (const std::string& name : others)
            EXPECT_EQ(ReadFileText(folder.Path() / build.folder / name), "a file of someone else") << name;
        const std::string path = std::string(build.folder) + "/";
        EXPECT_NE(run.log.find("Left the temporary file " + path + live + " (made by process " + running
                               + ", which is running)\n"),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("Left the temporary file " + path + elsewhere + " (made on the host elsewhere)\n"),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("Left the temporary file " + path + zeros + " (its name does not say who made it)\n"),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find(".backup"), std::string::npos) << run.log;
    }
}

// A run on each host removes its own host's temporary files of processes gone and leaves every other host's, with
// hosts whose names differ only in bytes that temporary names write in hex, an empty name and names of the
// longest length. Before, "a/b" and "a_b" were one host, and an empty name and one of 64 bytes were "unknown".
TEST(TemporaryFilesBinaryTest, EachHostRemovesOnlyItsOwnTemporaryFiles)
{
    const std::vector<std::string> hosts = {"a/b", "a_b", "a~b", "", std::string(64, 'h'), std::string(64, '_'),
                                            "unknown"};
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    const fs::path cars = folder.Path() / "Data/Cars";
    for (const std::string& host : hosts) {
        SCOPED_TRACE("host \"" + host + "\"");
        std::vector<std::string> left;
        std::string own;
        for (const std::string& other : hosts) {
            const std::string name = ".Cobra.car.quorrel-tmp~" + HostTagOf(other) + "~" + std::to_string(EndedProcess()) + "~aZ09xy";
            WriteFileText(cars / name, "left by a run that died on host " + other);
            (other == host ? own : left.emplace_back()) = name;
        }
        // Named as the first round of these names wrote the host: no host writes it so.
        left.push_back(".Cobra.car.quorrel-tmp~a_b~" + std::to_string(EndedProcess()) + "~aZ09xy");
        WriteFileText(cars / left.back(), "left by a run that wrote the host otherwise");

        ProgramSettings settings;
        settings.hostName = host;
        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log", settings);
        if (run.exitCode == kNoHostName)
            GTEST_SKIP() << "no namespace of its own for the program's host name";
        EXPECT_EQ(run.exitCode, 0) << run.log;
        std::vector<std::string> expected = left;
        expected.insert(expected.end(), {"Cobra", "Cobra.car"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(cars), expected);
        for (const std::string& name : left) {
            EXPECT_NE(run.log.find("Left the temporary file Data/Cars/" + name), std::string::npos) << run.log;
            fs::remove(cars / name);
        }
    }
}

// A car whose name has up to 250 characters (its ".spec" then has the longest name a file may have) builds, and a
// temporary file its own build left is found under the shortened name; a fatal message naming such a car's files
// keeps its reason to the end. Before, names of 223 characters and more could not be built, and a message was cut
// after 511 characters.
TEST(TemporaryFilesBinaryTest, CarsOfTheLongestNamesBuildAndTheirMessagesAreWhole)
{
    const struct {
        size_t length;
        // The first 14 characters of "<name>.car", "~" and the FNV-1a digest of the whole name.
        std::string namePart;
    } cases[] = {
        {230, std::string(14, 'C') + "~ba5c231b7d8bdbbb"},
        {250, std::string(14, 'C') + "~c9ee3d0b30f61e57"},
    };
    const std::string host = HostTagOf(HostName());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const TempFolder folder;
        fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
        const std::string name(c.length, 'C');
        const fs::path cars = folder.Path() / "Data/Cars";
        fs::rename(cars / "Cobra", cars / name);
        fs::rename(cars / name / "Cobra.spec", cars / name / (name + ".spec"));
        const std::string left = "." + c.namePart + ".quorrel-tmp~" + host + "~" + std::to_string(EndedProcess()) + "~aZ09xy";
        WriteFileText(cars / left, "left by a run that died");

        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {name}, "Torvane.log");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(FolderNames(cars), (std::vector<std::string>{name, name + ".car"}));

        const fs::path spec = cars / name / (name + ".spec");
        fs::remove(spec);
        fs::create_directory(spec);
        const ProgramRun refused = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {name}, "Torvane.log");
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(refused.log)),
                  "FATAL ERROR: (position) Couldn't open file: Data/Cars/" + name + "/" + name + ".spec (Is a directory)");
    }
}

// A car whose name is longer than a temporary name keeps whole, in characters of several bytes: the shortened
// name cuts between two characters, never inside one, and a temporary file its own build left is found under it.
// Before, the name kept the first two bytes of a character of three.
TEST(TemporaryFilesBinaryTest, ShortenedNamesCutBetweenCharacters)
{
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += "\xE2\x82\xAC";  // U+20AC, the euro sign
    const fs::path cars = folder.Path() / "Data/Cars";
    fs::rename(cars / "Cobra", cars / name);
    fs::rename(cars / name / "Cobra.spec", cars / name / (name + ".spec"));
    // Of the 64 bytes of "<name>.car", the four characters within the first 14 bytes, "~" for each of the two
    // bytes left out, "~" and the FNV-1a digest of the whole name.
    const std::string namePart = name.substr(0, 12) + "~~~62adfa152a5eaba5";
    const std::string left = "." + namePart + ".quorrel-tmp~" + HostTagOf(HostName()) + "~"
                             + std::to_string(EndedProcess()) + "~aZ09xy";
    WriteFileText(cars / left, "left by a run that died");

    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {name}, "Torvane.log");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(FolderNames(cars), (std::vector<std::string>{name, name + ".car"}));
}

// A temporary file of a process gone that cannot be removed is named with the reason (a library put into the
// binary with LD_PRELOAD makes its removal fail). Before, it was left without a word.
TEST(TemporaryFilesBinaryTest, ATemporaryFileThatCannotBeRemovedIsNamedWithTheReason)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    const std::string gone = std::to_string(EndedProcess());
    const std::string left = ".Cobra.car.quorrel-tmp~" + HostTagOf(HostName()) + "~" + gone + "~aZ09xy";
    WriteFileText(folder.Path() / "Data/Cars" / left, "left by a run that died");
    ProgramSettings settings;
    settings.environment = {{"LD_PRELOAD", QR_MEMORY_FAILURES},
                            {"QUORREL_FAIL_REMOVING", left},
                            {"QUORREL_FAIL_ERROR", std::to_string(EPERM)}};
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log", settings);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Cars"), (std::vector<std::string>{left, "Cobra", "Cobra.car"}));
    EXPECT_NE(run.log.find("Left the temporary file Data/Cars/" + left + " (made by process " + gone
                           + ", which is gone; it cannot be removed: Operation not permitted)\n"),
              std::string::npos)
        << run.log;
}

}  // namespace
