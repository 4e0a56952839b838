#pragma once

#include <cstdint>
#include <span>

#include "image/ImageCodec.h"

// ZSoft Paintbrush: loads run-length encoded 8-bit pictures of one plane (format 8 with the palette that follows
// the pixels) or three planes (red, green, blue rows; format 32).
class PcxCodec : public ImageCodec {
public:
    PcxCodec() : ImageCodec(".pcx") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
};
