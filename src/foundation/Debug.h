#pragma once

#include "foundation/DebugBuffer.h"

// Torvane's message streams: progress lines and fatal consistency failures.

// Level 0: progress lines, no source position.
extern DebugBuffer* LogStream;
// FatalStream (declared with DebugBuffer) is level 1 and starts each message with its source position.

// Installs the output function and creates both streams (replacing any that exist). Call before anything
// reports.
void DebugInit(DebugOutputFn output);
// Deletes both streams, nulls the stream pointers and removes the output function, so nothing reports
// afterwards; the caller may then give the standard streams their own buffers back.
void DebugShutdown();

// Level 0: the text and a line feed on the standard output stream. Level 1: "FATAL ERROR: ", the text and a
// line feed on the standard error stream, both standard streams flushed, and the process ends at once with exit
// code 1 (no static destructor runs, so a log buffer the standard streams point at is never used after its
// destruction). Every level that returns flushes the standard output stream.
void DebugDefaultOutput(int level, const char* text);
