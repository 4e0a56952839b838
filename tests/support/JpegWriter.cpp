/*
 * Makes JPEG files through libjpeg: the encoder writes into a memory buffer that libjpeg
 * allocates, which is copied into a vector and freed, and the picture's flags choose baseline,
 * libjpeg's standard progressive script, or a long hand-built script.
 */
#include "support/JpegWriter.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<std::uint8_t> WriteJpeg(const JpegPicture& p)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = p.components;
    cinfo.in_color_space = p.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // libjpeg needs in_color_space set before jpeg_set_defaults, and quality applied after it,
    // because the defaults reset the quantisation tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, p.quality, TRUE);

    // 11 approximation steps (Al 10 down to 0) for each of the 64 coefficients of the one component.
    std::vector<jpeg_scan_info> script;
    if (p.manyScans) {
        for (int k = 0; k < 64; ++k) {
            for (int al = 10; al >= 0; --al) {
                jpeg_scan_info scan{};
                scan.comps_in_scan = 1;
                scan.component_index[0] = 0;
                scan.Ss = k;
                scan.Se = k;
                // The first scan of each coefficient sends bits from 10 down (Ah 0); each later
                // scan refines by one bit, so its Ah is the previous Al.
                scan.Ah = al == 10 ? 0 : al + 1;
                scan.Al = al;
                script.push_back(scan);
            }
        }
        // cinfo keeps a pointer into script, which lives until the function returns and so
        // outlasts jpeg_finish_compress.
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    } else if (p.progressive) {
        jpeg_simple_progression(&cinfo);
    }

    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * p.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows; the row for next_scanline starts at next_scanline x width
        // x components samples.
        JSAMPROW row = const_cast<JSAMPROW>(p.samples.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

JpegPicture PlainJpegPicture(int width, int height, int components, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue)
{
    JpegPicture p;
    p.width = width;
    p.height = height;
    p.components = components;
    for (int i = 0; i < width * height; ++i) {
        if (components == 1) {
            p.samples.push_back(red);
        } else {
            p.samples.push_back(red);
            p.samples.push_back(green);
            p.samples.push_back(blue);
        }
    }
    return p;
}
