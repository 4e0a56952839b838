#pragma once

#include <array>

#include "foundation/DebugBuffer.h"
#include "foundation/Initter.h"

// Spindrel's message streams: five destinations, no source positions.
namespace EditorDebug {

constexpr int kDestinationCount = 5;
// Messages on this destination end the program; FatalStream points at it while the streams exist.
constexpr int kFatalDestination = 4;

// The streams of destinations 0 to 4; all null before DebugInit and after DebugShutdown.
extern std::array<DebugBuffer*, kDestinationCount> Destinations;

// The guard named "Debugger", set while the streams exist.
extern Initter Debugger;

// Installs the output function, creates the five streams (replacing any that exist), sets the guard and
// flushes the standard error stream.
void DebugInit(DebugOutputFn output);
// Clears the guard, deletes the streams, nulls their pointers (and FatalStream) and removes the output function.
void DebugShutdown();

// 0 and 2: nothing written. 1: "ERROR: " + text. 3: "DEBUG: " + text. 4: "FATAL ERROR: " + text on the standard
// error stream, then the process ends at once with exit code 1. Lines 1 and 3 go to the standard output stream
// with a line feed; every destination that returns flushes it. Any other destination is reported as
// "Unknown buffer destination" on destination 4.
void DebugDefaultOutput(int destination, const char* text);

}  // namespace EditorDebug
