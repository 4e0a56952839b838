/*
 * Formats the value with snprintf into one static 256-byte buffer and returns that buffer.
 */
#include "foundation/HexText.h"

#include <cstdio>

const char* HexText(unsigned value) {
    static char text[256];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}
