#pragma once

#include <cstddef>
#include <cstdint>

#include "image/ImageBuffer.h"
#include "image/ImageCodec.h"

// Options record of the PNG loader (24 bytes). A screen gamma of 0 means 1.7; a background of all zeros means
// none, otherwise each component (0..1) is the colour that transparent pixels are blended onto.
struct PngOptions {
    std::uint32_t size = 24;
    float screenGamma = 0.0f;
    float backgroundRed = 0.0f;
    float backgroundGreen = 0.0f;
    float backgroundBlue = 0.0f;
    // Out: libpng warnings seen by the last load.
    std::uint32_t warnings = 0;
};

// PNG files (load only), decoded by libpng from memory. Grey files load as format 9 (1 byte per pixel, a tRNS
// chunk on them is not applied), every other colour type as format 32 (blue, green, red, alpha; 0xFF where the
// file has no alpha). Gamma is always applied: file gamma from the gAMA chunk, else 0.45.
class PngCodec : public ImageCodec {
public:
    PngCodec() : ImageCodec(".png") {}

    // options: a PngOptions record or null.
    int Load(Image& image, const char* fileName, void* options) override;
    int Save(Image& image, const char* fileName, void* options) override;
};

// Decodes a PNG held in memory; 1 on success. The results stay in process-wide variables until the next decode
// and are read through the getters; PngGetPixels hands over the pixel rows (top to bottom, no padding).
int PngDecodeMemory(const char* name, PngOptions* record, const std::uint8_t* data, std::size_t length);
ImageBuffer& PngGetPixels();
int PngGetWidth();
int PngGetHeight();
int PngGetBytesPerPixel();
int PngGetFormat();
std::uint32_t PngGetWarnings();
