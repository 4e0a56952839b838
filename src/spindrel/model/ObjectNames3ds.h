#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The editor's own small reader of 3D Studio files: it walks the chunks of a ".3ds" file and collects the object
// names (and the names of some view records) into a process-wide table, which the parts form reads in slot order.
// Everything else in the file is passed over. Names keep at most 11 characters.
//
// The walk scans the data of chunks it does not handle word by word, as the editor always has: a word equal to
// an id handled at that level starts a sub-chunk there. Chunk ends are clamped to their parent and lie at least
// 6 bytes past their start; a read past the end of the file ends the walk, keeping the names read before it.

// Reads the file at path (a Windows-form path, resolved by the host path layer). When it cannot be opened the
// table keeps what it held; otherwise the table is replaced by the file's names, each of which is also written
// to out as a line.
void Load3dsObjectNames(const char* path, std::ostream& out);
// The same, writing the lines to the standard output.
void Load3dsObjectNames(const char* path);

// The name table, in slot order.
const std::vector<std::string>& ObjectNameTable();
int ObjectNameCount();
// The name in slot, or null outside 0 to count - 1.
const char* ObjectName(int slot);
// The view records counted by the last read; its scan of a view layout stops once more than 3 were read.
int ObjectNameViewCount();

// Empties the table and the view-record count (tests).
void ResetObjectNames();
