#pragma once

#include "foundation/QenStr.h"

#include <memory>
#include <string>

class ReplacingFile;
class TagFileWriter;

// The two steps of every build's output: the file is written whole under its temporary name (staged), and put in
// place only then (for a car, once it has passed its checks). The rename that puts it in place is where a run has
// done what it was asked: from there on it finishes whatever comes.
//
// Test hooks: with QUORREL_TEST_STOP_WHEN_STAGED (or _PLACED) set, the process stops itself (SIGSTOP) once the
// output is staged (or put in place), so that a test can interrupt the build there or start another one beside it.

// Ends the writer's file and leaves it staged; the temporary files of other writers of the output that were
// left beside it are logged. Null when it could not be written (writer.Error() says why).
std::unique_ptr<ReplacingFile> StageOutput(TagFileWriter& writer);

// Puts the staged file in place: seals it (ReplacingFile::Seal), still under its temporary name, then renames it
// over the output; the ending signals are ignored from right before the rename on (RunEnding::OutputPlacing), so
// one that comes while the file is synced ends the run with the earlier output whole. False when it could not be
// put in place (staged.Error() says why).
bool PlaceOutput(ReplacingFile& staged);

// "Couldn't write file: <path> (<reason>)".
QenStr CouldNotWrite(const QenStr& path, const std::string& reason);
