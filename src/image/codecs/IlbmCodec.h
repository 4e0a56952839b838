#pragma once

#include <cstdint>
#include <span>

#include "image/ImageCodec.h"

// Amiga IFF interleaved bitmaps: 1-8 planes palettised (format 8, extra half-brite included) or HAM6, HAM8 and
// 24-plane true colour (format 24), plain or ByteRun1 compressed. Load only.
class IlbmCodec : public ImageCodec {
public:
    IlbmCodec() : ImageCodec(".iff;.lbm;.ham;.ham8;.ilbm;.ehb") {}

    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;

    // Decodes a whole file held in memory; 1 when the image was read, 0 otherwise.
    static int Decode(Image& image, std::span<const uint8_t> file);
};
