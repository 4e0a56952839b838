#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names (without folder) of the entries in the pattern's folder whose names match its last component, a
// wildcard of '*' (any run of characters) and '?' (one character) compared without regard to ASCII case. Folders
// are passed over; any other entry is named, a FIFO or a link that leads nowhere too, for the caller to name when
// it cannot be read. Sorted by name with ASCII letters folded to upper case, so '_' sorts after the letters;
// callers write this order into their outputs. A folder that does not exist gives no names; one that cannot be
// listed whole goes through CheckFileFailure (OutOfMemory.h) first.
std::vector<std::string> FindFiles(std::string_view windowsPattern);
