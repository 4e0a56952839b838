#pragma once

#include <string>

// text with the first occurrence of from replaced by to; from must occur in text.
std::string Replaced(std::string text, const std::string& from, const std::string& to);
