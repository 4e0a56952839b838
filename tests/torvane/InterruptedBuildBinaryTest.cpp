// The torvane binary interrupted from outside: a signal while the car file waits under its temporary name, a
// run killed there, a signal once it is in place, and two builds writing into one cars folder at once. The test hooks
// QUORREL_TEST_STOP_WHEN_STAGED and _PLACED make the build stop itself (SIGSTOP) once the car file is staged or
// put in place.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier car file";

// A scratch copy of the examples folder, with the good car file of its sample built once.
class CobraCopy {
public:
    CobraCopy()
    {
        fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        goodCar = ReadFileText(Cars() / "Cobra.car");
    }

    fs::path Cars() const { return folder.Path() / "Data/Cars"; }

    // The car build of name, stopping at the test hook named (none when empty).
    std::unique_ptr<StartedProgram> Start(const std::string& name, bool stopWhenStaged,
                                          const char* hook = "QUORREL_TEST_STOP_WHEN_STAGED") const
    {
        ProgramSettings settings;
        if (stopWhenStaged)
            settings.environment.emplace_back(hook, "1");
        return std::make_unique<StartedProgram>(QR_TORVANE_BINARY, folder.Path(), std::vector<std::string>{name},
                                                settings);
    }

    // A copy of the car's folder under another name, with the same car id.
    void CopyCar(const std::string& name) const
    {
        fs::copy(Cars() / "Cobra", Cars() / name);
        fs::rename(Cars() / name / "Cobra.spec", Cars() / name / (name + ".spec"));
    }

    TempFolder folder;
    std::string goodCar;
};

// Each ending signal drops the staged car file and ends the run with a fatal line naming the signal; the earlier
// car file stays as it was and nothing else is left in the cars folder.
TEST(InterruptedBuildBinaryTest, AnEndingSignalWhileTheCarIsStagedKeepsTheEarlierCarAndNoTemporaryFile)
{
    const std::pair<int, const char*> signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        const CobraCopy copy;
        WriteFileText(copy.Cars() / "Cobra.car", kEarlier);
        const std::vector<std::string> before = FolderNames(copy.Cars());

        const std::unique_ptr<StartedProgram> build = copy.Start("Cobra", true);
        ASSERT_EQ(build->WaitForStopOrEnd(), StartedProgram::State::kStopped);
        EXPECT_EQ(FolderNames(copy.Cars()).size(), before.size() + 1) << "the staged car file waits in the folder";
        build->Signal(signal);
        build->Signal(SIGCONT);
        const ProgramRun run = build->Wait("Torvane.log");

        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)),
                  std::string("FATAL ERROR: (position) Interrupted by ") + name);
        EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), kEarlier);
        EXPECT_EQ(FolderNames(copy.Cars()), before);
    }
}

// Once the new car file is in place the build has done its work: an ending signal then is dropped, and the run
// reports the success it is.
TEST(InterruptedBuildBinaryTest, AnEndingSignalOnceTheCarIsInPlaceLetsTheRunFinish)
{
    const std::pair<int, const char*> signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        const CobraCopy copy;
        WriteFileText(copy.Cars() / "Cobra.car", kEarlier);
        const std::vector<std::string> before = FolderNames(copy.Cars());

        const std::unique_ptr<StartedProgram> build = copy.Start("Cobra", true, "QUORREL_TEST_STOP_WHEN_PLACED");
        ASSERT_EQ(build->WaitForStopOrEnd(), StartedProgram::State::kStopped);
        build->Signal(signal);
        build->Signal(SIGCONT);
        const ProgramRun run = build->Wait("Torvane.log");

        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(LastLogLine(run.log), "Finished successfully.. Possibly.0");
        EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), copy.goodCar);
        EXPECT_EQ(FolderNames(copy.Cars()), before);
    }
}

