#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a run of a program left behind: its exit code (-1 when it did not end normally), the log it wrote in its
// working folder, and its own standard streams.
struct ProgramRun {
    int exitCode = -1;
    std::string log;
    std::string output;
    std::string error;
};

// Runs binary with the arguments in the working folder `folder` (without a shell), its standard streams captured
// into files of their own; log is the file logName in folder afterwards.
ProgramRun RunProgramIn(const std::string& binary, const std::filesystem::path& folder,
                        const std::vector<std::string>& arguments, const std::string& logName);

// Fatal messages start with the reporting source position "(file:line) ", which moves with every edit of the
// source; it becomes "(position) ".
std::string WithoutSourcePosition(std::string text);

// The last line of a log, without its line end.
std::string LastLogLine(const std::string& log);
