#include "platform/FileSearch.h"

#include "foundation/AsciiCase.h"
#include "platform/FolderEntries.h"
#include "platform/HostPath.h"
#include "platform/OutOfMemory.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// '*' matches any run, '?' one character, everything else itself without regard to ASCII case. On a mismatch
// the last '*' takes one more character; earlier stars never need to, so the work stays linear in practice.
bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    size_t p = 0;
    size_t n = 0;
    std::optional<size_t> starAt;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size()
                   && (pattern[p] == '?' || FoldToAsciiUpper(pattern[p]) == FoldToAsciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starAt) {
            p = *starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<std::string> FindFiles(std::string_view windowsPattern)
{
    const size_t split = windowsPattern.find_last_of("\\/");
    const std::string_view folderText = split == std::string_view::npos ? std::string_view() : windowsPattern.substr(0, split + 1);
    const std::string_view pattern = split == std::string_view::npos ? windowsPattern : windowsPattern.substr(split + 1);

    std::vector<std::string> names;
    const std::optional<fs::path> folder = folderText.empty() ? std::optional<fs::path>(".") : ResolveHostPath(folderText);
    if (!folder || pattern.empty())
        return names;

    std::error_code error;
    for (const fs::directory_entry& entry : FolderEntries(*folder, error)) {
        // Folders are passed over. Anything else is the caller's to open, and to name when it cannot be read (a
        // FIFO, a link that leads nowhere): left out, it would leave its part out of the output without a word.
        std::error_code typeError;
        if (entry.is_directory(typeError))
            continue;
        std::string name = entry.path().filename().string();
        if (MatchesWildcard(pattern, name))
            names.push_back(std::move(name));
    }
    // A listing cut short (for want of memory, descriptors, a read error) would leave files out of the outputs
    // that list them.
    if (error)
        CheckFileFailure(FileFailure::kList, *folder, error.value());
    std::ranges::sort(names, LessFoldingAsciiCase);
    return names;
}
