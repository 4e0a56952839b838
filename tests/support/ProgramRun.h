#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// What a run of a program left behind: its exit code (-1 when it did not end normally), the log it wrote in its
// working folder, and its own standard streams.
struct ProgramRun {
    int exitCode = -1;
    std::string log;
    std::string output;
    std::string error;
};

// How a program is started beyond its arguments.
struct ProgramSettings {
    // The program's address-space limit (RLIMIT_AS) in bytes; 0 leaves the limit as it is.
    uint64_t addressSpaceLimit = 0;
    // The largest file the program may write (RLIMIT_FSIZE) in bytes; 0 leaves the limit as it is.
    uint64_t fileSizeLimit = 0;
    // Variables added to the program's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // The host name the program sees, set in a namespace of its own (CLONE_NEWUTS, inside a user namespace when
    // this process may not make one by itself). Where neither can be made the program is not started and its
    // exit code is kNoHostName.
    std::optional<std::string> hostName;
    // Signals the program starts with ignored, as nohup or a shell's background job starts it.
    std::vector<int> ignoredSignals;
};

constexpr int kNoHostName = 125;

// A program started (without a shell) in the working folder `folder`, its standard streams captured into files
// of their own, and not yet waited for. A program still running when the object goes is killed.
class StartedProgram {
public:
    StartedProgram(const std::string& binary, const std::filesystem::path& folder,
                   const std::vector<std::string>& arguments, const ProgramSettings& settings = {});
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram();

    enum class State { kRunning, kStopped, kEnded };
    // Waits until the program stops (SIGSTOP) or ends, at most timeoutSeconds (for ever when negative), and says
    // which came first; kRunning when neither came in time.
    State WaitForStopOrEnd(double timeoutSeconds = -1.0);
    void Signal(int signal) const;
    // Waits for the end (a stopped program must be continued first); log is the file logName in the folder.
    ProgramRun Wait(const std::string& logName);

private:
    std::filesystem::path folder_;
    std::filesystem::path streams_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Runs binary with the arguments in the working folder `folder` to its end; log is the file logName in folder
// afterwards.
ProgramRun RunProgramIn(const std::string& binary, const std::filesystem::path& folder,
                        const std::vector<std::string>& arguments, const std::string& logName,
                        const ProgramSettings& settings = {});

// Fatal messages start with the reporting source position "(file:line) ", which moves with every edit of the
// source; it becomes "(position) ".
std::string WithoutSourcePosition(std::string text);

// The last line of a log, without its line end.
std::string LastLogLine(const std::string& log);
