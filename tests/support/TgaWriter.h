#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The bytes of a Targa file from a readable description: the 18-byte header, `idLength` id bytes, the colour map
// and the pixel data exactly as given. Any field may be set to a wrong value.
struct TgaDescription {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 2;
    uint16_t firstColourMapIndex = 0;
    uint16_t colourMapLength = 0;
    uint8_t colourMapEntrySize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerPixel = 24;
    uint8_t descriptor = 0;
    // Entries as stored (blue, green, red for 24-bit entries).
    std::vector<uint8_t> colourMap;
    // Pixel bytes as stored: raw, or packets from TgaRunLength.
    std::vector<uint8_t> data;
};

std::vector<uint8_t> WriteTga(const TgaDescription& description);

// Run-length packets over pixels of `bytesPerPixel` bytes taken as one stream (packets cross row ends): two or
// more equal pixels become a run packet, others go into literal packets, at most 128 pixels per packet.
std::vector<uint8_t> TgaRunLength(std::span<const uint8_t> pixels, size_t bytesPerPixel);
