#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Files written in full under a temporary name and not yet put in place (ReplacingFile::Stage). While one waits,
// this process finds it at its target: ResolveHostPath answers the temporary file for the target's path, and
// FindFiles lists the target's name in its folder. So a new file can be read back and checked before it replaces
// the old one, which other processes go on seeing until then. Paths are host paths as HostPathForWriting gives
// them; process-wide, single-threaded.

void StageFile(const std::filesystem::path& target, const std::filesystem::path& temporary);
void UnstageFile(const std::filesystem::path& target);
bool AnyFileStaged();
// Deletes every staged temporary file and forgets it: for a process that is about to end without placing them.
void RemoveStagedFiles();
// The temporary file staged for target; nullopt when none is.
std::optional<std::filesystem::path> StagedFileFor(const std::filesystem::path& target);
// The names of the staged targets in folder.
std::vector<std::string> StagedNamesIn(const std::filesystem::path& folder);
