#include "support/CorpusFiles.h"

#include <algorithm>
#include <system_error>

std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code unreadable;
        if (it->is_regular_file(unreadable))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
