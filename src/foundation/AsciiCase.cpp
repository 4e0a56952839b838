/*
 * Compares names with only ASCII letters folded to upper case, giving equality and a total order
 * that breaks ties between case variants by their raw bytes.
 */
#include "foundation/AsciiCase.h"

#include <algorithm>

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return FoldToAsciiUpper(x) == FoldToAsciiUpper(y); });
}

bool LessFoldingAsciiCase(std::string_view a, std::string_view b)
{
    const auto folded = [](char c) { return static_cast<unsigned char>(FoldToAsciiUpper(c)); };
    const bool aFirst = std::ranges::lexicographical_compare(a, b, {}, folded, folded);
    const bool bFirst = std::ranges::lexicographical_compare(b, a, {}, folded, folded);
    // "abc" and "ABC" fold equal, so their raw bytes decide: 'A' (65) sorts before 'a' (97).
    if (aFirst != bFirst)
        return aFirst;
    const auto raw = [](char c) { return static_cast<unsigned char>(c); };
    return std::ranges::lexicographical_compare(a, b, {}, raw, raw);
}
