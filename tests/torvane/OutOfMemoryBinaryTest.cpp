// The torvane binary under an address-space limit (RLIMIT_AS, set in the child before it starts the binary): at
// every limit from where the program cannot start to where the build succeeds, a car build ends either in the
// good car file, byte for byte, or in a fatal message that says memory ran out, with the earlier car file whole
// and no other file in the cars folder.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/GeneratedCar.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier car file";
constexpr uint64_t kMegabyte = 1024 * 1024;
// The limits tried in each of the two stretches of a sweep.
constexpr int kSweepLimits = 24;

// Whether the text says, in any case, that memory ran out.
bool MentionsOutOfMemory(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("out of memory") != std::string::npos;
}

// A data folder with one car to build, and what its unlimited build gives.
class LimitedBuild {
public:
    LimitedBuild(const std::function<void(const fs::path&)>& writeData, std::string carName)
        : car_(std::move(carName)), carFile_(folder_.Path() / "Data/Cars" / (car_ + ".car"))
    {
        writeData(folder_.Path());
        const ProgramRun good = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {car_}, "Torvane.log");
        EXPECT_EQ(good.exitCode, 0) << good.log;
        goodLog_ = good.log;
        goodCar_ = ReadFileBytes(carFile_);
        EXPECT_FALSE(goodCar_.empty());
    }

    size_t GoodCarSize() const { return goodCar_.size(); }

    struct Outcome {
        bool started = false;
        bool built = false;
        // Empty when the run kept to the rules; else what it did wrong.
        std::string fault;
    };

    // One build under the limit after an earlier car file was put in place.
    Outcome Run(uint64_t limit) const
    {
        WriteFileText(carFile_, kEarlier);
        fs::remove(folder_.Path() / "Torvane.log");
        const std::vector<std::string> before = FolderNames(carFile_.parent_path());
        ProgramSettings settings;
        settings.addressSpaceLimit = limit;
        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder_.Path(), {car_}, "Torvane.log", settings);

        Outcome outcome;
        outcome.started = fs::exists(folder_.Path() / "Torvane.log");
        const std::string where = " at a limit of " + std::to_string(limit) + " bytes (exit code "
                                  + std::to_string(run.exitCode) + "); log:\n" + run.log;
        if (run.exitCode == 0) {
            outcome.built = true;
            if (run.log != goodLog_ || ReadFileBytes(carFile_) != goodCar_)
                outcome.fault = "a build passed with another log or car file" + where;
            return outcome;
        }
        if (ReadFileText(carFile_) != kEarlier)
            outcome.fault = "the earlier car file was not kept" + where;
        else if (FolderNames(carFile_.parent_path()) != before)
            outcome.fault = "a file was left in the cars folder" + where;
        // A program that could not reach its entry point (the loader or the runtime's start-up failed) wrote no log.
        else if (outcome.started
                 && (run.exitCode != 1 || LastLogLine(run.log).rfind("FATAL ERROR: ", 0) != 0
                     || !MentionsOutOfMemory(run.log)))
            outcome.fault = "a failure other than a fatal message about memory" + where;
        return outcome;
    }

    // The lowest limit at which test holds, between low (where it does not) and high (where it does), to 64 KB.
    uint64_t Lowest(uint64_t low, uint64_t high, const std::function<bool(const Outcome&)>& test) const
    {
        while (high - low > 64 * 1024) {
            const uint64_t middle = low + (high - low) / 2;
            (test(Run(middle)) ? high : low) = middle;
        }
        return high;
    }

    // Limits from where the program starts to where the build succeeds, and closer together from a little below
    // that on: a car left broken by a step that could not allocate is written only when nothing after that step
    // needs more memory.
    void Sweep() const
    {
        const uint64_t starts = Lowest(kMegabyte, 1024 * kMegabyte, [](const Outcome& o) { return o.started; });
        const uint64_t builds = Lowest(starts / 2, 1024 * kMegabyte, [](const Outcome& o) { return o.built; });
        ASSERT_GT(builds, starts);
        const uint64_t nearBuilds = std::max(starts, builds - builds / 16);
        std::vector<uint64_t> limits;
        for (int i = 0; i < kSweepLimits; ++i) {
            limits.push_back(starts - starts / 64 + (nearBuilds - starts) * i / kSweepLimits);
            limits.push_back(nearBuilds + (builds + builds / 64 - nearBuilds) * i / kSweepLimits);
        }
        int failed = 0;
        for (uint64_t limit : limits) {
            const Outcome outcome = Run(limit);
            failed += outcome.built ? 0 : 1;
            EXPECT_EQ(outcome.fault, "");
        }
        EXPECT_GT(failed, kSweepLimits) << "the sweep should mostly end in failures";
    }

private:
    TempFolder folder_;
    std::string car_;
    fs::path carFile_;
    std::string goodLog_;
    std::vector<uint8_t> goodCar_;
};

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ADDRESS_SANITIZER() \
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: an address-space limit stops it at start"
#else
#define SKIP_UNDER_ADDRESS_SANITIZER()
#endif

TEST(OutOfMemoryBinaryTest, SampleCarUnderEveryAddressSpaceLimit)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    const LimitedBuild build([](const fs::path& folder) { fs::copy(kExamples, folder, fs::copy_options::recursive); },
                             "Cobra");
    build.Sweep();
}

// A car file of several megabytes: three bitmaps and a JPEG of 256 x 256 pixels, 8 meshes of 20,000 triangles of
// which 4 are body meshes with specular copies and paint-on cells. The meshes' welds and copies need the most
// memory of the build.
TEST(OutOfMemoryBinaryTest, LargeCarUnderEveryAddressSpaceLimit)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    const GeneratedCar car{"Large", 51, 8, 20000, 4, true, 256};
    const LimitedBuild build([&](const fs::path& folder) { WriteGeneratedCar(folder, car); }, car.name);
    EXPECT_GT(build.GoodCarSize(), 4 * kMegabyte);
    build.Sweep();
}

}  // namespace
