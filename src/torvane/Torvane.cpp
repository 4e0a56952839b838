#include "torvane/Torvane.h"

#include "foundation/Debug.h"
#include "platform/StagedFiles.h"
#include "torvane/TorvaneLog.h"

#include <iostream>

namespace {

// A fatal message ends the process on the spot, wherever it was raised (the car check reads game code that reports
// its own fatals): a car file still waiting under its temporary name must not outlive it.
void TorvaneOutput(int level, const char* text)
{
    if (level == 1)
        RemoveStagedFiles();
    DebugDefaultOutput(level, text);
}

}  // namespace

int RunTorvane(const QenStr& argument, std::span<const BuildEntry> builds)
{
    TorvaneLog log;
    const bool logOpen = log.Open();
    DebugInit(TorvaneOutput);
    if (!logOpen) {
        FatalStream->Begin(__FILE__, __LINE__) << "Cannot open the log " << TorvaneLog::kFileName << DebugBuffer::End;
        return kExitFatal;
    }

    const std::optional<BuildChoice> choice = ChooseBuild(argument, builds);
    if (choice)
        RunBuild(*choice);

    DebugShutdown();
    std::cout << "Finished successfully.. Possibly." << 0;
    return choice ? kExitComplete : kExitNoBuild;
}
