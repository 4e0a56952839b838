/*
 * Reports an uninitialised module through DebugReportFatal, formatting its name into a stack
 * buffer the size of a message.
 */
#include "foundation/Initter.h"

#include <cstdio>

#include "foundation/DebugBuffer.h"

void Initter::Check() const {
    if (initialised_) return;
    char text[DebugBuffer::kTextSize];
    std::snprintf(text, sizeof text, "%s must be initialized", name_);
    DebugReportFatal(__FILE__, __LINE__, text);
}
