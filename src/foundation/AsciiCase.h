#pragma once

#include <string_view>

// Case rules of the original file system as the tool chain relies on them: only ASCII letters have case, and
// names are ordered by their upper-case forms.

constexpr char FoldToAsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Orders by the upper-case forms, byte by byte as unsigned values; names equal that way are ordered by their own
// bytes, so the order never depends on how the folder lists them.
bool LessFoldingAsciiCase(std::string_view a, std::string_view b);
