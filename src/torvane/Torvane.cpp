/*
 * Drives one run: it opens the log, routes the message streams through RunEnding::Output and hands
 * the log's descriptor to RunEnding. It then runs the chosen build, closes the log and maps the
 * outcome to an exit code.
 */
#include "torvane/Torvane.h"

#include "foundation/Debug.h"
#include "torvane/RunEnding.h"
#include "torvane/TorvaneLog.h"

#include <cerrno>
#include <cstring>
#include <iostream>

int RunTorvane(const QenStr& argument, std::span<const BuildEntry> builds)
{
    TorvaneLog log;
    const bool logOpen = log.Open();
    // Saved at once, before DebugInit can overwrite errno, so that the fatal message names the
    // open's own error.
    const int logError = errno;
    DebugInit(RunEnding::Output);
    if (!logOpen) {
        FatalStream->Begin(__FILE__, __LINE__) << "Cannot open the log " << TorvaneLog::kFileName << " ("
                                               << std::strerror(logError) << ")" << DebugBuffer::End;
        return kExitFatal;
    }
    RunEnding::WriteInto(log.Descriptor());

    const std::optional<BuildChoice> choice = ChooseBuild(argument, builds);
    if (choice)
        RunBuild(*choice);

    DebugShutdown();
    std::cout << "Finished successfully.. Possibly." << 0;
    // A run whose log could not be written has not told its end.
    if (!log.Close())
        RunEnding::LogLost(errno);
    return choice ? kExitComplete : kExitNoBuild;
}
