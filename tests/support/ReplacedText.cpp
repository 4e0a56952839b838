/*
 * Only the first match is replaced, and a missing from throws, so a test's edit can never silently
 * do nothing.
 */
#include "support/ReplacedText.h"

#include <stdexcept>

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::invalid_argument("no \"" + from + "\" in the text");
    return text.replace(at, from.size(), to);
}
