/*
 * Big-endian puts store the most significant byte first into the room Extend has just added:
 * 0x11223344 becomes 11 22 33 44.
 */
#include "foundation/ByteWriter.h"

#include <utility>

void ByteWriter::PutU16BE(uint16_t value) {
    uint8_t* at = Extend(2);
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

void ByteWriter::PutU32BE(uint32_t value) {
    uint8_t* at = Extend(4);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

std::vector<uint8_t> ByteWriter::Take() { return std::exchange(bytes_, {}); }
