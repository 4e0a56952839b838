/*
 * Converts pixels between the palettised, 15-bit (5-5-5 plus a top flag bit), 16-bit (5-6-5),
 * 24-bit and 32-bit layouts. 16-bit words are stored low byte first, and wider pixels hold blue,
 * green, red and then alpha. FindRowConverter and FindPaletteRowConverter pick a converter by
 * format, and no converter keeps state. Some converters copy more bytes than one pixel at a time,
 * and their loop bounds keep those copies within the pixels being converted. The doubling helpers
 * widen a row by repeating each pixel.
 */
#include "image/PixelRowConverters.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

uint16_t Word(const uint8_t* p)
{
    // Reads the word low byte first on any host.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutWord(uint8_t* p, unsigned word)
{
    p[0] = static_cast<uint8_t>(word);
    p[1] = static_cast<uint8_t>(word >> 8);
}

unsigned Pack15(unsigned red, unsigned green, unsigned blue)
{
    // Keeps the top 5 bits of each channel: red 255, green 128, blue 0 give 31 << 10 | 16 << 5 =
    // 0x7E00.
    return ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
}

unsigned Pack16(unsigned red, unsigned green, unsigned blue)
{
    // Red takes bits 11 to 15, green keeps 6 bits at 5 to 10, and blue takes 0 to 4.
    return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
}

// The fourth byte in memory of a 32-bit word, whatever the host's byte order.
constexpr uint32_t kAlphaByte = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

// Four bytes per palette entry (blue, green, red, 255) so that a pixel can be stored with one 4-byte copy.
using PaletteTable = std::array<std::array<uint8_t, 4>, 256>;

PaletteTable BuildPaletteTable(const uint8_t* palette)
{
    PaletteTable table;
    for (size_t i = 0; i < 256; ++i) {
        // The palette is red, green, blue; the table entry is in pixel byte order with alpha 255.
        table[i] = {palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 255};
    }
    return table;
}

// Stores two 24-bit pixels (blue | green << 8 | red << 16) as the bytes blue, green, red, blue, green, red and
// two bytes more, with one 8-byte write.
void StorePixelPair(uint8_t* destination, uint32_t first, uint32_t second)
{
    // first fills bytes 0 to 2 and second bytes 3 to 5 of the little-endian value; bytes 6 and 7
    // are zero.
    uint64_t word = first | (uint64_t{second} << 24);
    // On big-endian hosts the value is swapped, so the bytes land in memory in the same order.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(destination, &word, 8);
}

} // namespace

void ConvertRow8To15(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette)
{
    for (size_t i = 0; i < length; ++i) {
        const uint8_t* entry = palette + source[i] * 3;
        // Bit 15 is set for every pixel taken from a palette.
        PutWord(destination + i * 2, 0x8000 | Pack15(entry[0], entry[1], entry[2]));
    }
}

void ConvertRow8To16(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette)
{
    for (size_t i = 0; i < length; ++i) {
        const uint8_t* entry = palette + source[i] * 3;
        PutWord(destination + i * 2, Pack16(entry[0], entry[1], entry[2]));
    }
}

void ConvertRow8To24(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette)
{
    std::array<uint32_t, 256> entries;
    for (size_t i = 0; i < 256; ++i) {
        // Each entry holds the pixel's bytes blue, green, red as a little-endian value, ready for
        // StorePixelPair.
        entries[i] = palette[i * 3 + 2] | (palette[i * 3 + 1] << 8) | (palette[i * 3] << 16);
    }
    // Two pixels per 8-byte store at a 6-byte stride, eight pixels a turn: each store's last two bytes land on
    // the next pixel, whose own store overwrites them, so the loop runs only while a pixel follows its last pair.
    size_t i = 0;
    // The block's last store reaches byte 3i + 25, pixel i + 8's second byte, so pixel i + 8 must
    // exist. With 16 pixels one block covers pixels 0 to 7, and the per-pixel loop does 8 to 15.
    for (; i + 9 <= length; i += 8) {
        for (size_t k = i; k < i + 8; k += 2) {
            StorePixelPair(destination + k * 3, entries[source[k]], entries[source[k + 1]]);
        }
    }
    // The remaining pixels are copied byte by byte from the RGB palette.
    for (; i < length; ++i) {
        const uint8_t* entry = palette + source[i] * 3;
        destination[i * 3] = entry[2];
        destination[i * 3 + 1] = entry[1];
        destination[i * 3 + 2] = entry[0];
    }
}

