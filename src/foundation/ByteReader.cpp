/*
 * Every read goes through Take, which checks the count against the bytes left before it moves the
 * offset. A failed read therefore leaves the offset unchanged and sets the sticky flag. The typed
 * reads build their values from the taken bytes or return zero.
 */
#include "foundation/ByteReader.h"

#include <bit>

// A null data pointer gives an empty reader whatever size is passed, so every read of one byte or
// more fails.
ByteReader::ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

ByteReader::ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

bool ByteReader::Take(size_t n, const uint8_t*& at) {
    // Comparing with Remaining() instead of computing offset_ + n cannot overflow, even for a huge
    // n.
    if (n > Remaining()) {
        failed_ = true;
        return false;
    }
    at = data_ + offset_;
    offset_ += n;
    return true;
}

uint8_t ByteReader::U8() {
    const uint8_t* p = nullptr;
    return Take(1, p) ? p[0] : 0;
}

uint16_t ByteReader::U16LE() {
    const uint8_t* p = nullptr;
    if (!Take(2, p)) return 0;
    // The bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteReader::U32LE() {
    const uint8_t* p = nullptr;
    if (!Take(4, p)) return 0;
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

int16_t ByteReader::I16LE() { return static_cast<int16_t>(U16LE()); }

int32_t ByteReader::I32LE() { return static_cast<int32_t>(U32LE()); }

// Reinterprets the bits of the little-endian word as a float, with no numeric conversion.
float ByteReader::F32LE() { return std::bit_cast<float>(U32LE()); }

uint16_t ByteReader::U16BE() {
    const uint8_t* p = nullptr;
    if (!Take(2, p)) return 0;
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ByteReader::U32BE() {
    const uint8_t* p = nullptr;
    if (!Take(4, p)) return 0;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::span<const uint8_t> ByteReader::Bytes(size_t n) {
    const uint8_t* p = nullptr;
    if (!Take(n, p)) return {};
    return {p, n};
}

bool ByteReader::Skip(size_t n) {
    const uint8_t* p = nullptr;
    return Take(n, p);
}

ByteReader ByteReader::Sub(size_t n) {
    const uint8_t* p = nullptr;
    if (!Take(n, p)) {
        ByteReader empty;
        empty.failed_ = true;
        return empty;
    }
    // The sub-reader starts at offset 0 over the taken bytes and has its own flag, so its failures
    // do not mark this reader.
    return ByteReader(p, n);
}

bool ByteReader::Seek(size_t offset) {
    if (offset > size_) {
        failed_ = true;
        return false;
    }
    offset_ = offset;
    return true;
}
