/*
 * Runs the built torvane binary, as a separate process, in a fresh empty folder and checks
 * everything it leaves behind. For each kind of argument, it compares the whole log (with source
 * positions taken out), the exit code, empty standard output and error, and that Torvane.log is
 * the only entry left in the folder. A second test puts a folder where the log goes, so the log
 * cannot be opened and the fatal line can only appear on standard error.
 */
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Names Torvane.log as the file whose text the run returns in its log field.
ProgramRun RunTorvaneIn(const TempFolder& folder, const std::vector<std::string>& arguments)
{
    return RunProgramIn(QR_TORVANE_BINARY, folder.Path(), arguments, "Torvane.log");
}

TEST(TorvaneBinaryTest, WholeLogAndExitCodeOfEachKindOfArgument)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string log;
        int exitCode;
    };
    // The folder holds no Data tree, so each recognised argument fails at its first file with code
    // 1. An unknown extension or no argument at all selects no build: the log gets only the
    // closing text and the code is 2.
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
        const ProgramRun result = RunTorvaneIn(folder, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(WithoutSourcePosition(result.log), c.log);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error, "");
        // The jobs case tried to make a temporary file, and the failed builds wrote nothing, so
        // the log must still be the only entry.
        EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Torvane.log"});
    }
}

TEST(TorvaneBinaryTest, LogThatCannotBeOpenedFailsOnStandardError)
{
    const TempFolder folder;
    // A folder in the log's place makes its open fail with "Is a directory".
    folder.MakeFolder("Torvane.log");
    const ProgramRun result = RunTorvaneIn(folder, {"Cobra"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(WithoutSourcePosition(result.error), "FATAL ERROR: (position) Cannot open the log Torvane.log (Is a directory)\n");
}

}  // namespace
