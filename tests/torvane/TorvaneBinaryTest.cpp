#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct RunResult {
    int exitCode = -1;
    std::string log;
    std::string output;  // the process's own standard output
    std::string error;   // the process's own standard error
};

// Runs the built torvane with the working folder `folder`, capturing its own standard streams beside it.
RunResult RunTorvaneIn(const TempFolder& folder, const std::vector<std::string>& arguments)
{
    const TempFolder streams;
    const std::string outputPath = (streams.Path() / "out").string();
    const std::string errorPath = (streams.Path() / "err").string();
    std::vector<char*> argv = {const_cast<char*>(QR_TORVANE_BINARY)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::chdir(folder.Path().c_str()) != 0 || output < 0 || error < 0 || ::dup2(output, 1) < 0
            || ::dup2(error, 2) < 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    RunResult result;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.log = folder.ReadFile("Torvane.log");
    result.output = streams.ReadFile("out");
    result.error = streams.ReadFile("err");
    return result;
}

// Fatal messages start with the reporting source position "(file:line) ", which moves with every edit of the
// source; it becomes "(position) ".
std::string WithoutSourcePosition(std::string text)
{
    const std::string prefix = "FATAL ERROR: (";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t open = at + prefix.size();
        const size_t close = text.find(") ", open);
        const size_t colon = text.rfind(':', close);
        if (close == std::string::npos || colon == std::string::npos || colon < open || colon + 1 == close
            || text.find_first_not_of("0123456789", colon + 1) != close)
            continue;
        text.replace(open, close - open, "position");
    }
    return text;
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(TorvaneBinaryTest, WholeLogAndExitCodeOfEachKindOfArgument)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string log;
        int exitCode;
    };
    const Case cases[] = {
        {"car name", {"Cobra"},
         "Making Car file: Data\\Cars\\Cobra.car\n"
         "FATAL ERROR: (position) Couldn't open spec file: Data\\Cars\\Cobra\\Cobra.spec\n",
         1},
        {"decal pack name with upper-case extension", {"Decals1.DPK"},
         "Making Decals pack: Data\\Decals\\Decals1.dpk\n"
         "FATAL ERROR: (position) Couldn't open decaldata file: Data\\Decals/Decals1/Decals1.txt\n",
         1},
        {"jobs pack name", {"Jobs.jpk"},
         "Making Jobs pack: Data\\Jobs\\Jobs.jpk\n"
         "FATAL ERROR: (position) Couldn't write file: Data\\Jobs\\Jobs.jpk (cannot create a temporary file beside "
         "Data/Jobs/Jobs.jpk: No such file or directory)\n",
         1},
        {"editor's launch line: leading blank skipped, trailing blanks kept", {" ", "Cobra  "},
         "Making Car file: Data\\Cars\\Cobra  .car\n"
         "FATAL ERROR: (position) Couldn't open spec file: Data\\Cars\\Cobra  \\Cobra  .spec\n",
         1},
        {"unknown extension", {"x.dp"}, "Finished successfully.. Possibly.0", 2},
        {"no argument", {}, "Finished successfully.. Possibly.0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const RunResult result = RunTorvaneIn(folder, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(WithoutSourcePosition(result.log), c.log);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"Torvane.log"});
    }
}

TEST(TorvaneBinaryTest, LogThatCannotBeOpenedFailsOnStandardError)
{
    const TempFolder folder;
    folder.MakeFolder("Torvane.log");
    const RunResult result = RunTorvaneIn(folder, {"Cobra"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(WithoutSourcePosition(result.error), "FATAL ERROR: (position) Cannot open the log Torvane.log\n");
}

}  // namespace
