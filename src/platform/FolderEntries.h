#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

// The entries of a folder, listed whole. A listing that a signal breaks off (EINTR) is made again from the start;
// error says why a folder could not be listed whole (the entries listed until then are answered).
std::vector<std::filesystem::directory_entry> FolderEntries(const std::filesystem::path& folder, std::error_code& error);
