#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The bytes of a Windows bitmap, laid out field by field from a readable description: 14-byte file header,
// information header (40 bytes, or headerSize with zero bytes after the 40), palette entries, then the rows
// exactly as given, each padded with zero bytes to a multiple of 4. Any field may be set to a wrong value.
struct BmpDescription {
    uint16_t type = 0x4D42;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitsPerPixel = 24;
    uint32_t headerSize = 40;
    uint32_t coloursUsed = 0;
    // Entries as stored: blue, green, red, reserved.
    std::vector<std::array<uint8_t, 4>> palette;
    // File rows in file order, each as its packed bytes without padding.
    std::vector<std::vector<uint8_t>> rows;
    // Defaults: the real length of the bytes, and the offset just after the palette.
    std::optional<uint32_t> fileSize;
    std::optional<uint32_t> dataOffset;
    // Bytes cut from the end after everything is written (a truncated file).
    size_t truncate = 0;
};

std::vector<uint8_t> WriteBmp(const BmpDescription& description);
