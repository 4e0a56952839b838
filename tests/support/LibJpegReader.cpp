/*
 * Sets up libjpeg's standard errors and a decompressor over the memory bytes, then reads the
 * header; destruction releases the decompressor.
 */
#include "support/LibJpegReader.h"

LibJpegReader::LibJpegReader(std::span<const std::uint8_t> file)
{
    info_.err = jpeg_std_error(&errors_);
    jpeg_create_decompress(&info_);
    jpeg_mem_src(&info_, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info_, TRUE);
}

LibJpegReader::~LibJpegReader()
{
    jpeg_destroy_decompress(&info_);
}
