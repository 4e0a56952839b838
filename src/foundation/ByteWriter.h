#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Appends values to a byte vector it owns, each multi-byte value field by field in the order its name says.
class ByteWriter {
public:
    void PutU8(uint8_t value);
    void PutU16LE(uint16_t value);
    void PutU32LE(uint32_t value);
    void PutI16LE(int16_t value);
    void PutI32LE(int32_t value);
    void PutF32LE(float value);
    void PutU16BE(uint16_t value);
    void PutU32BE(uint32_t value);
    void PutBytes(std::span<const uint8_t> bytes);

    // Overwrites four bytes already written (a length known only after its body); offset + 4 must not exceed
    // Size().
    void PatchU32LE(size_t offset, uint32_t value);

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Hands the bytes over and leaves the writer empty.
    std::vector<uint8_t> Take();

private:
    std::vector<uint8_t> bytes_;
};
