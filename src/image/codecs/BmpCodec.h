#pragma once

#include <cstdint>
#include <span>

#include "image/ImageCodec.h"

// Windows bitmaps with the 40-byte information header: loads 1-, 4- and 8-bit palettised files (as format 8)
// and 16-, 24- and 32-bit files with their pixel bytes as stored; saves formats 8 (palettised) and 15, 16, 24
// and 32 (as 24-bit).
class BmpCodec : public ImageCodec {
public:
    BmpCodec() : ImageCodec(".bmp") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
};
