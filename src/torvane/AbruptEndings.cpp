#include "torvane/AbruptEndings.h"

#include "platform/TemporaryFiles.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kSignalNames[] = {"SIGTERM", "SIGINT", "SIGHUP"};
constexpr size_t kLineSize = PATH_MAX + 64;

char logPath[PATH_MAX];
// One whole fatal line per signal, in the order of AbruptEndings::kSignals, then the line for memory.
char fatalLines[std::size(AbruptEndings::kSignals) + 1][kLineSize];
constexpr size_t kMemoryLine = std::size(AbruptEndings::kSignals);

[[noreturn]] void EndRun(const char* line)
{
    RemoveTemporaryFiles();
    const int log = logPath[0] != '\0' ? ::open(logPath, O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
    if (log >= 0) {
        // A line cut short by a full disk is all that can be done here.
        [[maybe_unused]] const ssize_t written = ::write(log, line, std::strlen(line));
        ::close(log);
    }
    ::_exit(1);
}

void OnEndingSignal(int signal)
{
    // Once the output is being renamed into place the build has done what it was asked; the signal is dropped
    // and the run finishes, so a run never reports a failure with its new output in place.
    if (OutputPlacing())
        return;
    for (size_t i = 0; i < std::size(AbruptEndings::kSignals); ++i) {
        if (AbruptEndings::kSignals[i] == signal)
            EndRun(fatalLines[i]);
    }
    ::_exit(1);
}

void OnMemoryRunOut()
{
    EndRun(fatalLines[kMemoryLine]);
}

}  // namespace

AbruptEndings::AbruptEndings(const std::filesystem::path& log, SourcePosition where)
{
    const std::string& path = log.native();
    logPath[0] = '\0';
    if (path.size() < sizeof logPath)
        std::memcpy(logPath, path.c_str(), path.size() + 1);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        std::snprintf(fatalLines[i], kLineSize, "FATAL ERROR: (%s:%d) Interrupted by %s\n", where.file, where.line,
                      kSignalNames[i]);
    }
    std::snprintf(fatalLines[kMemoryLine], kLineSize, "FATAL ERROR: (%s:%d) Out of memory\n", where.file, where.line);

    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    sigemptyset(&ending.sa_mask);
    // A second ending signal waits while the first is handled.
    for (int signal : kSignals)
        sigaddset(&ending.sa_mask, signal);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &ending, &savedActions_[i]);
    savedNewHandler_ = std::set_new_handler(OnMemoryRunOut);
}

AbruptEndings::~AbruptEndings()
{
    std::set_new_handler(savedNewHandler_);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &savedActions_[i], nullptr);
}
