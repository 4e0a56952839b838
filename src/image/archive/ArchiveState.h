#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/archive/ArchiveEntry.h"

class ScrambleTable;

// The process-wide archive layer behind lstream: one ".dat" archive open per process, its directory (kept once
// read), and the scramble table that the streams share. Paths are Windows texts; they become host paths only
// where a file is opened.

// The archive that holds a path: its name, where its directory starts, and the length of the path's prefix that
// named it (the inner name starts after the separator that follows).
struct ArchiveCandidate {
    std::string archiveName;
    std::uint32_t dataStart = 0;
    std::size_t prefixLength = 0;
};

// Nothing when the path exists on disk (disk files always win) or no leading part of it names an archive. For
// Data\Cars\Car.3ds the candidates are Data.dat, Data\Cars.dat and Data\Cars\Car.3ds.dat, in that order.
std::optional<ArchiveCandidate> FindArchiveForPath(std::string_view path);

// The data start (the first zero byte's offset + 17) when the file is an archive, else 0.
std::uint32_t ProbeArchiveHeader(std::string_view archiveName);

// True when the archive named (compared without regard to case) is the open one.
bool IsOpenArchive(std::string_view archiveName);
// Closes the open archive (forgetting its directory) and opens the named one; false when it cannot be opened.
bool OpenArchiveFile(std::string_view archiveName);
// Closes the open archive file and forgets its name and directory.
void CloseArchiveFile();

// Reads the chained directory of the open archive from dataStart. A chain that does not move forward ends the
// read.
bool ReadArchiveDirectory(std::uint32_t dataStart);
// The last entry in chain order whose name equals innerName without regard to case, or null.
const ArchiveEntry* FindArchiveEntry(std::string_view innerName);
// The directory in chain order.
const std::vector<ArchiveEntry>& ArchiveDirectoryEntries();

// Opens the entry's stored bytes and decodes them (decipher, unscramble, decompress); nothing when the entry
// cannot be opened: its sizes do not fit the file, it is enciphered without a key, or it does not decode to
// its decoded size.
std::optional<std::vector<std::uint8_t>> ReadArchiveEntry(const ArchiveEntry& entry);

// The shared scramble table, created (and seeded) when none exists; every stream close destroys it.
ScrambleTable& ArchiveScrambleTable();
void DestroyArchiveScrambleTable();

// Back to the state at start-up: no archive, no directory, no table, no key. For tests.
void ResetArchiveState();
