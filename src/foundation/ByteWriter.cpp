#include "foundation/ByteWriter.h"

#include <bit>
#include <cassert>
#include <utility>

void ByteWriter::PutU8(uint8_t value) { bytes_.push_back(value); }

void ByteWriter::PutU16LE(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::PutU32LE(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::PutI16LE(int16_t value) { PutU16LE(static_cast<uint16_t>(value)); }

void ByteWriter::PutI32LE(int32_t value) { PutU32LE(static_cast<uint32_t>(value)); }

void ByteWriter::PutF32LE(float value) { PutU32LE(std::bit_cast<uint32_t>(value)); }

void ByteWriter::PutU16BE(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    bytes_.push_back(static_cast<uint8_t>(value));
}

void ByteWriter::PutU32BE(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::PutBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void ByteWriter::PatchU32LE(size_t offset, uint32_t value) {
    const bool fits = offset <= bytes_.size() && bytes_.size() - offset >= 4;
    assert(fits);
    if (!fits) return;
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> ByteWriter::Take() { return std::exchange(bytes_, {}); }
