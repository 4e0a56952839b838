#pragma once

#include <cstdint>
#include <vector>

#include "image/Image.h"

// An image's pixel bytes as a vector, to compare whole.
inline std::vector<std::uint8_t> PixelsOf(const Image& image)
{
    return std::vector<std::uint8_t>(image.Pixels(), image.Pixels() + image.PixelBytes());
}
