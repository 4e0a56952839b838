#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/ImageCodec.h"

// Portable pixmaps: loads text ("P3") and binary ("P6") files with a maximum sample value up to 65280 (binary
// files up to 255) as format 24; saves any usable image of format 8, 15, 16, 24 or 32 as a binary file.
class PpmCodec : public ImageCodec {
public:
    PpmCodec() : ImageCodec(".ppm") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
    // The bytes Save writes for a format-24 image.
    static std::vector<uint8_t> Encode(const Image& image);
};
