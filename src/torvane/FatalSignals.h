#pragma once

#include "foundation/SourcePosition.h"

#include <csignal>
#include <filesystem>
#include <iterator>

// While alive, SIGTERM, SIGINT and SIGHUP end the run as a fatal message does: every temporary file of the
// process is deleted (TemporaryFiles.h), a fatal line naming the signal is appended to the log, and the process
// ends with exit code 1. The handler does only what is safe in a signal handler (unlink, open, write, _exit):
// the log's path and the lines are made when the object is. The handlers it replaced come back when it goes.
class FatalSignals {
public:
    // log: the log file the lines are appended to; where: the place the lines name.
    explicit FatalSignals(const std::filesystem::path& log, SourcePosition where = {});
    FatalSignals(const FatalSignals&) = delete;
    FatalSignals& operator=(const FatalSignals&) = delete;
    ~FatalSignals();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    struct sigaction saved_[std::size(kSignals)] = {};
};
