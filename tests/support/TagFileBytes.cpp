/*
 * Builds tagged chunk bytes in a growing buffer. Begin writes a header with a zero length and
 * pushes its offset onto a stack of open containers. Every later header marks the innermost open
 * container as having a child. End pops the container and patches its tag word and length in
 * place, so Begin and End calls must pair up. Every word is written little-endian.
 */
#include "support/TagFileBytes.h"

#include <bit>

namespace {

// Low byte first: 0x12345678 goes out as 78 56 34 12.
void PutWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void PatchWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Only Begin and Header call this, so bytes added by Word or Bytes do not count as a child.
void TagFileBytes::MarkChild()
{
    if (!open_.empty())
        open_.back().hasChildren = true;
}

TagFileBytes& TagFileBytes::Begin(uint32_t tag)
{
    MarkChild();
    open_.push_back({bytes_.size(), false});
    PutWord(bytes_, tag);
    PutWord(bytes_, 0);
    return *this;
}

TagFileBytes& TagFileBytes::End()
{
    const Open chunk = open_.back();
    open_.pop_back();
    uint32_t word = 0;
    // The tag word is read back from the buffer rather than kept, so End ORs the children bit into
    // whatever Begin wrote.
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | bytes_[chunk.start + i];
    if (chunk.hasChildren)
        PatchWord(bytes_, chunk.start, word | kChildren);
    // The length counts the bytes after the 8-byte header: Begin(100).Int(200, 1).End() gives 12.
    PatchWord(bytes_, chunk.start + 4, static_cast<uint32_t>(bytes_.size() - chunk.start - 8));
    return *this;
}

TagFileBytes& TagFileBytes::Header(uint32_t word, uint32_t length)
{
    MarkChild();
    PutWord(bytes_, word);
    PutWord(bytes_, length);
    return *this;
}

TagFileBytes& TagFileBytes::Int(uint32_t tag, int32_t value)
{
    Header(tag | kInt, 4);
    // The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
    return Word(static_cast<uint32_t>(value));
}

TagFileBytes& TagFileBytes::Float(uint32_t tag, float value)
{
    Header(tag | kFloat, 4);
    return Word(std::bit_cast<uint32_t>(value));
}

TagFileBytes& TagFileBytes::String(uint32_t tag, std::string_view text)
{
    // The length is the byte count with no terminator, and embedded NUL bytes are kept.
    Header(tag | kString, static_cast<uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

TagFileBytes& TagFileBytes::Raw(uint32_t tag, std::span<const uint8_t> payload)
{
    Header(tag, static_cast<uint32_t>(payload.size()));
    return Bytes(payload);
}

TagFileBytes& TagFileBytes::Word(uint32_t value)
{
    PutWord(bytes_, value);
    return *this;
}

TagFileBytes& TagFileBytes::Bytes(std::span<const uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> TagFileBytes::Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        PutWord(bytes, word);
    return bytes;
}
