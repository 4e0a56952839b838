#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// The names of the temporary files that replacing a file makes beside it:
//
//     "." + the file's name + ".quorrel-tmp~" + host + "~" + process id + "~" + six letters or digits
//
// The mark ".quorrel-tmp~" is this tool chain's own, so a name that only looks alike (a user's ".Cobra.car.backup",
// another program's ".Cobra.car.a8ZkQ1") is never taken for one; the host and the process say who made the file,
// so a file left by a process that is gone can be told from the file of a writer still at work.

// mkstemp's pattern for a file named targetName, made by this process on this host: it ends in "XXXXXX".
std::string TemporaryNamePattern(const std::string& targetName);

struct TemporaryMaker {
    std::string host;
    pid_t process = 0;
};

// Who made the temporary file fileName of the file named targetName; nullopt when fileName is no such name.
std::optional<TemporaryMaker> TemporaryMakerOf(const std::string& fileName, const std::string& targetName);

// This host's name as temporary names write it: letters, digits, '.' and '-' kept, anything else '_'.
std::string ThisHost();
