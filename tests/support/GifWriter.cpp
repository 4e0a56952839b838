/*
 * Builds GIF files for tests from a description whose fields are written as given, and makes LZW
 * image data for them. WriteGif lays out header, screen descriptor, optional global table and
 * comment, then each frame's optional control extension, image descriptor, table and LZW
 * sub-blocks, then the optional trailer and trailing bytes. GifLzwCodes yields (code, width) pairs
 * as a decoder would read them, and GifPackCodes packs them into bytes.
 */
#include "support/GifWriter.h"

#include <map>

#include "foundation/ByteWriter.h"

namespace {

// The flags' size field for a table of `entries` colours (2^(field + 1) entries).
uint8_t TableSizeField(size_t entries)
{
    uint8_t field = 0;
    while ((size_t{2} << field) < entries) ++field;
    return field;
}

void PutTable(ByteWriter& out, const std::vector<GifColour>& table)
{
    for (const GifColour& c : table) out.PutBytes(c);
}

void PutSubBlocks(ByteWriter& out, std::span<const uint8_t> data)
{
    // Blocks of at most 255 bytes, each after its length: 600 bytes give 255, 255 and 90, then the
    // zero terminator, which alone marks empty data.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.PutU8(static_cast<uint8_t>(n));
        out.PutBytes(data.subspan(at, n));
    }
    out.PutU8(0);
}

} // namespace

std::vector<uint8_t> WriteGif(const GifDescription& d)
{
    ByteWriter out;
    for (char c : d.signature) out.PutU8(static_cast<uint8_t>(c));
    out.PutU16LE(d.width);
    out.PutU16LE(d.height);
    // 0x80 marks a global table and 0x70 sets the colour resolution field to 7; background index
    // and aspect ratio follow as 0.
    out.PutU8(d.globalTable.empty() ? 0 : static_cast<uint8_t>(0x80 | 0x70 | TableSizeField(d.globalTable.size())));
    out.PutU8(0);
    out.PutU8(0);
    PutTable(out, d.globalTable);
    if (!d.comment.empty()) {
        out.PutU8(0x21);
        out.PutU8(0xFE);
        PutSubBlocks(out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(d.comment.data()), d.comment.size()));
    }
    for (const GifFrame& f : d.frames) {
        if (f.graphicControl) {
            // Four data bytes: packed flags 0x04, delay 10 as two bytes and transparent index 0,
            // then the block terminator.
            out.PutBytes(std::vector<uint8_t>{0x21, 0xF9, 4, 0x04, 10, 0, 0, 0});
        }
        out.PutU8(0x2C);
        out.PutU16LE(f.left);
        out.PutU16LE(f.top);
        out.PutU16LE(f.width);
        out.PutU16LE(f.height);
        uint8_t flags = f.interlaced ? 0x40 : 0;
        if (!f.localTable.empty()) flags |= static_cast<uint8_t>(0x80 | TableSizeField(f.localTable.size()));
        out.PutU8(flags);
        PutTable(out, f.localTable);
        out.PutU8(f.minimumCodeSize);
        PutSubBlocks(out, f.lzw);
        // afterData here and trailing below are copied as given, after the frame's data and after
        // the trailer.
        out.PutBytes(f.afterData);
    }
    if (d.trailer) out.PutU8(0x3B);
    out.PutBytes(d.trailing);
    return out.Take();
}

std::vector<std::pair<int, int>> GifLzwCodes(std::span<const uint8_t> pixels, int m, bool clearWhenFull)
{
    const int clear = 1 << m;
    std::vector<std::pair<int, int>> codes;
    std::map<std::pair<int, int>, int> table;
    int size = m + 1;
    int encoderNext = clear + 2;
    // Entries the decoder holds: it adds one for every code but the first after a clear.
    int decoderNext = clear + 2;
    bool first = true;
    const auto emit = [&](int code) {
        codes.emplace_back(code, size);
        if (first) {
            first = false;
            return;
        }
        if (decoderNext < 4096) ++decoderNext;
        // With m 2, clear is 4 and entries start at 6 with width 3; the third code after a clear
        // lifts decoderNext to 8 = 1 << 3, so later codes take 4 bits, never past 12.
        if (decoderNext == (1 << size) && decoderNext < 4096) ++size;
    };
    const auto reset = [&] {
        codes.emplace_back(clear, size);
        table.clear();
        size = m + 1;
        encoderNext = clear + 2;
        decoderNext = clear + 2;
        first = true;
    };
    reset();
    int w = -1;
    for (uint8_t c : pixels) {
        if (w < 0) {
            w = c;
            continue;
        }
        const auto found = table.find({w, c});
        if (found != table.end()) {
            w = found->second;
            continue;
        }
        emit(w);
        // A full table of 4096 entries stays frozen, or, with clearWhenFull, a clear code at the
        // current width starts afresh.
        if (encoderNext < 4096) {
            table[{w, c}] = encoderNext++;
        } else if (clearWhenFull) {
            reset();
        }
        w = c;
    }
    if (w >= 0) emit(w);
    // The end code is clear + 1; empty pixels give just a clear and an end code.
    codes.emplace_back(clear + 1, size);
    return codes;
}

std::vector<uint8_t> GifPackCodes(const std::vector<std::pair<int, int>>& codes)
{
    std::vector<uint8_t> out;
    uint32_t accumulator = 0;
    int bits = 0;
    for (const auto& [code, size] : codes) {
        // Codes fill bytes from their low bit; under 8 bits wait between codes, so 12-bit codes
        // fit, and leftover bits form a last padded byte.
        accumulator |= static_cast<uint32_t>(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) out.push_back(static_cast<uint8_t>(accumulator & 0xFF));
    return out;
}

std::vector<uint8_t> GifLzw(std::span<const uint8_t> pixels, int minimumCodeSize, bool clearWhenFull)
{
    return GifPackCodes(GifLzwCodes(pixels, minimumCodeSize, clearWhenFull));
}
