#pragma once

#include <cstdint>
#include <span>

#include "image/ImageCodec.h"

// X11 bitmaps (C source text): loads the "#define <name>_width" and "_height" sizes and the array of byte
// values as a grey image (format 9), a set bit giving 255 and a clear bit 0. Never registered: only a direct
// call reaches it.
class XbmCodec : public ImageCodec {
public:
    XbmCodec() : ImageCodec(".xbm") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
};
