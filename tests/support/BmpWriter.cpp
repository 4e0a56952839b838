/*
 * Works out the layout sizes first, then writes the file header, the information header, the
 * palette and the padded rows, and cuts the truncated bytes off last.
 */
#include "support/BmpWriter.h"

#include "foundation/ByteWriter.h"

std::vector<uint8_t> WriteBmp(const BmpDescription& d)
{
    // A headerSize below 40 is still written into its field as given, but the full 40 bytes of
    // fields are written and counted.
    const uint32_t headerBytes = 14 + (d.headerSize < 40 ? 40 : d.headerSize);
    const uint32_t dataOffset = headerBytes + static_cast<uint32_t>(d.palette.size() * 4);
    uint32_t dataBytes = 0;
    // Rows are counted with their padding; a 5-byte row counts as 8.
    for (const auto& row : d.rows) dataBytes += static_cast<uint32_t>((row.size() + 3) / 4 * 4);
    // The default file size leaves out the truncated bytes, so it matches the shortened output.
    const uint32_t length = dataOffset + dataBytes - static_cast<uint32_t>(d.truncate);

    ByteWriter out;
    out.PutU16LE(d.type);
    out.PutU32LE(d.fileSize.value_or(length));
    out.PutU16LE(0);
    out.PutU16LE(0);
    out.PutU32LE(d.dataOffset.value_or(dataOffset));
    out.PutU32LE(d.headerSize);
    out.PutI32LE(d.width);
    out.PutI32LE(d.height);
    out.PutU16LE(d.planes);
    out.PutU16LE(d.bitsPerPixel);
    out.PutU32LE(0);
    // The image-size field counts the padded rows even when truncate later cuts them.
    out.PutU32LE(dataBytes);
    out.PutI32LE(2835);
    out.PutI32LE(2835);
    out.PutU32LE(d.coloursUsed);
    out.PutU32LE(0);
    for (uint32_t i = 40; i < d.headerSize; ++i) out.PutU8(0);
    for (const auto& entry : d.palette) out.PutBytes(entry);
    for (const auto& row : d.rows) {
        out.PutBytes(row);
        for (size_t i = row.size(); i % 4 != 0; ++i) out.PutU8(0);
    }
    std::vector<uint8_t> bytes = out.Take();
    bytes.resize(bytes.size() - d.truncate);
    return bytes;
}
