#pragma once

#include <cstdint>
#include <span>

#include "image/ImageCodec.h"

// Truevision Targa: loads colour-mapped (8 bits, 24-bit map entries) and true-colour (16, 24, 32 bits) pictures,
// plain or run-length encoded, top-down or bottom-up, with their pixel bytes as stored (16 bits as format 15).
class TgaCodec : public ImageCodec {
public:
    TgaCodec() : ImageCodec(".tga") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
};
