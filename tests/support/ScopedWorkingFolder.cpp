/*
 * Switches the process's working folder on construction and restores the saved one on destruction,
 * ignoring any restore error.
 */
#include "support/ScopedWorkingFolder.h"

#include <system_error>

ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}
