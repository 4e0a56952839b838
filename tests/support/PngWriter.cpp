/*
 * Writes PNG test files through libpng into a vector: each row is packed by PackRow, then the
 * header, optional PLTE, tRNS, gAMA and sRGB chunks are set, and the image is written through
 * Append, which libpng calls with each piece of output.
 */
#include "support/PngWriter.h"

#include <png.h>

namespace {

int ChannelsOf(int colourType)
{
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    // Grey (0) and palette (3) have one sample per pixel.
    default: return 1;
    }
}

void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}

// Packs one row of samples as PNG stores them: bit depths below 8 most significant bits first, 16 big-endian.
std::vector<std::uint8_t> PackRow(const PngPicture& p, int y)
{
    const int perRow = p.width * ChannelsOf(p.colourType);
    // Row length rounds up to whole bytes: 5 two-bit samples need (10 + 7) / 8 = 2 bytes.
    std::vector<std::uint8_t> row((static_cast<std::size_t>(perRow) * p.bitDepth + 7) / 8, 0);
    for (int i = 0; i < perRow; ++i) {
        const int value = p.samples[static_cast<std::size_t>(y * perRow + i)];
        if (p.bitDepth == 16) {
            row[2 * i] = static_cast<std::uint8_t>(value >> 8);
            row[2 * i + 1] = static_cast<std::uint8_t>(value);
        } else if (p.bitDepth == 8) {
            row[i] = static_cast<std::uint8_t>(value);
        } else {
            const int bit = i * p.bitDepth;
            // At 2 bits, sample 3 starts at bit 6 and is shifted by 8 - 2 - 6 = 0 into the low
            // bits of byte 0.
            row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - p.bitDepth - bit % 8));
        }
    }
    return row;
}

} // namespace

std::vector<std::uint8_t> WritePng(const PngPicture& p)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < p.height; ++y)
        rows.push_back(PackRow(p, y));
    std::vector<png_bytep> pointers;
    // pointers refer into the vectors of rows, which are not changed afterwards.
    for (auto& row : rows)
        pointers.push_back(row.data());
    // libpng reports errors by jumping back here; the writer is then released and an empty vector
    // is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), p.bitDepth,
                 p.colourType, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) {
        std::vector<png_color> colours;
        for (const auto& c : p.palette)
            colours.push_back(png_color{c[0], c[1], c[2]});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!p.transparency.empty()) {
        if (p.colourType == 3) {
            std::vector<png_byte> alpha(p.transparency.begin(), p.transparency.end());
            // For a palette, tRNS holds one alpha per entry; otherwise it holds one colour, either
            // grey or red, green and blue.
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
        } else {
            png_color_16 colour{};
            if (p.colourType == 0) {
                colour.gray = p.transparency[0];
            } else {
                colour.red = p.transparency[0];
                colour.green = p.transparency[1];
                colour.blue = p.transparency[2];
            }
            png_set_tRNS(png, info, nullptr, 1, &colour);
        }
    }
    if (p.gamma)
        png_set_gAMA(png, info, *p.gamma);
    if (p.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Chunks set on info are written by png_write_info, before the image data.
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
