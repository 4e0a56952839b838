/*
 * Lists a folder into a vector, starting over from empty whenever a signal interrupts the listing.
 */
#include "platform/FolderEntries.h"

std::vector<std::filesystem::directory_entry> FolderEntries(const std::filesystem::path& folder, std::error_code& error)
{
    std::vector<std::filesystem::directory_entry> entries;
    do {
        // Clearing both drops what the interrupted attempt gathered.
        entries.clear();
        error.clear();
        std::filesystem::directory_iterator it(folder, error);
        for (std::filesystem::directory_iterator end; !error && it != end; it.increment(error))
            entries.push_back(*it);
    } while (error == std::errc::interrupted);
    return entries;
}
