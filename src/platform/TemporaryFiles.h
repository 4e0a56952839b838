#pragma once

#include <filesystem>

// The temporary files this process has made and not yet put in place or removed (ReplacingFile), kept where a
// signal handler can reach them: a small fixed table of path texts that is read without allocating. A slot is
// filled before it is marked used and marked unused before it is reused, so a handler that interrupts either
// step sees a whole path or none. Single-threaded, like the rest of the process-wide state.

// Lists path; false when it cannot be listed (every slot is taken or the path is too long).
bool ListTemporaryFile(const std::filesystem::path& path);
void UnlistTemporaryFile(const std::filesystem::path& path);
// Deletes every listed file and empties the table, for a process that is about to end without putting them in
// place. Uses unlink(2) alone, so a signal handler may call it.
void RemoveTemporaryFiles() noexcept;
