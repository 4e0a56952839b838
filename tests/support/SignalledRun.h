#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A program run (without a shell) in the working folder `folder` under ptrace, and sent a signal as it enters one
// chosen system call: the n-th counted from the first call of a kind (rename: rename, renameat or renameat2;
// fsync), that call being the first. Every signal the program receives is passed on to it as it would be without
// the tracer. Its standard streams go nowhere; environment is added to its environment.
struct SignalledRun {
    // -1 when it did not end normally.
    int exitCode = -1;
    // Whether the program came to that system call (and so was sent the signal).
    bool signalled = false;
    // The system calls it entered from the first call of the kind on, that call included.
    int callsCounted = 0;
    // The file logName in folder afterwards.
    std::string log;
};

// The kind of system call from whose first call the calls are counted.
enum class CountedFrom { kRename, kFsync };

SignalledRun RunSignalled(const std::string& binary, const std::filesystem::path& folder,
                          const std::vector<std::string>& arguments, const std::string& logName, CountedFrom from,
                          int signal, int systemCall,
                          const std::vector<std::pair<std::string, std::string>>& environment = {});
