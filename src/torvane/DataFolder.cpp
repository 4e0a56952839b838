/*
 * Decides by walking the joined folder and name one part at a time, counting how deep below the
 * data folder the path stands.
 */
#include "torvane/DataFolder.h"

#include <string_view>

bool LeavesDataFolder(const QenStr& folderBelowData, const QenStr& name)
{
    const std::string_view file(name.c_str());
    // Rooted and drive forms are tested on the name alone, since the folder never starts that way.
    if ((!file.empty() && IsPathSeparator(file[0])) || (file.size() >= 2 && file[1] == ':'))
        return true;
    const QenStr joined = folderBelowData + name;
    const std::string_view path(joined.c_str());
    int depth = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(start, end - start);
        // For "Cars\Cobra\" with "..\..\..\x", the depth goes 1, 2, 1, 0, then -1 on the third
        // "..", which leaves the folder.
        if (part == "..") {
            if (--depth < 0)
                return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}
