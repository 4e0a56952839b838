/*
 * Finds the outside test corpora named at build time and lists their files, turning filesystem
 * errors into false or empty results rather than exceptions.
 */
#include "support/CorpusFiles.h"

#include <algorithm>
#include <system_error>

std::filesystem::path CorporaRoot()
{
    return QR_CORPORA_DIR;
}

bool CorporaPresent()
{
    const std::filesystem::path root = CorporaRoot();
    std::error_code error;
    const bool empty = std::filesystem::is_empty(root, error);
    // A missing or unreadable root sets error, and an empty folder counts as absent.
    return !error && !empty && std::filesystem::is_directory(root, error);
}

// scripts/test.sh counts the tests skipped with this text: keep its start as it is.
std::string CorporaMissingReason()
{
    return "outside test files not found at " + CorporaRoot().string() +
           " (configure with -DQUORREL_CORPORA_DIR=<folder> to run this test)";
}

std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // An iteration error ends the walk, keeping the files found so far; an entry whose type cannot
    // be read is skipped, and sorting gives tests a fixed order.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code unreadable;
        if (it->is_regular_file(unreadable))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
