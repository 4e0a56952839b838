#include "platform/HostPath.h"

#include "foundation/AsciiCase.h"
#include "platform/FolderEntries.h"
#include "platform/OutOfMemory.h"

#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::vector<std::string_view> SplitComponents(std::string_view text)
{
    std::vector<std::string_view> components;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsSeparator(text[i])) {
            if (i > start)
                components.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return components;
}

// The name of folder's entry for component: the exact name when it exists, else the only entry equal to it
// without regard to ASCII case.
std::optional<std::string> MatchEntry(const fs::path& folder, std::string_view component)
{
    const fs::path searched = folder.empty() ? fs::path(".") : folder;
    std::error_code error;
    if (fs::exists(fs::symlink_status(searched / component, error)))
        return std::string(component);

    std::optional<std::string> match;
    for (const fs::directory_entry& entry : FolderEntries(searched, error)) {
        std::string name = entry.path().filename().string();
        if (!EqualsIgnoringAsciiCase(name, component))
            continue;
        if (match)
            return std::nullopt;
        match = std::move(name);
    }
    if (error)
        CheckFileFailure(FileFailure::kList, searched, error.value());
    return match;
}

// Walks the components from the working folder (or the root after a leading separator). A component without a
// match ends the walk with nullopt, unless keepUnmatched is set: then it and the rest are taken as written.
std::optional<fs::path> Walk(std::string_view windowsPath, bool keepUnmatched)
{
    if (windowsPath.empty() || windowsPath.find('\0') != std::string_view::npos)
        return std::nullopt;

    fs::path result = IsSeparator(windowsPath.front()) ? fs::path("/") : fs::path();
    bool matching = true;
    for (std::string_view component : SplitComponents(windowsPath)) {
        std::optional<std::string> name = matching ? MatchEntry(result, component) : std::nullopt;
        if (name) {
            result /= *name;
            continue;
        }
        if (!keepUnmatched)
            return std::nullopt;
        matching = false;
        result /= component;
    }
    return result;
}

}  // namespace

std::optional<fs::path> ResolveHostPath(std::string_view windowsPath)
{
    return Walk(windowsPath, false);
}

fs::path HostPathForWriting(std::string_view windowsPath)
{
    return Walk(windowsPath, true).value_or(fs::path());
}

bool HostPathExists(std::string_view windowsPath)
{
    return ResolveHostPath(windowsPath).has_value();
}
