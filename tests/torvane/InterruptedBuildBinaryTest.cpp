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

// For each ending signal: the car build over an earlier car file, stopped at the test hook named (the cars folder
// then holds extraWhileStopped names more than before), sent the signal and let go on. check is given the copy,
// the run, the signal's name and the cars folder's names before the build.
template <typename Check>
void SignalTheCarBuildAt(const char* hook, size_t extraWhileStopped, Check check)
{
    const std::pair<int, const char*> signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        const CobraCopy copy;
        WriteFileText(copy.Cars() / "Cobra.car", kEarlier);
        const std::vector<std::string> before = FolderNames(copy.Cars());

        const std::unique_ptr<StartedProgram> build = copy.Start("Cobra", true, hook);
        ASSERT_EQ(build->WaitForStopOrEnd(), StartedProgram::State::kStopped);
        EXPECT_EQ(FolderNames(copy.Cars()).size(), before.size() + extraWhileStopped);
        build->Signal(signal);
        build->Signal(SIGCONT);
        check(copy, build->Wait("Torvane.log"), std::string(name), before);
    }
}

// Each ending signal drops the staged car file and ends the run with a fatal line naming the signal; the earlier
// car file stays as it was and nothing else is left in the cars folder.
TEST(InterruptedBuildBinaryTest, AnEndingSignalWhileTheCarIsStagedKeepsTheEarlierCarAndNoTemporaryFile)
{
    SignalTheCarBuildAt("QUORREL_TEST_STOP_WHEN_STAGED", 1,
                        [](const CobraCopy& copy, const ProgramRun& run, const std::string& name,
                           const std::vector<std::string>& before) {
                            EXPECT_EQ(run.exitCode, 1);
                            EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)),
                                      "FATAL ERROR: (position) Interrupted by " + name);
                            EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), kEarlier);
                            EXPECT_EQ(FolderNames(copy.Cars()), before);
                        });
}

// Once the new car file is in place the build has done its work: an ending signal then is dropped, and the run
// reports the success it is.
TEST(InterruptedBuildBinaryTest, AnEndingSignalOnceTheCarIsInPlaceLetsTheRunFinish)
{
    SignalTheCarBuildAt("QUORREL_TEST_STOP_WHEN_PLACED", 0,
                        [](const CobraCopy& copy, const ProgramRun& run, const std::string&,
                           const std::vector<std::string>& before) {
                            EXPECT_EQ(run.exitCode, 0) << run.log;
                            EXPECT_EQ(LastLogLine(run.log), "Finished successfully.. Possibly.0");
                            EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), copy.goodCar);
                            EXPECT_EQ(FolderNames(copy.Cars()), before);
                        });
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

// A jobs build reads each car file twice, its header and then the whole. Started while a car build holds the cars
// folder (its car file staged), it waits until the new car is in place and reads that one; before, it read the
// earlier car file and refused.
TEST(InterruptedBuildBinaryTest, AJobsBuildWaitsForACarBuildHoldingTheCarsFolder)
{
    const CobraCopy copy;
    const fs::path pack = copy.folder.Path() / "Data/Jobs/Jobs.jpk";
    const ProgramRun reference = RunProgramIn(QR_TORVANE_BINARY, copy.folder.Path(), {"Jobs.jpk"}, "Torvane.log");
    ASSERT_EQ(reference.exitCode, 0) << reference.log;
    const std::string goodPack = ReadFileText(pack);
    WriteFileText(copy.Cars() / "Cobra.car", kEarlier);
    WriteFileText(pack, "earlier jobs pack");

    const std::unique_ptr<StartedProgram> car = copy.Start("Cobra", true);
    ASSERT_EQ(car->WaitForStopOrEnd(), StartedProgram::State::kStopped);
    const std::unique_ptr<StartedProgram> jobs = copy.Start("Jobs.jpk", false);
    EXPECT_EQ(jobs->WaitForStopOrEnd(1.0), StartedProgram::State::kRunning)
        << "the jobs build read the cars folder while the car build held it";

    car->Signal(SIGCONT);
    const ProgramRun carRun = car->Wait("Torvane.log");
    EXPECT_EQ(carRun.exitCode, 0) << carRun.log;
    // Both write the same log file; the exit code and the pack tell the story.
    const ProgramRun jobsRun = jobs->Wait("Torvane.log");
    EXPECT_EQ(jobsRun.exitCode, 0) << jobsRun.log;
    EXPECT_TRUE(ReadFileText(pack) == goodPack) << "the jobs pack differs from the one built on the new car";
    EXPECT_EQ(ReadFileText(copy.Cars() / "Cobra.car"), copy.goodCar);
}

}  // namespace
