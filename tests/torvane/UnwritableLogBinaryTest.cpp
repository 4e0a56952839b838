// The torvane binary when its log takes nothing (a link to /dev/full, a file-size limit): a fatal line the log
// refuses goes to the standard error the program was started with, and a run whose log could not be written ends
// with exit code 1 and a line saying so there, even when its build finished. Before, such a run ended with exit
// code 1 and nothing said anywhere, or with exit code 0 and no last log line.

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier car";

class UnwritableLogTest : public ::testing::Test {
protected:
    UnwritableLogTest()
    {
        fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
        const ProgramRun built = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log");
        EXPECT_EQ(built.exitCode, 0) << built.log;
        builtCar = ReadFileBytes(Car());
        WriteFileText(Car(), kEarlier);
        fs::remove(folder.Path() / "Torvane.log");
    }

    fs::path Car() const { return folder.Path() / "Data/Cars/Cobra.car"; }
    void LogToFullDevice() const { fs::create_symlink("/dev/full", folder.Path() / "Torvane.log"); }

    TempFolder folder;
    std::vector<uint8_t> builtCar;
};

TEST_F(UnwritableLogTest, AFatalLineTheLogRefusesGoesToStandardError)
{
    LogToFullDevice();
    fs::remove(folder.Path() / "Data/Cars/Cobra/Cobra.3ds");
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutSourcePosition(run.error),
              "FATAL ERROR: (position) error loading mesh: Data\\Cars\\Cobra\\Cobra.3ds\n");
    EXPECT_EQ(ReadFileText(Car()), kEarlier);
}

// Under a limit of 300 bytes per file: the log is full before the car is written (its progress lines take more),
// the car does not fit, and the standard error file has room for the fatal line.
TEST_F(UnwritableLogTest, UnderAFileSizeLimitTheWritesFatalLineGoesToStandardError)
{
    ProgramSettings settings;
    settings.fileSizeLimit = 300;
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log", settings);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.log.size(), 300u);
    EXPECT_EQ(run.log.find("FATAL ERROR"), std::string::npos);
    EXPECT_EQ(WithoutSourcePosition(run.error),
              "FATAL ERROR: (position) Couldn't write file: Data\\Cars\\Cobra.car (cannot write Data/Cars/Cobra.car: "
              "File too large)\n");
    EXPECT_EQ(ReadFileText(Car()), kEarlier);
    EXPECT_EQ(FolderNames(Car().parent_path()), (std::vector<std::string>{"Cobra", "Cobra.car"}));
}

TEST_F(UnwritableLogTest, AnEndingSignalsFatalLineTheLogRefusesGoesToStandardError)
{
    LogToFullDevice();
    ProgramSettings settings;
    settings.environment = {{"QUORREL_TEST_STOP_WHEN_STAGED", "1"}};
    StartedProgram program(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, settings);
    ASSERT_EQ(program.WaitForStopOrEnd(), StartedProgram::State::kStopped);
    program.Signal(SIGTERM);
    program.Signal(SIGCONT);
    const ProgramRun run = program.Wait("Torvane.log");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutSourcePosition(run.error), "FATAL ERROR: (position) Interrupted by SIGTERM\n");
    EXPECT_EQ(ReadFileText(Car()), kEarlier);
    EXPECT_EQ(FolderNames(Car().parent_path()), (std::vector<std::string>{"Cobra", "Cobra.car"}));
}

// The build finished and its car is in place, but the run could not say so: it does not claim success.
TEST_F(UnwritableLogTest, ARunWhoseLogCouldNotBeWrittenEndsWithExitCodeOne)
{
    LogToFullDevice();
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutSourcePosition(run.error),
              "FATAL ERROR: (position) Couldn't write the log Torvane.log (No space left on device)\n");
    EXPECT_EQ(ReadFileBytes(Car()), builtCar);
}

// A log that is a FIFO nobody reads would hold the run at its open for ever: the run is refused at once.
TEST_F(UnwritableLogTest, ALogThatIsAFifoNobodyReadsIsRefused)
{
    ASSERT_EQ(::mkfifo((folder.Path() / "Torvane.log").c_str(), 0600), 0);
    // The FIFO is not read afterwards either: a log file of another name, absent, stands for it.
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "no log");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutSourcePosition(run.error),
              "FATAL ERROR: (position) Cannot open the log Torvane.log (No such device or address)\n");
    EXPECT_EQ(ReadFileText(Car()), kEarlier);
}

// The reading end of a FIFO log, opened before the run without waiting, so that the run finds a reader.
class FifoReader {
public:
    explicit FifoReader(const fs::path& fifo) : descriptor_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~FifoReader() { Leave(); }

    bool Ready() const { return descriptor_ >= 0; }
    void Leave()
    {
        if (descriptor_ >= 0)
            ::close(std::exchange(descriptor_, -1));
    }
    // What the pipe holds now (a small log fits in it whole).
    std::string Take() const
    {
        std::string taken;
        char buffer[4096];
        for (ssize_t n; (n = ::read(descriptor_, buffer, sizeof buffer)) > 0;)
            taken.append(buffer, static_cast<size_t>(n));
        return taken;
    }

private:
    int descriptor_;
};

// A FIFO that is read gets the whole log, and the build its car.
TEST_F(UnwritableLogTest, ALogThatIsAFifoBeingReadGetsTheLog)
{
    const fs::path log = folder.Path() / "Torvane.log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    const FifoReader reader(log);
    ASSERT_TRUE(reader.Ready());
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "no log");
    EXPECT_EQ(run.exitCode, 0) << run.error;
    EXPECT_EQ(LastLogLine(reader.Take()), "Finished successfully.. Possibly.0");
    EXPECT_EQ(ReadFileBytes(Car()), builtCar);
}

// A reader that leaves the FIFO while the run goes on: the log takes nothing more, which is said on standard error
// with exit code 1, as for a full one.
TEST_F(UnwritableLogTest, ALogThatIsAFifoWhoseReaderLeavesEndsTheRun)
{
    const fs::path log = folder.Path() / "Torvane.log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    FifoReader reader(log);
    ASSERT_TRUE(reader.Ready());
    ProgramSettings settings;
    settings.environment = {{"QUORREL_TEST_STOP_WHEN_STAGED", "1"}};
    StartedProgram program(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, settings);
    ASSERT_EQ(program.WaitForStopOrEnd(), StartedProgram::State::kStopped);
    reader.Leave();
    program.Signal(SIGCONT);
    const ProgramRun run = program.Wait("no log");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutSourcePosition(run.error),
              "FATAL ERROR: (position) Couldn't write the log Torvane.log (Broken pipe)\n");
}

}  // namespace