void ConvertRow8To32(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette)
{
    const PaletteTable table = BuildPaletteTable(palette);
    for (size_t i = 0; i < length; ++i) {
        std::memcpy(destination + i * 4, table[source[i]].data(), 4);
    }
}

void ConvertRow15To16(uint8_t* destination, const uint8_t* source, size_t length)
{
    // length is in bytes; an odd last byte is ignored.
    for (size_t i = 0; i + 1 < length; i += 2) {
        const unsigned w = Word(source + i);
        // Red and green move up one bit, the new lowest green bit is zero and bit 15 is dropped.
        PutWord(destination + i, (w & 0x001F) | ((w & 0x7FE0) << 1));
    }
}

void ConvertRow15To24(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 1 < length; i += 2) {
        const unsigned w = Word(source + i);
        uint8_t* d = destination + (i / 2) * 3;
        // Each 5-bit channel is shifted up by 3, so 31 becomes 248.
        d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
        d[1] = static_cast<uint8_t>(((w >> 5) & 0x1F) << 3);
        d[2] = static_cast<uint8_t>(((w >> 10) & 0x1F) << 3);
    }
}

void ConvertRow15To32(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 1 < length; i += 2) {
        const unsigned w = Word(source + i);
        uint8_t* d = destination + i * 2;
        d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
        d[1] = static_cast<uint8_t>(((w >> 5) & 0x1F) << 3);
        d[2] = static_cast<uint8_t>(((w >> 10) & 0x1F) << 3);
        // Bit 15 becomes either fully opaque or fully transparent alpha.
        d[3] = (w & 0x8000) ? 255 : 0;
    }
}

void ConvertRow16To15(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 1 < length; i += 2) {
        const unsigned w = Word(source + i);
        // Drops green's lowest bit and sets the flag bit 15.
        PutWord(destination + i, 0x8000 | ((w >> 1) & 0x7FE0) | (w & 0x001F));
    }
}

void ConvertRow16To24(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 1 < length; i += 2) {
        const unsigned w = Word(source + i);
        uint8_t* d = destination + (i / 2) * 3;
        d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
        // Green has 6 bits and is shifted up by 2, so 63 becomes 252.
        d[1] = static_cast<uint8_t>(((w >> 5) & 0x3F) << 2);
        d[2] = static_cast<uint8_t>(((w >> 11) & 0x1F) << 3);
    }
}

void ConvertRow16To32(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 1 < length; i += 2) {
        const unsigned w = Word(source + i);
        uint8_t* d = destination + i * 2;
        d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
        d[1] = static_cast<uint8_t>(((w >> 5) & 0x3F) << 2);
        d[2] = static_cast<uint8_t>(((w >> 11) & 0x1F) << 3);
        d[3] = 255;
    }
}

void ConvertRow24To15(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 2 < length; i += 3) {
        const uint8_t* s = source + i;
        // The source bytes are blue, green, red, so they are passed to Pack15 in reverse.
        PutWord(destination + (i / 3) * 2, 0x8000 | Pack15(s[2], s[1], s[0]));
    }
}

void ConvertRow24To16(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 2 < length; i += 3) {
        const uint8_t* s = source + i;
        PutWord(destination + (i / 3) * 2, Pack16(s[2], s[1], s[0]));
    }
}

