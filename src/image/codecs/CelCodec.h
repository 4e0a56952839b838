#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/ImageCodec.h"

// KiSS cels: loads old 4-bit cels and "KiSS" cels of 4 or 8 bits per pixel as grey images (format 9, a 4-bit
// value v giving v x 16); saves any usable image up to 65535 x 65535 as an 8-bit "KiSS" cel of its grey levels.
// Writes the lines "readin" and "ok" to CodecInfoStream() around reading 8-bit pixels.
class CelCodec : public ImageCodec {
public:
    CelCodec() : ImageCodec(".cel") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
    // The bytes Save writes for a format-9 image.
    static std::vector<uint8_t> Encode(const Image& image);
};
