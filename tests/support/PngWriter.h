#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A PNG described sample by sample, written with libpng's writer (not the project's reader).
struct PngPicture {
    int width = 1;
    int height = 1;
    int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    // Row after row, each row width x channels sample values in file order (red, green, blue, alpha).
    std::vector<int> samples;
    std::vector<std::array<std::uint8_t, 3>> palette;
    // tRNS: alpha per palette entry, or the one grey value, or red, green, blue.
    std::vector<std::uint16_t> transparency;
    // gAMA chunk value; none when empty.
    std::optional<double> gamma;
    bool srgb = false;
};

std::vector<std::uint8_t> WritePng(const PngPicture& picture);
