/*
 * Lists one folder level's entry names without recursing, stops quietly at the first iterator
 * error and sorts the names by byte value.
 */
#include "support/FolderNames.h"

#include <algorithm>
#include <system_error>

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
