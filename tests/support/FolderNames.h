#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The names of the entries of a folder (files, folders, hidden ones too), sorted; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);
