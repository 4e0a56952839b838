#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A program run (without a shell) in the working folder `folder` under ptrace, and sent a signal as it enters one
// chosen system call: the n-th counted from the first rename (rename, renameat, renameat2), that rename being
// the first. Every signal the program receives is passed on to it as it would be without the tracer. Its
// standard streams go nowhere; environment is added to its environment.
struct SignalledRun {
    // -1 when it did not end normally.
    int exitCode = -1;
    // Whether the program came to that system call (and so was sent the signal).
    bool signalled = false;
    // The system calls it entered from the first rename on, that rename included.
    int callsFromRename = 0;
    // The file logName in folder afterwards.
    std::string log;
};

SignalledRun RunSignalledAfterRename(const std::string& binary, const std::filesystem::path& folder,
                                     const std::vector<std::string>& arguments, const std::string& logName, int signal,
                                     int systemCall,
                                     const std::vector<std::pair<std::string, std::string>>& environment = {});
