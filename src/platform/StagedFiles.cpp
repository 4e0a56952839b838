/*
 * Keeps a process-wide map from each target path to its staged temporary file, keyed by lexically
 * normal form so that "a/./b" and "a/b" find the same entry.
 */
#include "platform/StagedFiles.h"

#include <map>

namespace fs = std::filesystem;

namespace {

// Target -> its temporary file, both in lexically normal form.
std::map<fs::path, fs::path>& Staged()
{
    static std::map<fs::path, fs::path> staged;
    return staged;
}

}  // namespace

void StageFile(const fs::path& target, const fs::path& temporary)
{
    // Staging a target again replaces its earlier temporary path in the map; the earlier file
    // itself is left alone.
    Staged()[target.lexically_normal()] = temporary.lexically_normal();
}

void UnstageFile(const fs::path& target)
{
    Staged().erase(target.lexically_normal());
}

bool AnyFileStaged()
{
    return !Staged().empty();
}

void RemoveStagedFiles()
{
    for (const auto& [target, temporary] : Staged()) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    Staged().clear();
}

std::optional<fs::path> StagedFileFor(const fs::path& target)
{
    const auto found = Staged().find(target.lexically_normal());
    if (found == Staged().end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> StagedNamesIn(const fs::path& folder)
{
    const fs::path normal = folder.lexically_normal();
    std::vector<std::string> names;
    for (const auto& [target, temporary] : Staged()) {
        // A bare name such as "x.car" has an empty parent, so it counts as lying in ".".
        if (target.parent_path() == normal || (target.parent_path().empty() && normal == "."))
            names.push_back(target.filename().string());
    }
    return names;
}
