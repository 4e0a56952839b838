// The torvane binary sent the signals that end a process, on each sample build (the car Cobra, the decal pack
// Stickers, the jobs pack Jobs): while its output waits under its temporary name, each ending signal ends the run
// with a fatal line naming it, the earlier output whole and nothing left beside it; from the rename on, a signal
// at any system call lets the run finish with the new output in place. SIGPIPE and SIGXFSZ are ignored, and a
// file-size limit ends the run through the write that fails.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/SignalledRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier output";
constexpr const char* kFinished = "Finished successfully.. Possibly.0";
// The leak check at the end of a sanitizer build traces the program itself, which it cannot while the test does.
const std::vector<std::pair<std::string, std::string>> kTracedEnvironment = {{"ASAN_OPTIONS", "detect_leaks=0"}};

struct SampleBuild {
    const char* argument;
    const char* output;
    // The output as the log names it.
    const char* logName;
};

constexpr SampleBuild kBuilds[] = {
    {"Cobra", "Data/Cars/Cobra.car", "Data\\Cars\\Cobra.car"},
    {"Stickers.dpk", "Data/Decals/Stickers.dpk", "Data\\Decals/Stickers.dpk"},
    {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Data\\Jobs\\Jobs.jpk"},
};

struct NamedSignal {
    int number;
    std::string name;
};

// Every signal whose default action ends the process and that comes from outside it; glibc's real-time signals
// run from 34 to 64.
std::vector<NamedSignal> EndingSignals()
{
    return {{SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},      {SIGQUIT, "SIGQUIT"},   {SIGUSR1, "SIGUSR1"},
            {SIGUSR2, "SIGUSR2"},     {SIGALRM, "SIGALRM"},    {SIGTERM, "SIGTERM"},   {SIGSTKFLT, "SIGSTKFLT"},
            {SIGXCPU, "SIGXCPU"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},  {SIGIO, "SIGIO"},
            {SIGPWR, "SIGPWR"},       {34, "SIGRTMIN+0"},      {35, "SIGRTMIN+1"},     {64, "SIGRTMIN+30"}};
}

// A scratch copy of the sample with its car built (the jobs build reads it), and what each build gives there.
class SampleCopy {
public:
    SampleCopy()
    {
        fs::copy(kExamples, folder_.Path(), fs::copy_options::recursive);
        for (const SampleBuild& build : kBuilds) {
            const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {build.argument}, "Torvane.log");
            EXPECT_EQ(run.exitCode, 0) << run.log;
            goodOutputs_.push_back(ReadFileBytes(Output(build)));
        }
    }

    fs::path Output(const SampleBuild& build) const { return folder_.Path() / build.output; }
    const std::vector<uint8_t>& GoodOutput(const SampleBuild& build) const
    {
        return goodOutputs_[static_cast<size_t>(&build - kBuilds)];
    }
    const fs::path& Path() const { return folder_.Path(); }

    // Puts an earlier output in place and removes the log; returns the names beside the output.
    std::vector<std::string> Prepare(const SampleBuild& build) const
    {
        WriteFileText(Output(build), kEarlier);
        fs::remove(folder_.Path() / "Torvane.log");
        return FolderNames(Output(build).parent_path());
    }

    void Restore(const SampleBuild& build) const { WriteFileBytes(Output(build), GoodOutput(build)); }

private:
    TempFolder folder_;
    std::vector<std::vector<uint8_t>> goodOutputs_;
};

// The build stopped with its output staged (the test hook), sent the signal and let go on; started with the
// signals ignored.
ProgramRun SignalWhileStaged(const SampleCopy& copy, const SampleBuild& build, int signal,
                             const std::vector<int>& ignored = {})
{
    ProgramSettings settings;
    settings.environment = {{"QUORREL_TEST_STOP_WHEN_STAGED", "1"}};
    settings.ignoredSignals = ignored;
    StartedProgram program(QR_TORVANE_BINARY, copy.Path(), {build.argument}, settings);
    EXPECT_EQ(program.WaitForStopOrEnd(), StartedProgram::State::kStopped);
    program.Signal(signal);
    program.Signal(SIGCONT);
    return program.Wait("Torvane.log");
}

