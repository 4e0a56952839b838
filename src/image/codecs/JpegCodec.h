#pragma once

#include <cstddef>
#include <cstdint>

#include "image/ImageBuffer.h"
#include "image/ImageCodec.h"

// Options record of the JPEG loader (20 bytes). Mode 0 decodes at full size, mode 1 scales down to fit a memory
// budget (kilobytes, at least 24), mode 2 makes a fast 1/8 preview.
struct JpegOptions {
    std::uint32_t size = 20;
    std::uint32_t mode = 0;
    std::uint32_t budgetKilobytes = 0;
    // Out: the scale denominator used (1, 2, 4 or 8) and the libjpeg warnings seen.
    std::uint32_t scale = 1;
    std::uint32_t warnings = 0;
};

// JPEG files, decoded and encoded by libjpeg. Colour and greyscale files load as format 24 (blue, green, red; a
// grey sample fills all three bytes); other colour spaces are refused. Save writes quality 100, converting a
// copy to format 24 when needed.
class JpegCodec : public ImageCodec {
public:
    JpegCodec() : ImageCodec(".jpg;.jpeg") {}

    // options: a JpegOptions record or null.
    int Load(Image& image, const char* fileName, void* options) override;
    // options are not read.
    int Save(Image& image, const char* fileName, void* options) override;
};

// Decodes a JPEG held in memory; 1 on success. The results stay in process-wide variables until the next
// decode; JpegGetPixels hands over the rows (top to bottom, width x 3 bytes each).
int JpegDecodeMemory(const char* name, JpegOptions* record, const std::uint8_t* data, std::size_t length);
ImageBuffer& JpegGetPixels();
int JpegGetWidth();
int JpegGetHeight();
int JpegGetBytesPerPixel();
int JpegGetFormat();
int JpegGetScale();
std::uint32_t JpegGetWarnings();

// Writes width x height pixels of blue, green, red to the file at quality 0-100 (baseline); 1 on success. The
// file is replaced only once it is complete.
int JpegEncodeFile(const char* name, int quality, const std::uint8_t* pixels, int width, int height);
