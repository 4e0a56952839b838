#pragma once

#include <string_view>

// The temporary files this process has made and not yet put in place or removed (ReplacingFile), kept where a
// signal handler can reach them: a small fixed table of path texts that is read without allocating. A slot is
// filled before it is marked used and marked unused before it is reused, so a handler that interrupts either
// step sees a whole path or none. Single-threaded, like the rest of the process-wide state.

// Lists a file before it is made, so that no moment passes with the file made and not listed: pattern is
// mkstemp's pattern, and the answer is the listed text, which the caller hands to mkstemp to fill in. Null when
// it cannot be listed (every slot is taken or the path is too long).
char* ListTemporaryFile(std::string_view pattern);
void UnlistTemporaryFile(std::string_view path);
// Whether a listed file, in whatever folder, has this file name.
bool IsListedTemporaryName(std::string_view fileName);
// Deletes every listed file and empties the table, for a process that is about to end without putting them in
// place. Uses unlink(2) alone, so a signal handler may call it.
void RemoveTemporaryFiles() noexcept;
