#pragma once

#include "foundation/SourcePosition.h"

#include <csignal>
#include <filesystem>
#include <iterator>
#include <new>

// While alive, what comes from outside the data ends the run as a fatal message does: the signals SIGTERM, SIGINT
// and SIGHUP, and memory running out (the new handler, so an allocation failure is never taken for something
// else, wherever it happens). Every temporary file of the process is deleted (TemporaryFiles.h), a fatal line
// saying what happened is appended to the log, and the process ends with exit code 1. Only what is safe in a
// signal handler is done then (unlink, open, write, _exit), without allocating: the log's path and the lines are
// made when the object is. The handlers it replaced come back when it goes.
class AbruptEndings {
public:
    // log: the log file the lines are appended to; where: the place the lines name.
    explicit AbruptEndings(const std::filesystem::path& log, SourcePosition where = {});
    AbruptEndings(const AbruptEndings&) = delete;
    AbruptEndings& operator=(const AbruptEndings&) = delete;
    ~AbruptEndings();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    struct sigaction savedActions_[std::size(kSignals)] = {};
    std::new_handler savedNewHandler_ = nullptr;
};
