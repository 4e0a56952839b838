#pragma once

#include "torvane/BuildTable.h"

#include <span>

// Exit codes of a run. A fatal message ends the process with 1 on its own (the message streams' default
// output); the log's last line tells the same story in words.
constexpr int kExitComplete = 0;
constexpr int kExitFatal = 1;
constexpr int kExitNoBuild = 2;

// One run of the compiler on the command tail: opens the log, connects the standard streams and the message
// streams (RunEnding::Output) to it, runs the build the argument selects and closes with the fixed last text.
// Returns the exit code; a fatal message inside a build ends the process instead, and so do memory running out
// and the ending signals where RunEnding is installed. When the log cannot be opened, that is reported as a fatal
// message, with the reason, on the process's own standard error stream.
int RunTorvane(const QenStr& argument, std::span<const BuildEntry> builds);
