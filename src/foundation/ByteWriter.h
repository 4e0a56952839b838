#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Appends values to a byte vector it owns, each multi-byte value field by field in the order its name says.
// Every put grows the vector once and stores the value's bytes together; a writer that knows how large its
// output will become can Reserve that room up front so that no put moves the bytes.
class ByteWriter {
public:
    void PutU8(uint8_t value) { bytes_.push_back(value); }
    void PutU16LE(uint16_t value) { Store(Extend(2), value, 2); }
    void PutU32LE(uint32_t value) { Store(Extend(4), value, 4); }
    void PutI16LE(int16_t value) { PutU16LE(static_cast<uint16_t>(value)); }
    void PutI32LE(int32_t value) { PutU32LE(static_cast<uint32_t>(value)); }
    void PutF32LE(float value) { PutU32LE(std::bit_cast<uint32_t>(value)); }
    void PutU16BE(uint16_t value);
    void PutU32BE(uint32_t value);
    void PutBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    // Overwrites four bytes already written (a length known only after its body); offset + 4 must not exceed
    // Size().
    void PatchU32LE(size_t offset, uint32_t value) {
        const bool fits = offset <= bytes_.size() && bytes_.size() - offset >= 4;
        assert(fits);
        if (fits) Store(bytes_.data() + offset, value, 4);
    }

    // Makes room for capacity bytes in all, so that puts up to that size do not reallocate.
    void Reserve(size_t capacity) { bytes_.reserve(capacity); }
    size_t Capacity() const { return bytes_.capacity(); }

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Hands the bytes over and leaves the writer empty.
    std::vector<uint8_t> Take();

private:
    // Grows the vector by n bytes and returns where they start.
    uint8_t* Extend(size_t n) {
        const size_t start = bytes_.size();
        bytes_.resize(start + n);
        return bytes_.data() + start;
    }
    // The low n bytes of value, least significant first.
    static void Store(uint8_t* at, uint32_t value, int n) {
        for (int i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    }

    std::vector<uint8_t> bytes_;
};
