#pragma once

#include "foundation/QenStr.h"

#include <string_view>

// Whether the text has a line that the tool chain's line reader cuts: one longer than QenStr::kMaxLine characters,
// not counting the carriage returns that end it, or one holding a NUL byte.
inline bool HasCutLine(std::string_view text)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > static_cast<size_t>(QenStr::kMaxLine) || line.find('\0') != std::string_view::npos)
            return true;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return false;
}
