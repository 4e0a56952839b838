#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

using GifColour = std::array<uint8_t, 3>;

// One image block: descriptor, optional local colour table (its size a power of two, 2-256 entries), the
// minimum code size and the LZW bytes, which are cut into sub-blocks of 255 and ended by a zero-length block.
struct GifFrame {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool interlaced = false;
    std::vector<GifColour> localTable;
    uint8_t minimumCodeSize = 8;
    std::vector<uint8_t> lzw;
    // A graphic control extension written before the descriptor.
    bool graphicControl = false;
    // Written after the zero-length block that ends the data (before the next block).
    std::vector<uint8_t> afterData;
};

// A whole GIF: signature, logical screen, optional global table (a power of two, 2-256 entries), a comment
// extension when given, the frames, the trailer, and `trailing` bytes after it.
struct GifDescription {
    std::string signature = "GIF89a";
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<GifColour> globalTable;
    std::string comment;
    std::vector<GifFrame> frames;
    bool trailer = true;
    std::vector<uint8_t> trailing;
};

std::vector<uint8_t> WriteGif(const GifDescription& description);

// LZW codes for the pixels (a clear code first, the end code last), each with the bit size a decoder reads it
// at. When the table fills, a clear code is written (`clearWhenFull`) or the table simply stops growing.
std::vector<std::pair<int, int>> GifLzwCodes(std::span<const uint8_t> pixels, int minimumCodeSize,
                                              bool clearWhenFull = true);
// Codes packed least significant bit first.
std::vector<uint8_t> GifPackCodes(const std::vector<std::pair<int, int>>& codes);
// GifPackCodes(GifLzwCodes(...)).
std::vector<uint8_t> GifLzw(std::span<const uint8_t> pixels, int minimumCodeSize, bool clearWhenFull = true);
