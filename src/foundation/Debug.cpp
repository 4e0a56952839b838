#include "foundation/Debug.h"

#include <cstdlib>
#include <iostream>

DebugBuffer* LogStream = nullptr;

void DebugInit(DebugOutputFn output) {
    DebugShutdown();
    SetDebugOutput(output);
    LogStream = new DebugBuffer(0, false);
    FatalStream = new DebugBuffer(1, true);
}

void DebugShutdown() {
    delete LogStream;
    delete FatalStream;
    LogStream = nullptr;
    FatalStream = nullptr;
    SetDebugOutput(nullptr);
}

void DebugDefaultOutput(int level, const char* text) {
    if (level == 1) {
        std::cerr << "FATAL ERROR: " << text << '\n';
        std::cerr.flush();
        std::cout.flush();
        // exit() would run the static destructors, among them the log buffer that both standard streams still
        // point at; ending here leaves nothing to be used after its destruction.
        std::_Exit(1);
    }
    if (level == 0) std::cout << text << '\n';
    std::cout.flush();
}
