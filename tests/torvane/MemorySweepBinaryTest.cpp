// The torvane binary with every allocation failing from the n-th on (a library put into it with LD_PRELOAD), for
// every n from the first allocation of the program to one past its last, on each sample build: the car Cobra, the
// decal pack Stickers and the jobs pack Jobs. Each run ends either in the new output, byte for byte, with exit
// code 0 and the log of an unhindered run, or in exit code 1 with "Out of memory" as its last line (in the log,
// or on standard error before the log is open), the earlier output whole and no other file beside it. Runs go
// several at a time, each in a scratch copy of the sample of its own.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier output";
constexpr const char* kOutOfMemory = "FATAL ERROR: (position) Out of memory";
// Runs at a time.
constexpr size_t kWorkers = 4;
// Faults reported in full; the rest are counted.
constexpr int kFaultsShown = 5;
// How far past the unhindered run's count the sweep may go to find a run that builds.
constexpr unsigned long kBeyond = 64;

struct SampleBuild {
    const char* argument;
    const char* output;
};

// A scratch copy of the sample with its car built (the jobs build reads it).
class SampleCopy {
public:
    SampleCopy()
    {
        fs::copy(kExamples, folder_.Path(), fs::copy_options::recursive);
        const ProgramRun car = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {"Cobra"}, "Torvane.log");
        EXPECT_EQ(car.exitCode, 0) << car.log;
    }

    const fs::path& Path() const { return folder_.Path(); }

private:
    TempFolder folder_;
};

class MemorySweep {
public:
    MemorySweep(const SampleBuild& build, const std::vector<std::unique_ptr<SampleCopy>>& copies)
        : build_(build), copies_(copies)
    {
        const fs::path& folder = copies_[0]->Path();
        const fs::path count = folder / "allocations";
        ProgramSettings settings;
        settings.environment = {{"LD_PRELOAD", QR_MEMORY_FAILURES}, {"QUORREL_COUNT_ALLOCATIONS", count.string()}};
        const ProgramRun good = RunProgramIn(QR_TORVANE_BINARY, folder, {build.argument}, "Torvane.log", settings);
        EXPECT_EQ(good.exitCode, 0) << good.log;
        goodLog_ = good.log;
        goodOutput_ = ReadFileBytes(folder / build.output);
        allocations_ = std::stoul(ReadFileText(count));
        fs::remove(count);
        names_ = FolderNames((folder / build.output).parent_path());
    }

    unsigned long Allocations() const { return allocations_; }

    // Runs every n, kWorkers at a time, up to the count of the unhindered run and on until a run builds (a run
    // may allocate a few times more or less than another: the temporary file's name holds the process id); then
    // puts the good output back in every copy. Returns whether a run built.
    bool Run()
    {
        bool built = false;
        for (unsigned long first = 1; first <= allocations_ || (!built && first <= allocations_ + kBeyond);
             first += kWorkers) {
            std::vector<std::unique_ptr<StartedProgram>> runs;
            for (size_t w = 0; w < kWorkers; ++w)
                runs.push_back(Start(*copies_[w], first + w));
            for (size_t w = 0; w < runs.size(); ++w)
                built = Check(*copies_[w], first + w, runs[w]->Wait("Torvane.log")) || built;
        }
        if (faults_ > kFaultsShown)
            ADD_FAILURE() << faults_ - kFaultsShown << " more runs failed as above";
        for (const auto& copy : copies_)
            WriteFileBytes(copy->Path() / build_.output, goodOutput_);
        return built;
    }

private:
    std::unique_ptr<StartedProgram> Start(const SampleCopy& copy, unsigned long failFrom) const
    {
        WriteFileText(copy.Path() / build_.output, kEarlier);
        fs::remove(copy.Path() / "Torvane.log");
        ProgramSettings settings;
        settings.environment = {{"LD_PRELOAD", QR_MEMORY_FAILURES},
                                {"QUORREL_FAIL_ALLOCATIONS_FROM", std::to_string(failFrom)}};
        return std::make_unique<StartedProgram>(QR_TORVANE_BINARY, copy.Path(), std::vector<std::string>{build_.argument},
                                                settings);
    }

    // Whether the run built the output; a run that broke the rules is reported.
    bool Check(const SampleCopy& copy, unsigned long failFrom, const ProgramRun& run)
    {
        const fs::path output = copy.Path() / build_.output;
        std::string fault;
        if (run.exitCode == 0) {
            if (ReadFileBytes(output) != goodOutput_ || run.log != goodLog_)
                fault = "passed with another output or log";
        } else if (run.exitCode != 1) {
            fault = "ended otherwise than by a fatal message";
        } else if (WithoutSourcePosition(LastLogLine(run.log.empty() ? run.error : run.log)) != kOutOfMemory) {
            fault = "ended by a fatal message other than running out of memory";
        } else if (ReadFileText(output) != kEarlier) {
            fault = "did not keep the earlier output";
        }
        if (fault.empty() && FolderNames(output.parent_path()) != names_)
            fault = "left a file beside the output";
        if (!fault.empty() && ++faults_ <= kFaultsShown) {
            ADD_FAILURE() << build_.argument << " with allocations failing from the " << failFrom << "th on "
                          << fault << " (exit code " << run.exitCode << ")\nlog:\n"
                          << run.log << "\nstandard error:\n"
                          << run.error;
        }
        return run.exitCode == 0;
    }

    const SampleBuild& build_;
    const std::vector<std::unique_ptr<SampleCopy>>& copies_;
    std::string goodLog_;
    std::vector<uint8_t> goodOutput_;
    std::vector<std::string> names_;
    unsigned long allocations_ = 0;
    int faults_ = 0;
};

TEST(MemorySweepBinaryTest, EveryAllocationOfEachSampleBuildFailingInTurn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's runtime must come first among the binary's libraries and owns malloc: no "
                    "library can be put before it with LD_PRELOAD";
#endif
    std::vector<std::unique_ptr<SampleCopy>> copies;
    for (size_t w = 0; w < kWorkers; ++w)
        copies.push_back(std::make_unique<SampleCopy>());
    const SampleBuild builds[] = {
        {"Cobra", "Data/Cars/Cobra.car"},
        {"Stickers.dpk", "Data/Decals/Stickers.dpk"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk"},
    };
    for (const SampleBuild& build : builds) {
        SCOPED_TRACE(build.argument);
        MemorySweep sweep(build, copies);
        ASSERT_GT(sweep.Allocations(), 100u);
        EXPECT_TRUE(sweep.Run()) << "no run built the output";
    }
}

}  // namespace
