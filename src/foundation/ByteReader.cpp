#include "foundation/ByteReader.h"

#include <bit>

ByteReader::ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

ByteReader::ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

const uint8_t* ByteReader::Take(size_t n) {
    if (n > Remaining()) {
        failed_ = true;
        return nullptr;
    }
    const uint8_t* at = data_ + offset_;
    offset_ += n;
    return at;
}

uint8_t ByteReader::U8() {
    const uint8_t* p = Take(1);
    return p == nullptr ? 0 : p[0];
}

uint16_t ByteReader::U16LE() {
    const uint8_t* p = Take(2);
    if (p == nullptr) return 0;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteReader::U32LE() {
    const uint8_t* p = Take(4);
    if (p == nullptr) return 0;
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

int16_t ByteReader::I16LE() { return static_cast<int16_t>(U16LE()); }

int32_t ByteReader::I32LE() { return static_cast<int32_t>(U32LE()); }

float ByteReader::F32LE() { return std::bit_cast<float>(U32LE()); }

uint16_t ByteReader::U16BE() {
    const uint8_t* p = Take(2);
    if (p == nullptr) return 0;
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ByteReader::U32BE() {
    const uint8_t* p = Take(4);
    if (p == nullptr) return 0;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::span<const uint8_t> ByteReader::Bytes(size_t n) {
    const uint8_t* p = Take(n);
    if (p == nullptr) return {};
    return {p, n};
}

bool ByteReader::Skip(size_t n) { return Take(n) != nullptr; }

ByteReader ByteReader::Sub(size_t n) {
    const uint8_t* p = Take(n);
    if (p == nullptr) {
        ByteReader empty;
        empty.failed_ = true;
        return empty;
    }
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
