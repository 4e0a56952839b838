#pragma once

#include <cstdint>
#include <vector>

// Reads a whole file through lstream (so from disk or from an archive) into bytes: the length is found by
// seeking to the end (on disk, where reading finds it), and the stream is closed before returning. False when the
// file cannot be opened, is longer than 4 GiB - 1, or does not deliver all its bytes.
bool ReadWholeFile(const char* fileName, std::vector<std::uint8_t>& bytes);