// SIGKILL cannot be caught: the staged file stays behind, and the next build of the car removes it.
TEST(InterruptedBuildBinaryTest, TheNextBuildRemovesWhatAKilledBuildOfTheCarLeft)
{
    const CobraCopy copy;
    WriteFileText(copy.Cars() / "Cobra.car", kEarlier);
    const std::vector<std::string> before = FolderNames(copy.Cars());
    {
        const std::unique_ptr<StartedProgram> killed = copy.Start("Cobra", true);
        ASSERT_EQ(killed->WaitForStopOrEnd(), StartedProgram::State::kStopped);
        killed->Signal(SIGKILL);
        EXPECT_EQ(killed->Wait("Torvane.log").exitCode, -1);
    }
    ASSERT_EQ(FolderNames(copy.Cars()).size(), before.size() + 1);
    EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), kEarlier);

    const ProgramRun next = RunProgramIn(QR_TORVANE_BINARY, copy.folder.Path(), {"Cobra"}, "Torvane.log");
    EXPECT_EQ(next.exitCode, 0) << next.log;
    EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), copy.goodCar);
    EXPECT_EQ(FolderNames(copy.Cars()), before);
}

// Two builds of cars with one id: the second cannot stage its car file while the first holds the folder (it is
// given a second to get there), so it checks after the first has put its car in place, and refuses.
TEST(InterruptedBuildBinaryTest, ASecondBuildIntoTheFolderWaitsForTheFirstAndSeesItsCar)
{
    const CobraCopy copy;
    fs::remove(copy.Cars() / "Cobra.car");
    copy.CopyCar("Cobra2");

    const std::unique_ptr<StartedProgram> first = copy.Start("Cobra", true);
    ASSERT_EQ(first->WaitForStopOrEnd(), StartedProgram::State::kStopped);
    const std::unique_ptr<StartedProgram> second = copy.Start("Cobra2", true);
    const StartedProgram::State secondMeanwhile = second->WaitForStopOrEnd(1.0);
    EXPECT_EQ(secondMeanwhile, StartedProgram::State::kRunning)
        << "the second build staged its car file while the first held the folder";

    // Both go on from where they are.
    first->Signal(SIGCONT);
    if (secondMeanwhile == StartedProgram::State::kStopped)
        second->Signal(SIGCONT);
    const ProgramRun firstRun = first->Wait("Torvane.log");
    EXPECT_EQ(firstRun.exitCode, 0) << firstRun.log;
    if (secondMeanwhile == StartedProgram::State::kRunning
        && second->WaitForStopOrEnd() == StartedProgram::State::kStopped)
        second->Signal(SIGCONT);
    const ProgramRun secondRun = second->Wait("Torvane.log");
    EXPECT_EQ(secondRun.exitCode, 1);
    EXPECT_EQ(LastLogLine(WithoutSourcePosition(secondRun.log)),
              "FATAL ERROR: (position) Car id 7 is also used by the car file: Data\\Cars\\Cobra.car");
    EXPECT_EQ(FolderNames(copy.Cars()), (std::vector<std::string>{"Cobra", "Cobra.car", "Cobra2"}));
    EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), copy.goodCar);
}

// Started together, without a hook, builds of two cars with one id leave one car file: whichever stages first
// passes and the other refuses.
TEST(InterruptedBuildBinaryTest, TwoBuildsOfOneCarIdStartedTogetherLeaveOneCarFile)
{
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const CobraCopy copy;
        fs::remove(copy.Cars() / "Cobra.car");
        copy.CopyCar("Cobra2");
        const std::unique_ptr<StartedProgram> cobra = copy.Start("Cobra", false);
        const std::unique_ptr<StartedProgram> cobra2 = copy.Start("Cobra2", false);
        // Both write the same log file; the exit codes tell the story.
        const int cobraExit = cobra->Wait("Torvane.log").exitCode;
        const int cobra2Exit = cobra2->Wait("Torvane.log").exitCode;

        EXPECT_TRUE((cobraExit == 0 && cobra2Exit == 1) || (cobraExit == 1 && cobra2Exit == 0))
            << "exit codes " << cobraExit << " and " << cobra2Exit;
        std::vector<std::string> expected = {"Cobra", "Cobra2", cobraExit == 0 ? "Cobra.car" : "Cobra2.car"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(copy.Cars()), expected);
    }
}

}  // namespace
