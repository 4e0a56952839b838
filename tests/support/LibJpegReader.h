#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include <jpeglib.h>

// libjpeg's own decompressor over a JPEG in memory, its header already read; for looking at what a file holds
// independently of the project's decoder. libjpeg's standard error handling ends the process on a broken file, so
// only well-formed files go in.
class LibJpegReader {
public:
    explicit LibJpegReader(std::span<const std::uint8_t> file);
    LibJpegReader(const LibJpegReader&) = delete;
    LibJpegReader& operator=(const LibJpegReader&) = delete;
    ~LibJpegReader();

    jpeg_decompress_struct& Info() { return info_; }

private:
    jpeg_error_mgr errors_{};
    jpeg_decompress_struct info_{};
};
