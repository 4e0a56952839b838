#include "torvane/FatalSignals.h"

#include "platform/TemporaryFiles.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kSignalNames[] = {"SIGTERM", "SIGINT", "SIGHUP"};

char logPath[PATH_MAX];
// One whole fatal line per signal, in the order of FatalSignals::kSignals.
char fatalLines[std::size(FatalSignals::kSignals)][PATH_MAX + 64];

void EndRun(int signal)
{
    RemoveTemporaryFiles();
    for (size_t i = 0; i < std::size(FatalSignals::kSignals); ++i) {
        if (FatalSignals::kSignals[i] != signal || logPath[0] == '\0')
            continue;
        const int log = ::open(logPath, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (log >= 0) {
            // A line cut short by a full disk is all that can be done here.
            [[maybe_unused]] const ssize_t written = ::write(log, fatalLines[i], std::strlen(fatalLines[i]));
            ::close(log);
        }
    }
    ::_exit(1);
}

}  // namespace

FatalSignals::FatalSignals(const std::filesystem::path& log, SourcePosition where)
{
    const std::string& path = log.native();
    logPath[0] = '\0';
    if (path.size() < sizeof logPath)
        std::memcpy(logPath, path.c_str(), path.size() + 1);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        std::snprintf(fatalLines[i], sizeof fatalLines[i], "FATAL ERROR: (%s:%d) Interrupted by %s\n", where.file,
                      where.line, kSignalNames[i]);
    }

    struct sigaction ending {};
    ending.sa_handler = EndRun;
    sigemptyset(&ending.sa_mask);
    // A second ending signal waits while the first is handled.
    for (int signal : kSignals)
        sigaddset(&ending.sa_mask, signal);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &ending, &saved_[i]);
}

FatalSignals::~FatalSignals()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &saved_[i], nullptr);
}