// A run that the signal ended as a refused build ends: exit code 1, a fatal line naming the signal, the earlier
// output whole and nothing new beside it (before: the names beside the output when the run started).
void ExpectEndedBy(const NamedSignal& signal, int exitCode, const std::string& log, const SampleCopy& copy,
                   const SampleBuild& build, const std::vector<std::string>& before)
{
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(LastLogLine(WithoutSourcePosition(log)), "FATAL ERROR: (position) Interrupted by " + signal.name);
    EXPECT_EQ(ReadFileText(copy.Output(build)), kEarlier);
    EXPECT_EQ(FolderNames(copy.Output(build).parent_path()), before);
}

TEST(EndingSignalsBinaryTest, EachEndingSignalWhileTheOutputIsStagedEndsTheRunAndKeepsTheEarlierOutput)
{
    const SampleCopy copy;
    for (const SampleBuild& build : kBuilds) {
        for (const NamedSignal& signal : EndingSignals()) {
            SCOPED_TRACE(std::string(build.argument) + " " + signal.name);
            const std::vector<std::string> before = copy.Prepare(build);
            const ProgramRun run = SignalWhileStaged(copy, build, signal.number);
            ExpectEndedBy(signal, run.exitCode, run.log, copy, build, before);
        }
        copy.Restore(build);
    }
}

// SIGPIPE and SIGXFSZ always; an ending signal that the run was started with ignored (nohup, a shell's background
// job) too.
TEST(EndingSignalsBinaryTest, SigpipeSigxfszAndSignalsIgnoredFromTheStartAreIgnoredWhileTheOutputIsStaged)
{
    const SampleCopy copy;
    for (const SampleBuild& build : kBuilds) {
        for (const auto& [signal, ignoredFromTheStart] :
             {std::pair{NamedSignal{SIGPIPE, "SIGPIPE"}, false}, std::pair{NamedSignal{SIGXFSZ, "SIGXFSZ"}, false},
              std::pair{NamedSignal{SIGHUP, "SIGHUP"}, true}, std::pair{NamedSignal{SIGINT, "SIGINT"}, true}}) {
            SCOPED_TRACE(std::string(build.argument) + " " + signal.name);
            const std::vector<std::string> before = copy.Prepare(build);
            const ProgramRun run = SignalWhileStaged(copy, build, signal.number,
                                                     ignoredFromTheStart ? std::vector<int>{signal.number}
                                                                         : std::vector<int>{});
            EXPECT_EQ(run.exitCode, 0) << run.log;
            EXPECT_EQ(LastLogLine(run.log), kFinished);
            EXPECT_EQ(ReadFileBytes(copy.Output(build)), copy.GoodOutput(build));
            EXPECT_EQ(FolderNames(copy.Output(build).parent_path()), before);
        }
    }
}

// While the staged output is synced, before its rename, the run has not yet done what it was asked: an ending
// signal there ends it as while staged. Before, the signals were ignored from there on and the run went on to
// put its output in place.
TEST(EndingSignalsBinaryTest, AnEndingSignalWhileTheStagedOutputIsSyncedEndsTheRunAndKeepsTheEarlierOutput)
{
    const SampleCopy copy;
    for (const SampleBuild& build : kBuilds) {
        for (const NamedSignal& signal : EndingSignals()) {
            SCOPED_TRACE(std::string(build.argument) + " " + signal.name);
            const std::vector<std::string> before = copy.Prepare(build);
            // The first fsync of the run is the staged output's.
            const SignalledRun run = RunSignalled(QR_TORVANE_BINARY, copy.Path(), {build.argument}, "Torvane.log",
                                                  CountedFrom::kFsync, signal.number, 1, kTracedEnvironment);
            EXPECT_TRUE(run.signalled);
            ExpectEndedBy(signal, run.exitCode, run.log, copy, build, before);
        }
        copy.Restore(build);
    }
}

