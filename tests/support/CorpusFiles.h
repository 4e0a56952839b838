#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/FileBytes.h"

// Every regular file below folder, at any depth, sorted by path; empty when the folder holds none or is missing.
std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder);
