#include "torvane/Torvane.h"

#include "foundation/Debug.h"
#include "platform/TemporaryFiles.h"
#include "torvane/AbruptEndings.h"
#include "torvane/TorvaneLog.h"

#include <iostream>
#include <new>

namespace {

// A fatal message ends the process on the spot, wherever it was raised (the car check reads game code that reports
// its own fatals): a file still waiting under its temporary name must not outlive it.
void TorvaneOutput(int level, const char* text)
{
    if (level == 1)
        RemoveTemporaryFiles();
    DebugDefaultOutput(level, text);
}

}  // namespace

int RunTorvane(const QenStr& argument, std::span<const BuildEntry> builds)
{
    TorvaneLog log;
    bool logOpen = false;
    bool memoryRanOut = false;
    try {
        logOpen = log.Open();
    } catch (const std::bad_alloc&) {
        memoryRanOut = true;
    }
    DebugInit(TorvaneOutput);
    if (memoryRanOut) {
        FatalStream->Begin(__FILE__, __LINE__) << "Out of memory" << DebugBuffer::End;
        return kExitFatal;
    }
    if (!logOpen) {
        FatalStream->Begin(__FILE__, __LINE__) << "Cannot open the log " << TorvaneLog::kFileName << DebugBuffer::End;
        return kExitFatal;
    }

    const AbruptEndings endings(log.Path());
    const std::optional<BuildChoice> choice = ChooseBuild(argument, builds);
    if (choice) {
        try {
            RunBuild(*choice);
        } catch (const std::bad_alloc&) {
            // An array size out of range, which never reaches the new handler. Unwinding has dropped the build's
            // temporary file and given its memory back.
            FatalStream->Begin(__FILE__, __LINE__) << "Out of memory" << DebugBuffer::End;
            return kExitFatal;
        }
    }

    DebugShutdown();
    std::cout << "Finished successfully.. Possibly." << 0;
    return choice ? kExitComplete : kExitNoBuild;
}