void ConvertRow24To32(uint8_t* destination, const uint8_t* source, size_t length)
{
    const size_t count = length / 3;
    if (count == 0) return;
    // Each pixel but the last is read with a 4-byte copy that takes the next pixel's first byte along; that
    // byte becomes the alpha byte, which is then set to 255.
    for (size_t i = 0; i + 1 < count; ++i) {
        uint32_t word;
        // For pixel i this reads bytes 3i to 3i + 3, and the last of them belongs to pixel i + 1.
        // The last pixel is therefore copied apart, since its fourth byte may lie past the source.
        std::memcpy(&word, source + i * 3, 4);
        word |= kAlphaByte;
        std::memcpy(destination + i * 4, &word, 4);
    }
    const size_t last = count - 1;
    destination[last * 4] = source[last * 3];
    destination[last * 4 + 1] = source[last * 3 + 1];
    destination[last * 4 + 2] = source[last * 3 + 2];
    destination[last * 4 + 3] = 255;
}

void ConvertRow32To15(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 3 < length; i += 4) {
        const uint8_t* s = source + i;
        // i counts source bytes in steps of 4, so i / 2 is the pixel's 2-byte offset; alpha's top
        // bit becomes bit 15.
        PutWord(destination + i / 2, ((s[3] >> 7) << 15) | Pack15(s[2], s[1], s[0]));
    }
}

void ConvertRow32To16(uint8_t* destination, const uint8_t* source, size_t length)
{
    const size_t count = length / 4;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = source + i * 4;
        // Alpha is dropped.
        PutWord(destination + i * 2, Pack16(s[2], s[1], s[0]));
    }
}

void ConvertRow32To24(uint8_t* destination, const uint8_t* source, size_t length)
{
    const size_t count = length / 4;
    for (size_t i = 0; i < count; ++i) {
        destination[i * 3] = source[i * 4];
        destination[i * 3 + 1] = source[i * 4 + 1];
        destination[i * 3 + 2] = source[i * 4 + 2];
    }
}

RowConverter FindRowConverter(int source, int target)
{
    struct Entry {
        int source;
        int target;
        RowConverter convert;
    };
    // Equal-format pairs are not listed, so the lookup returns null for them as for unknown
    // formats.
    static constexpr Entry kConverters[] = {
        {15, 16, ConvertRow15To16}, {15, 24, ConvertRow15To24}, {15, 32, ConvertRow15To32},
        {16, 15, ConvertRow16To15}, {16, 24, ConvertRow16To24}, {16, 32, ConvertRow16To32},
        {24, 15, ConvertRow24To15}, {24, 16, ConvertRow24To16}, {24, 32, ConvertRow24To32},
        {32, 15, ConvertRow32To15}, {32, 16, ConvertRow32To16}, {32, 24, ConvertRow32To24},
    };
    for (const Entry& entry : kConverters) {
        if (entry.source == source && entry.target == target) return entry.convert;
    }
    return nullptr;
}

PaletteRowConverter FindPaletteRowConverter(int target)
{
    switch (target) {
    case 15: return ConvertRow8To15;
    case 16: return ConvertRow8To16;
    case 24: return ConvertRow8To24;
    case 32: return ConvertRow8To32;
    default: return nullptr;
    }
}

size_t CopyBytes(uint8_t* destination, const uint8_t* source, size_t count)
{
    // A zero count never reaches memcpy, so either pointer may then be null.
    if (count != 0) std::memcpy(destination, source, count);
    return count;
}

void DoubleRow8(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // The destination must hold twice the source length.
        destination[i * 2] = source[i];
        destination[i * 2 + 1] = source[i];
    }
}

void DoubleRow16(uint8_t* destination, const uint8_t* source, size_t length)
{
    for (size_t i = 0; i + 1 < length; i += 2) {
        // The pixel at byte i goes to destination bytes 2i and 2i + 2; a lone last byte is
        // skipped.
        std::memcpy(destination + i * 2, source + i, 2);
        std::memcpy(destination + i * 2 + 2, source + i, 2);
    }
}

void DoubleRow32(uint8_t* destination, const uint8_t* source, size_t length)
{
    // A last pixel of fewer than 4 bytes is skipped.
    for (size_t i = 0; i + 3 < length; i += 4) {
        std::memcpy(destination + i * 2, source + i, 4);
        std::memcpy(destination + i * 2 + 4, source + i, 4);
    }
}
