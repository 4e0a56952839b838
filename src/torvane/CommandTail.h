#pragma once

#include <string>

// The command tail the compiler reads its argument from, as the original runtime handed it over: the arguments
// after the program name joined by single blanks, with the leading characters of codes 1 to 32 skipped and
// trailing blanks kept. So the editor's launch line (one blank, then the name) arrives as the bare name.
std::string CommandTailOf(int argc, const char* const* argv);
