#pragma once

// Writes the printf-style message (cut to 255 characters) and a line end to the standard output stream, which
// Torvane points at its log, flushes it and ends the process with exit code 1. The format carries the "KOVA:"
// prefix itself.
[[noreturn]] void EngineFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
