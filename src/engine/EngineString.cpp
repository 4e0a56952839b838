/*
 * Gives each EngineString its own heap copy of the text. Copy construction and both assignments go
 * through CopyText, so no two names share a block.
 */
#include "engine/EngineString.h"

#include <cstring>

#include "foundation/DebugBuffer.h"

namespace {

std::unique_ptr<char[]> CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    auto copy = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(copy.get(), text, size);
    return copy;
}

} // namespace

EngineString::EngineString(const EngineString& other) : text_(CopyText(other.text_.get())) {}

EngineString& EngineString::operator=(const EngineString& other)
{
    Set(other.text_.get());
    return *this;
}

void EngineString::Set(const char* text)
{
    // CopyText runs before the move-assignment frees the old block. Text that points into this
    // name, including self-assignment through operator=, is therefore read while it is still
    // alive.
    text_ = CopyText(text);
}

DebugBuffer& operator<<(DebugBuffer& buffer, const EngineString& name)
{
    return buffer << name.c_str();
}
