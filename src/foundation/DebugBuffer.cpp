/*
 * Builds each message in a buffer's own string and hands the finished text, with the buffer's
 * level, to the one process-wide output function. Numbers are formatted into stack arrays before
 * they are appended. DebugReportFatal goes through FatalStream when one exists and otherwise
 * writes the message and ends the process itself.
 */
#include "foundation/DebugBuffer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "foundation/QenStr.h"

namespace {

DebugOutputFn output = nullptr;

// A number formatted on the stack, so building a message never allocates. Large floats print every integer
// digit with "%f"; 3.4e38 needs 46 characters.
template <typename Number>
std::array<char, 64> Formatted(const char* format, Number value) {
    std::array<char, 64> number;
    // snprintf cuts at 63 characters and always writes the terminator.
    std::snprintf(number.data(), number.size(), format, value);
    return number;
}

}  // namespace

DebugBuffer* FatalStream = nullptr;

void SetDebugOutput(DebugOutputFn fn) { output = fn; }

DebugOutputFn GetDebugOutput() { return output; }

void DebugReportFatal(const char* file, int line, const char* text) {
    if (FatalStream != nullptr) {
        // With no output function installed, the message is dropped and this returns to its
        // caller.
        FatalStream->Begin(file, line) << text << DebugBuffer::End;
        return;
    }
    std::cerr << "FATAL ERROR: " << text << '\n';
    std::cerr.flush();
    std::cout.flush();
    std::_Exit(1);
}

DebugBuffer::DebugBuffer(int level, bool showSource) : showSource_(showSource), level_(level) {
    text_.reserve(kTextSize - 1);
}

DebugBuffer& DebugBuffer::Begin(const char* file, int line) {
    // FatalStream may be this very buffer. The flag is cleared before the report so that the
    // nested Begin does not report again without end; the unfinished text is then cleared.
    if (inMessage_) {
        inMessage_ = false;
        DebugReportFatal(__FILE__, __LINE__, "Last message had no terminator -- flushing residue");
    }
    text_.clear();
    if (showSource_) {
        *this << '(' << file << ':' << line << ") ";
    }
    inMessage_ = true;
    return *this;
}

void DebugBuffer::Append(const char* text) {
    // The room left in the 511 characters, or npos on level 1 so that the whole text is kept.
    // Example: with 500 characters held, a 20-character piece adds only its first 11.
    const size_t room = level_ == 1 ? std::string::npos : kTextSize - 1 - text_.size();
    text_.append(text, std::min(std::strlen(text), room));
}

DebugBuffer& DebugBuffer::operator<<(const char* text) {
    if (text != nullptr) Append(text);
    return *this;
}

DebugBuffer& DebugBuffer::operator<<(const QenStr& text) { return *this << text.c_str(); }

DebugBuffer& DebugBuffer::operator<<(char c) {
    const char text[2] = {c, '\0'};
    return *this << text;
}

DebugBuffer& DebugBuffer::operator<<(int value) { return *this << Formatted("%i", value).data(); }

DebugBuffer& DebugBuffer::operator<<(unsigned int value) { return *this << Formatted("%u", value).data(); }

DebugBuffer& DebugBuffer::operator<<(long value) { return *this << Formatted("%li", value).data(); }

DebugBuffer& DebugBuffer::operator<<(unsigned long value) { return *this << Formatted("%lu", value).data(); }

DebugBuffer& DebugBuffer::operator<<(float value) {
    return *this << Formatted("%f", static_cast<double>(value)).data();
}

void DebugBuffer::operator<<(Terminator) {
    inMessage_ = false;
    // The pointer refers into text_ and stays valid until this buffer's next Begin.
    if (output != nullptr) output(level_, text_.c_str());
}
