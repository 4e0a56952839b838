#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Every regular file below folder, at any depth, sorted by path; empty when the folder holds none or is missing.
std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder);

// The whole contents of a file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file);
