/*
 * Calls RunTorvane inside the test process with a table of two fake builds: one logs a progress
 * line and one raises a fatal message. Each test runs in a fresh temporary folder that is also the
 * working folder, and checks the log text and the exit code for a finished run, a run that selects
 * no build, and a fatal run. A fatal message ends the process, so those runs go through
 * EXPECT_EXIT in a child, whose log stays in the shared folder to be read afterwards.
 */
#include "torvane/Torvane.h"

#include "foundation/Debug.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace {

void ProgressBuild(const QenStr& name)
{
    LogStream->Begin(__FILE__, __LINE__) << "building " << name << DebugBuffer::End;
}

void FatalBuild(const QenStr&)
{
    FatalStream->Begin("doomed.cpp", 7) << "boom" << DebugBuffer::End;
}

// The log line is the second field followed by "Data\\", the third field, the argument's stem and
// the fourth field; the build function receives the stem, such as "Thing" for "Thing.fak".
constexpr BuildEntry kBuilds[] = {
    {"fak", "Making Fake file: ", "Fakes\\", ".fak", 4, ProgressBuild},
    {"die", "Making Doomed file: ", "Doomed\\", ".die", 4, FatalBuild},
};

// Runs in a fresh folder as working folder, and checks that every run hands the standard streams back.
class TorvaneTest : public ::testing::Test {
protected:
    int Run(const char* argument)
    {
        std::streambuf* const output = std::cout.rdbuf();
        std::streambuf* const error = std::cerr.rdbuf();
        const int code = RunTorvane(QenStr(argument), kBuilds);
        EXPECT_EQ(std::cout.rdbuf(), output);
        EXPECT_EQ(std::cerr.rdbuf(), error);
        return code;
    }

    TempFolder folder;

private:
    // Declared after folder, so the folder exists before it becomes the working folder, and the
    // old working folder is restored before the folder is deleted.
    ScopedWorkingFolder inFolder_{folder.Path()};
};

TEST_F(TorvaneTest, CompleteRunEndsWithTheClosingTextAndCodeZero)
{
    EXPECT_EQ(Run("Thing.fak"), kExitComplete);
    EXPECT_EQ(folder.ReadFile("Torvane.log"),
              "Making Fake file: Data\\Fakes\\Thing.fak\n"
              "building Thing\n"
              "Finished successfully.. Possibly.0");
}

TEST_F(TorvaneTest, ArgumentSelectingNoBuildEndsWithCodeTwo)
{
    // The earlier log is longer, so a log overwritten without truncation would keep its tail.
    folder.WriteFile("Torvane.log", "the log of an earlier run, longer than this one");
    for (const char* argument : {"Thing.txt", ""}) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(Run(argument), kExitNoBuild);
        EXPECT_EQ(folder.ReadFile("Torvane.log"), "Finished successfully.. Possibly.0");
    }
}

TEST_F(TorvaneTest, FatalMessageEndsTheRunWithCodeOne)
{
    EXPECT_EXIT(RunTorvane(QenStr("Thing.die"), kBuilds), ::testing::ExitedWithCode(kExitFatal), "");
    EXPECT_EQ(folder.ReadFile("Torvane.log"),
              "Making Doomed file: Data\\Doomed\\Thing.die\n"
              "FATAL ERROR: (doomed.cpp:7) boom\n");
}

TEST_F(TorvaneTest, LogThatCannotBeOpenedIsReportedOnStandardError)
{
    folder.MakeFolder("Torvane.log");
    EXPECT_EXIT(RunTorvane(QenStr("Thing.fak"), kBuilds), ::testing::ExitedWithCode(kExitFatal),
                "FATAL ERROR: \\(.*:[0-9]+\\) Cannot open the log Torvane\\.log");
}

}  // namespace
