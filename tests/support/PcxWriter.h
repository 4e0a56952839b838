#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The bytes of a PCX file from a readable description: the 128-byte header, each plane line run-length encoded
// on its own (lines in file order: for three planes the red, green and blue line of each row), then, when given,
// the marker byte 12 and the 768-byte palette. Any field may be set to a wrong value.
struct PcxDescription {
    uint8_t manufacturer = 10;
    uint8_t version = 5;
    uint8_t encoding = 1;
    uint8_t bitsPerPixel = 8;
    uint16_t xMin = 0;
    uint16_t yMin = 0;
    uint16_t xMax = 0;
    uint16_t yMax = 0;
    uint8_t planes = 1;
    uint16_t bytesPerLine = 0;
    // Unencoded plane lines, each bytesPerLine long.
    std::vector<std::vector<uint8_t>> lines;
    std::optional<std::array<uint8_t, 768>> palette;
    // Bytes cut from the end after everything is written.
    size_t truncate = 0;
};

std::vector<uint8_t> WritePcx(const PcxDescription& description);

// One line: runs of up to 63 equal bytes as (192 | count, value); single bytes below 192 as themselves.
std::vector<uint8_t> PcxRunLength(std::span<const uint8_t> line);
