/*
 * Creates and removes the five message buffers, one per destination with its number as its level.
 * It points FatalStream at destination 4 and sets the Debugger guard only while the buffers exist.
 * The default output decides, per destination, what is written and where.
 */
#include "foundation/EditorDebug.h"

#include <cstdlib>
#include <iostream>

namespace EditorDebug {

std::array<DebugBuffer*, kDestinationCount> Destinations = {};

Initter Debugger("Debugger");

void DebugInit(DebugOutputFn output) {
    // Deletes the buffers of any earlier call first, so a second init does not leak them.
    DebugShutdown();
    SetDebugOutput(output);
    for (int destination = 0; destination < kDestinationCount; ++destination) {
        Destinations[destination] = new DebugBuffer(destination, false);
    }
    // FatalStream shares destination 4's buffer instead of owning one, so shutdown deletes it once
    // through the array and only nulls FatalStream.
    FatalStream = Destinations[kFatalDestination];
    Debugger.SetInitialised();
    std::cerr.flush();
}

void DebugShutdown() {
    Debugger.ClearInitialised();
    for (DebugBuffer*& stream : Destinations) {
        delete stream;
        stream = nullptr;
    }
    FatalStream = nullptr;
    SetDebugOutput(nullptr);
}

void DebugDefaultOutput(int destination, const char* text) {
    switch (destination) {
    case 0:
    case 2:
        break;
    case 1:
        std::cout << "ERROR: " << text << '\n';
        break;
    case 3:
        std::cout << "DEBUG: " << text << '\n';
        break;
    case kFatalDestination:
        std::cerr << "FATAL ERROR: " << text << '\n';
        std::cerr.flush();
        std::cout.flush();
        std::_Exit(1);
    default:
        DebugReportFatal(__FILE__, __LINE__, "Unknown buffer destination");
        break;
    }
    std::cout.flush();
}

}  // namespace EditorDebug
