#pragma once

#include <cstdint>
#include <vector>

// A JPEG written with libjpeg's encoder (not the project's code) from samples in red, green, blue order (or grey).
struct JpegPicture {
    int width = 8;
    int height = 8;
    int components = 3;  // 1 grey, 3 colour
    int quality = 100;
    bool progressive = false;
    // A valid progressive script of 704 scans: 64 single-coefficient bands, each in 11 successive
    // approximation steps.
    bool manyScans = false;
    std::vector<std::uint8_t> samples;  // row after row, width x components
};

std::vector<std::uint8_t> WriteJpeg(const JpegPicture& picture);

// A picture of one colour.
JpegPicture PlainJpegPicture(int width, int height, int components, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue);
