/*
 * Carries a build's output from its writer to its place in two calls that must come in order.
 * StageOutput closes the writer into a staged ReplacingFile and logs the temporaries left beside
 * it. PlaceOutput then seals and commits that same file, and environment hooks can stop the
 * process after either step.
 */
#include "torvane/StagedOutput.h"

#include "foundation/Debug.h"
#include "platform/FileReplace.h"
#include "tagfile/TagFileWriter.h"
#include "torvane/RunEnding.h"

#include <csignal>
#include <cstdlib>

namespace {

void StopForTests(const char* hook)
{
    if (std::getenv(hook) != nullptr)
        std::raise(SIGSTOP);
}

}  // namespace

std::unique_ptr<ReplacingFile> StageOutput(TagFileWriter& writer)
{
    std::unique_ptr<ReplacingFile> staged = writer.CloseStaged();
    if (staged == nullptr)
        return nullptr;
    for (const std::string& left : staged->LeftTemporaries()) {
        if (LogStream != nullptr)
            LogStream->Begin(__FILE__, __LINE__) << "Left the temporary file " << left.c_str() << DebugBuffer::End;
    }
    StopForTests("QUORREL_TEST_STOP_WHEN_STAGED");
    return staged;
}

bool PlaceOutput(ReplacingFile& staged)
{
    if (!staged.Seal())
        return false;
    // Called after Seal and before Commit, so an ending signal that comes during the sync still
    // ends the run with the earlier output whole.
    RunEnding::OutputPlacing();
    if (!staged.Commit())
        return false;
    StopForTests("QUORREL_TEST_STOP_WHEN_PLACED");
    return true;
}

QenStr CouldNotWrite(const QenStr& path, const std::string& reason)
{
    return QenStr("Couldn't write file: ") + path + " (" + reason.c_str() + ")";
}
