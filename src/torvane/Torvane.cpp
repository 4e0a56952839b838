#include "torvane/Torvane.h"

#include "foundation/Debug.h"
#include "torvane/TorvaneLog.h"

#include <iostream>

int RunTorvane(const QenStr& argument, std::span<const BuildEntry> builds)
{
    TorvaneLog log;
    const bool logOpen = log.Open();
    DebugInit(DebugDefaultOutput);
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
