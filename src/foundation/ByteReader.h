#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Bounded reader over bytes it does not own. Every multi-byte value is assembled byte by byte in the order its
// name says. A read that does not fit returns 0 (or an empty span), leaves the offset where it was and sets a
// sticky Failed() flag, so a decoder may read a whole record and test the flag once.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size);
    explicit ByteReader(std::span<const uint8_t> bytes);

    uint8_t U8();
    uint16_t U16LE();
    uint32_t U32LE();
    int16_t I16LE();
    int32_t I32LE();
    float F32LE();
    uint16_t U16BE();
    uint32_t U32BE();

    // The next n bytes, or an empty span (and Failed()) when fewer remain.
    std::span<const uint8_t> Bytes(size_t n);
    bool Skip(size_t n);
    // A reader over the next n bytes; this reader moves past them. When n exceeds Remaining() both this reader
    // and the returned (empty) one are failed, and this reader does not move.
    ByteReader Sub(size_t n);
    // Moves to an absolute offset within the bytes (the size itself included); fails and stays otherwise.
    bool Seek(size_t offset);

    size_t Remaining() const { return size_ - offset_; }
    size_t Offset() const { return offset_; }
    size_t Size() const { return size_; }
    bool Failed() const { return failed_; }
    const uint8_t* Cursor() const { return data_ + offset_; }

private:
    // Points at the next n bytes and advances, or sets the flag and returns false when they do not fit. The
    // result is told apart from the pointer, which is null for any count on a reader without bytes.
    bool Take(size_t n, const uint8_t*& at);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t offset_ = 0;
    bool failed_ = false;
};
