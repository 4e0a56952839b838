#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/ImageCodec.h"

// Sun rasters: loads depths 1 (as grey 0 and 255), 8 (palettised with an RGB colour map, else grey), 24 and 32
// (format 24) of the old, standard, byte-encoded and RGB types; saves grey, palettised and 24-bit images (any
// other format as 24-bit). Writes its size line, "doing 32 bit copy" and the "safe ..." lines to
// CodecInfoStream().
class RasCodec : public ImageCodec {
public:
    RasCodec() : ImageCodec(".ras;.sun") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
    // The bytes Save writes for an image of format 8, 9 or 24 (empty for any other).
    static std::vector<uint8_t> Encode(const Image& image);
};
