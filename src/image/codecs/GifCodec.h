#pragma once

#include <cstdint>
#include <span>

#include "image/ImageCodec.h"

// GIF87a and GIF89a: loads the last image of the file as a palettised image (format 8) with its local colour
// table or the global one, rows in file order. Load only.
class GifCodec : public ImageCodec {
public:
    GifCodec() : ImageCodec(".gif") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
};
