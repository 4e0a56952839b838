/*
 * Serialises a Targa description field by field through a ByteWriter. Separately, it encodes pixel
 * bytes as run-length packets that a test can place in the data field.
 */
#include "support/TgaWriter.h"

#include <algorithm>

#include "foundation/ByteWriter.h"

std::vector<uint8_t> WriteTga(const TgaDescription& d)
{
    ByteWriter out;
    out.PutU8(d.idLength);
    out.PutU8(d.colourMapType);
    out.PutU8(d.imageType);
    out.PutU16LE(d.firstColourMapIndex);
    out.PutU16LE(d.colourMapLength);
    out.PutU8(d.colourMapEntrySize);
    // The x and y origins are always written as zero; with these, the header totals 18 bytes.
    out.PutU16LE(0);
    out.PutU16LE(0);
    out.PutU16LE(d.width);
    out.PutU16LE(d.height);
    out.PutU8(d.bitsPerPixel);
    out.PutU8(d.descriptor);
    // The id bytes cycle through the letters a to z.
    for (int i = 0; i < d.idLength; ++i) out.PutU8(static_cast<uint8_t>('a' + i % 26));
    out.PutBytes(d.colourMap);
    out.PutBytes(d.data);
    return out.Take();
}

std::vector<uint8_t> TgaRunLength(std::span<const uint8_t> pixels, size_t bpp)
{
    // Trailing bytes that do not make a whole pixel are left out.
    const size_t count = pixels.size() / bpp;
    const auto same = [&](size_t a, size_t b) {
        return std::equal(pixels.begin() + a * bpp, pixels.begin() + (a + 1) * bpp, pixels.begin() + b * bpp);
    };
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) ++run;
        if (run >= 2) {
            // A run packet is 0x80 plus the count minus one, followed by one pixel: five equal
            // pixels give 0x84.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels.begin() + i * bpp, pixels.begin() + (i + 1) * bpp);
            i += run;
            continue;
        }
        size_t literal = 1;
        // A literal stops before a pixel that equals its successor, leaving that pair to start a
        // run: A B C C gives 0x01 A B, then 0x81 C.
        while (i + literal < count && literal < 128 && !(i + literal + 1 < count && same(i + literal, i + literal + 1)))
            ++literal;
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), pixels.begin() + i * bpp, pixels.begin() + (i + literal) * bpp);
        i += literal;
    }
    return out;
}
