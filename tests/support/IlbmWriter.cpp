/*
 * Builds IFF/ILBM test files: chunks are laid out inside a FORM whose length is measured once the
 * body is built, and helpers make BMHD, CMAP and CAMG chunks, interleaved bit-plane rows and
 * ByteRun1-packed data.
 */
#include "support/IlbmWriter.h"

#include "foundation/ByteWriter.h"

namespace {

void PutId(ByteWriter& out, const std::string& id)
{
    // Ids shorter than four characters are padded with spaces, and longer ones are cut to four.
    for (size_t i = 0; i < 4; ++i) out.PutU8(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}

} // namespace

std::vector<uint8_t> WriteIff(const std::string& formType, const std::vector<IffChunk>& chunks)
{
    ByteWriter body;
    PutId(body, formType);
    for (const IffChunk& chunk : chunks) {
        PutId(body, chunk.id);
        body.PutU32BE(static_cast<uint32_t>(chunk.data.size()));
        body.PutBytes(chunk.data);
        // The pad byte follows odd data but is not counted in the chunk's own length; it is
        // counted in the FORM length.
        if (chunk.data.size() % 2 != 0) body.PutU8(0);
    }
    // The body is finished first, so the FORM length, which covers the form type and every chunk,
    // is known before it is written.
    const std::vector<uint8_t> content = body.Take();
    ByteWriter out;
    PutId(out, "FORM");
    out.PutU32BE(static_cast<uint32_t>(content.size()));
    out.PutBytes(content);
    return out.Take();
}

IffChunk IlbmBitmapHeader(uint16_t width, uint16_t height, uint8_t planes, uint8_t masking, uint8_t compression)
{
    ByteWriter out;
    out.PutU16BE(width);
    out.PutU16BE(height);
    out.PutU16BE(0);
    out.PutU16BE(0);
    out.PutU8(planes);
    out.PutU8(masking);
    out.PutU8(compression);
    out.PutU8(0);
    out.PutU16BE(0);
    out.PutU8(10);
    out.PutU8(11);
    out.PutU16BE(width);
    out.PutU16BE(height);
    return {"BMHD", out.Take()};
}

IffChunk IlbmColourMap(const std::vector<uint8_t>& rgb)
{
    return {"CMAP", rgb};
}

IffChunk IlbmViewportMode(uint32_t mode)
{
    ByteWriter out;
    out.PutU32BE(mode);
    return {"CAMG", out.Take()};
}

std::vector<uint8_t> IlbmPlaneRows(const std::vector<uint32_t>& values, int width, int height, int planes,
                                   bool maskPlane)
{
    // Each plane row is rounded up to whole 16-bit words: a width of 20 gives (35 / 16) x 2 = 4
    // bytes.
    const size_t rowBytes = static_cast<size_t>((width + 15) / 16 * 2);
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            std::vector<uint8_t> row(rowBytes, 0);
            for (int x = 0; x < width; ++x) {
                if ((values[static_cast<size_t>(y) * width + x] >> p) & 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            out.insert(out.end(), row.begin(), row.end());
        }
        if (maskPlane) out.insert(out.end(), rowBytes, 0xFF);
    }
    return out;
}

std::vector<uint8_t> ByteRun1(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    const auto runAt = [&](size_t at) {
        size_t run = 1;
        while (at + run < bytes.size() && run < 128 && bytes[at + run] == bytes[at]) ++run;
        return run;
    };
    while (i < bytes.size()) {
        const size_t run = runAt(i);
        if (run >= 3) {
            // A run of 5 gives the count byte 257 - 5 = 252; runs stop at 128, which gives 129.
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(bytes[i]);
            i += run;
            continue;
        }
        size_t literal = 0;
        while (i + literal < bytes.size() && literal < 128 && runAt(i + literal) < 3) ++literal;
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + literal);
        i += literal;
    }
    return out;
}
