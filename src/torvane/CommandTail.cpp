/*
 * Joins the arguments after argv[0] with single blanks, then drops leading characters of codes 1
 * to 32; trailing ones stay.
 */
#include "torvane/CommandTail.h"

std::string CommandTailOf(int argc, const char* const* argv)
{
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    size_t start = 0;
    while (start < tail.size() && static_cast<unsigned char>(tail[start]) >= 1
           && static_cast<unsigned char>(tail[start]) <= 32)
        ++start;
    return tail.substr(start);
}
