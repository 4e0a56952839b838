#pragma once

#include <string>

class QenStr;

// Receives every finished message with the level (or destination) of the buffer that built it.
using DebugOutputFn = void (*)(int level, const char* text);

// One message stream. A message is opened by Begin, built with the output operators and handed, whole, to the
// installed output function when DebugBuffer::End is streamed:
//
//     FatalStream->Begin(__FILE__, __LINE__) << "Couldn't open: " << path << DebugBuffer::End;
//
// The buffer owns its text, with room for 511 characters from the start: building a message of that size never
// allocates. Text beyond 511 characters is dropped, except in a message of level 1, which ends the program: its
// end says why (the reason after a long path), so it is kept whole.
class DebugBuffer {
public:
    struct Terminator {};
    // The terminator item, streamed last.
    static constexpr Terminator End{};

    static constexpr int kTextSize = 512;

    // showSource makes Begin start every message with "(file:line) ".
    DebugBuffer(int level, bool showSource);
    DebugBuffer(const DebugBuffer&) = delete;
    DebugBuffer& operator=(const DebugBuffer&) = delete;

    // Opens a message. A message still open on this buffer is reported on FatalStream first and discarded.
    DebugBuffer& Begin(const char* file, int line);

    DebugBuffer& operator<<(const char* text);
    DebugBuffer& operator<<(const QenStr& text);
    DebugBuffer& operator<<(char c);
    DebugBuffer& operator<<(int value);
    DebugBuffer& operator<<(unsigned int value);
    DebugBuffer& operator<<(long value);
    DebugBuffer& operator<<(unsigned long value);
    DebugBuffer& operator<<(float value);
    // Closes the message and hands it to the output function. The text stays until the next Begin.
    void operator<<(Terminator);

    int Level() const { return level_; }

private:
    void Append(const char* text);

    std::string text_;
    bool inMessage_ = false;
    bool showSource_;
    int level_;
};

// The process-wide output function that every buffer hands its messages to; null drops them.
void SetDebugOutput(DebugOutputFn output);
DebugOutputFn GetDebugOutput();

// The stream whose messages end the program: Torvane's level-1 stream or the editor's destination 4. Null
// while no streams exist.
extern DebugBuffer* FatalStream;

// Reports text as one message on FatalStream. The foundation's own checks use it because they may run before
// any stream exists; then the text goes to the standard error stream as the default fatal output writes it,
// and the program ends with exit code 1.
void DebugReportFatal(const char* file, int line, const char* text);
