/*
 * Writes PCX test files: a 128-byte header from the description, each line packed on its own by
 * PcxRunLength, the optional palette after byte 12, then the requested number of bytes cut from
 * the end.
 */
#include "support/PcxWriter.h"

#include "foundation/ByteWriter.h"

std::vector<uint8_t> PcxRunLength(std::span<const uint8_t> line)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
        // Bytes of 192 or more carry the count marker even when alone, else they would read as
        // counts: {5, 5, 5, 200} gives C3 05 C1 C8.
        if (run > 1 || line[i] >= 192) {
            out.push_back(static_cast<uint8_t>(192 | run));
        }
        out.push_back(line[i]);
        i += run;
    }
    return out;
}

std::vector<uint8_t> WritePcx(const PcxDescription& d)
{
    ByteWriter out;
    out.Reserve(128);  // the header
    out.PutU8(d.manufacturer);
    out.PutU8(d.version);
    out.PutU8(d.encoding);
    out.PutU8(d.bitsPerPixel);
    out.PutU16LE(d.xMin);
    out.PutU16LE(d.yMin);
    out.PutU16LE(d.xMax);
    out.PutU16LE(d.yMax);
    out.PutU16LE(72);
    out.PutU16LE(72);
    for (int i = 0; i < 48; ++i) out.PutU8(0);
    out.PutU8(0);
    out.PutU8(d.planes);
    out.PutU16LE(d.bytesPerLine);
    out.PutU16LE(1);
    // 70 header bytes have been written by this point; zeros fill the rest up to 128.
    for (int i = 70; i < 128; ++i) out.PutU8(0);
    for (const auto& line : d.lines) out.PutBytes(PcxRunLength(line));
    if (d.palette) {
        out.PutU8(12);
        out.PutBytes(*d.palette);
    }
    std::vector<uint8_t> bytes = out.Take();
    bytes.resize(bytes.size() - d.truncate);
    return bytes;
}
