/*
 * Runs a program under test in a forked child that moves into the given folder, sends standard
 * output and error to files in a private temporary folder, and applies environment, host name,
 * limits and ignored signals before execv. The parent polls or waits for it; Wait then reads the
 * exit code, a log file in the folder and both streams, and the destructor kills a child still
 * running and removes the temporary folder. The last two functions trim output text for
 * comparison.
 */
#include "support/ProgramRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace {

bool WriteText(const char* file, const std::string& text)
{
    const int descriptor = ::open(file, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // A short write counts as failure; the /proc map files take their content in a single write.
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    return written;
}

// Gives this (child) process a host name of its own: in a UTS namespace, made directly where this process may,
// else inside a user namespace of its own that maps its user and group to themselves.
bool SetOwnHostName(const std::string& name)
{
    if (::unshare(CLONE_NEWUTS) != 0) {
        const std::string user = std::to_string(::getuid());
        const std::string group = std::to_string(::getgid());
        // An unprivileged process must write deny to setgroups before writing gid_map; each map
        // gives exactly one id, its own, mapped to itself.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWUTS) != 0 || !WriteText("/proc/self/setgroups", "deny")
            || !WriteText("/proc/self/uid_map", user + " " + user + " 1")
            || !WriteText("/proc/self/gid_map", group + " " + group + " 1"))
            return false;
    }
    return ::sethostname(name.data(), name.size()) == 0;
}

std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::error_code error;
    // Missing files and folders give an empty string.
    if (!std::filesystem::is_regular_file(file, error))
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

StartedProgram::StartedProgram(const std::string& binary, const std::filesystem::path& folder,
                               const std::vector<std::string>& arguments, const ProgramSettings& settings)
    : folder_(folder)
{
    char pattern[] = "/tmp/quorrel-streams-XXXXXX";
    // Without the temporary folder no child is started and streams_ stays empty, so Wait reads no
    // streams.
    if (::mkdtemp(pattern) == nullptr)
        return;
    streams_ = pattern;
    const std::string outputPath = (streams_ / "out").string();
    const std::string errorPath = (streams_ / "err").string();
    // argv is built before fork and holds pointers into binary and arguments; execv needs it to
    // end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ == 0) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Setup failures end the child with 126, a failed host name with kNoHostName, and an execv
        // that returns with 127.
        if (::chdir(folder.c_str()) != 0 || output < 0 || error < 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0)
            ::_exit(126);
        for (const auto& [name, value] : settings.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        if (settings.hostName && !SetOwnHostName(*settings.hostName))
            ::_exit(kNoHostName);
        for (const auto& [resource, value] : {std::pair{RLIMIT_AS, settings.addressSpaceLimit},
                                              std::pair{RLIMIT_FSIZE, settings.fileSizeLimit}}) {
            // A limit of 0 leaves that resource as it was; any other value sets both the soft and
            // hard limits.
            const rlimit limit{value, value};
            if (value != 0 && ::setrlimit(resource, &limit) != 0)
                ::_exit(126);
        }
        for (int signal : settings.ignoredSignals)
            ::signal(signal, SIG_IGN);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
}

StartedProgram::~StartedProgram()
{
    // A child that is still running is killed and reaped, so it leaves no zombie.
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    std::error_code ignored;
    if (!streams_.empty())
        std::filesystem::remove_all(streams_, ignored);
}

StartedProgram::State StartedProgram::WaitForStopOrEnd(double timeoutSeconds)
{
    if (pid_ <= 0 || ended_)
        return State::kEnded;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        int status = 0;
        // A negative timeout blocks until the child stops or ends; otherwise the loop polls every
        // 5 ms until the deadline, and WUNTRACED makes stops visible.
        const pid_t answered = ::waitpid(pid_, &status, timeoutSeconds < 0 ? WUNTRACED : WUNTRACED | WNOHANG);
        if (answered == pid_ && WIFSTOPPED(status))
            return State::kStopped;
        // An error from waitpid is taken to mean the child has ended.
        if (answered == pid_ || answered < 0) {
            ended_ = true;
            status_ = status;
            return State::kEnded;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return State::kRunning;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void StartedProgram::Signal(int signal) const
{
    if (pid_ > 0 && !ended_)
        ::kill(pid_, signal);
}

ProgramRun StartedProgram::Wait(const std::string& logName)
{
    if (pid_ > 0 && !ended_) {
        ::waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    ProgramRun result;
    // exitCode is set only for a normal exit, not for death by a signal.
    if (pid_ > 0 && WIFEXITED(status_))
        result.exitCode = WEXITSTATUS(status_);
    result.log = ReadWholeFile(folder_ / logName);
    if (!streams_.empty()) {
        result.output = ReadWholeFile(streams_ / "out");
        result.error = ReadWholeFile(streams_ / "err");
    }
    return result;
}

ProgramRun RunProgramIn(const std::string& binary, const std::filesystem::path& folder,
                        const std::vector<std::string>& arguments, const std::string& logName,
                        const ProgramSettings& settings)
{
    StartedProgram program(binary, folder, arguments, settings);
    return program.Wait(logName);
}

std::string WithoutSourcePosition(std::string text)
{
    const std::string prefix = "FATAL ERROR: (";
    // Each "(file:123) " after the prefix becomes "(position) ": "FATAL ERROR: (Main.cpp:42) boom"
    // gives "FATAL ERROR: (position) boom", while matches without digits after the last colon are
    // left alone.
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

std::string LastLogLine(const std::string& log)
{
    std::string text = log;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // With no newline, rfind gives npos and npos + 1 wraps to 0, so the whole text is returned;
    // "a\nb\n" gives "b".
    return text.substr(text.rfind('\n') + 1);
}