// Once the rename has begun the run has done what it was asked. Before, a signal there ended the run as killed
// (exit codes 129, 130, 143, no last log line), or made the folder's sync fail, with the new output in place.
TEST(EndingSignalsBinaryTest, AnEndingSignalAtEachSystemCallFromTheRenameOnLetsTheRunFinish)
{
    constexpr size_t kWorkers = 4;
    std::vector<std::unique_ptr<SampleCopy>> copies;
    for (size_t w = 0; w < kWorkers; ++w)
        copies.push_back(std::make_unique<SampleCopy>());
    const std::vector<NamedSignal> signals = EndingSignals();
    for (const SampleBuild& build : kBuilds) {
        SCOPED_TRACE(build.argument);
        // How many system calls the build makes from its rename on.
        copies[0]->Prepare(build);
        const int calls =
            RunSignalled(QR_TORVANE_BINARY, copies[0]->Path(), {build.argument}, "Torvane.log", CountedFrom::kRename,
                         SIGTERM, 0, kTracedEnvironment)
                .callsCounted;
        ASSERT_GT(calls, 1);

        // Each worker takes the next signal and system call until all are done; what went wrong is kept per worker
        // and reported here.
        std::atomic<size_t> next{0};
        const size_t total = signals.size() * static_cast<size_t>(calls);
        std::vector<std::vector<std::string>> faults(kWorkers);
        std::vector<std::thread> workers;
        for (size_t w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                const SampleCopy& copy = *copies[w];
                for (size_t item = next++; item < total; item = next++) {
                    const NamedSignal& signal = signals[item % signals.size()];
                    const int call = static_cast<int>(item / signals.size()) + 1;
                    const std::vector<std::string> before = copy.Prepare(build);
                    const SignalledRun run =
                        RunSignalled(QR_TORVANE_BINARY, copy.Path(), {build.argument}, "Torvane.log",
                                     CountedFrom::kRename, signal.number, call, kTracedEnvironment);
                    if (run.exitCode != 0 || LastLogLine(run.log) != kFinished
                        || ReadFileBytes(copy.Output(build)) != copy.GoodOutput(build)
                        || FolderNames(copy.Output(build).parent_path()) != before) {
                        faults[w].push_back(signal.name + " at system call " + std::to_string(call) + ": exit code "
                                            + std::to_string(run.exitCode) + ", log:\n" + run.log);
                    }
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        for (const std::vector<std::string>& found : faults) {
            for (const std::string& fault : found)
                ADD_FAILURE() << fault;
        }
    }
}

// Under a file-size limit smaller than the output a write fails (SIGXFSZ is ignored): the run ends with the
// write's fatal message, the earlier output whole and no temporary file. Before, the signal killed the process and
// left the temporary file.
TEST(EndingSignalsBinaryTest, AFileSizeLimitEndsTheRunThroughTheFailingWrite)
{
    const SampleCopy copy;
    for (const SampleBuild& build : kBuilds) {
        SCOPED_TRACE(build.argument);
        const std::vector<std::string> before = copy.Prepare(build);
        ProgramSettings settings;
        // Room for the log, not for the output.
        settings.fileSizeLimit = 1024;
        ASSERT_GT(copy.GoodOutput(build).size(), settings.fileSizeLimit);
        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, copy.Path(), {build.argument}, "Torvane.log", settings);
        EXPECT_EQ(run.exitCode, 1) << run.log;
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)),
                  std::string("FATAL ERROR: (position) Couldn't write file: ") + build.logName + " (cannot write "
                      + build.output + ": File too large)");
        EXPECT_EQ(ReadFileText(copy.Output(build)), kEarlier);
        EXPECT_EQ(FolderNames(copy.Output(build).parent_path()), before);
        copy.Restore(build);
    }
}

}  // namespace
