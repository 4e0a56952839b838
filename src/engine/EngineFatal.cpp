/*
 * Formats the message into a 256-byte buffer and prints it with a newline. It then flushes
 * standard output and exits with code 1.
 */
#include "engine/EngineFatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>

void EngineFatal(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::cout << text << '\n' << std::flush;
    std::exit(1);
}
