#pragma once

#include <memory>

class DebugBuffer;

// The name every engine object carries: its own heap copy of a zero-terminated text, or no text at all. Copies
// never share the block.
class EngineString {
public:
    EngineString() = default;
    EngineString(const char* text) { Set(text); }
    EngineString(const EngineString& other);
    EngineString(EngineString&& other) noexcept = default;
    EngineString& operator=(const EngineString& other);
    EngineString& operator=(EngineString&& other) noexcept = default;
    ~EngineString() = default;

    // Holds a copy of text; a null text leaves the name without text. text may point into this name's own text.
    EngineString& operator=(const char* text)
    {
        Set(text);
        return *this;
    }
    void Set(const char* text);

    // The text, or "NULL" when there is none; never null. An empty text is returned as "".
    const char* c_str() const { return text_ ? text_.get() : "NULL"; }

private:
    std::unique_ptr<char[]> text_;
};

// Appends the name as c_str() gives it.
DebugBuffer& operator<<(DebugBuffer& buffer, const EngineString& name);
