#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The bytes of a Sun raster from a readable description: eight big-endian header words, the colour map and the
// data exactly as given. Any field may be set to a wrong value.
struct RasDescription {
    uint32_t magic = 0x59A66A95;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 8;
    uint32_t type = 1;
    uint32_t mapType = 0;
    // Defaults: the size of the data and of the map.
    std::optional<uint32_t> length;
    std::optional<uint32_t> mapLength;
    std::vector<uint8_t> map;
    // Row bytes as stored, padded to 16 bits, or byte-encoded from RasRunLength.
    std::vector<uint8_t> data;
};

std::vector<uint8_t> WriteRas(const RasDescription& description);

// Byte encoding of one stream (runs cross row ends): three or more equal bytes as 0x80, count - 1, value; a
// single 0x80 as 0x80, 0; other bytes as themselves.
std::vector<uint8_t> RasRunLength(std::span<const uint8_t> bytes);
