#include "image/codecs/TgaCodec.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/ByteReader.h"
#include "image/Image.h"
#include "image/archive/WholeFile.h"

namespace {

constexpr uint8_t kColourMapped = 1;
constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kRunLengthColourMapped = 9;
constexpr uint8_t kRunLengthTrueColour = 10;
// Descriptor bit: the first file row is the top image row.
constexpr uint8_t kTopDown = 0x20;

struct TgaHeader {
    uint8_t idLength;
    uint8_t colourMapType;
    uint8_t imageType;
    uint16_t colourMapLength;
    uint8_t colourMapEntrySize;
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t descriptor;
};

// 18 bytes, little-endian: id length, colour map type, image type, first colour map index (u16), colour map
// length (u16), colour map entry size, x and y origin (u16 each), width, height (u16 each), bits per pixel,
// descriptor.
std::optional<TgaHeader> ReadHeader(ByteReader& reader)
{
    TgaHeader h{};
    h.idLength = reader.U8();
    h.colourMapType = reader.U8();
    h.imageType = reader.U8();
    reader.Skip(2); // the first colour map index is not used
    h.colourMapLength = reader.U16LE();
    h.colourMapEntrySize = reader.U8();
    reader.Skip(4);
    h.width = reader.U16LE();
    h.height = reader.U16LE();
    h.bitsPerPixel = reader.U8();
    h.descriptor = reader.U8();
    if (reader.Failed()) return std::nullopt;
    return h;
}

bool IsColourMapped(const TgaHeader& h)
{
    return h.imageType == kColourMapped || h.imageType == kRunLengthColourMapped;
}

bool IsSupported(const TgaHeader& h)
{
    if (h.colourMapType > 1) return false;
    switch (h.imageType) {
    case kColourMapped:
    case kRunLengthColourMapped:
        return h.bitsPerPixel == 8 && h.colourMapEntrySize == 24 && h.colourMapLength <= 256;
    case kTrueColour:
    case kRunLengthTrueColour:
        return h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
    default:
        return false;
    }
}

// Packets: a header byte h gives (h & 0x7F) + 1 pixels, one value repeated when h >= 0x80, else that many
// literal pixels. Packets flow across row ends; a run stops at the last pixel, and a packet the data does not
// hold whole ends the decoding.
template <size_t Bpp>
void DecodeRunLength(std::span<const uint8_t> data, uint8_t* out, size_t total)
{
    const uint8_t* from = data.data();
    const uint8_t* const last = from + data.size();
    size_t at = 0;
    while (at < total && from < last) {
        const uint8_t h = *from++;
        const size_t count = (h & 0x7Fu) + 1;
        const size_t bytes = std::min(count * Bpp, total - at);
        if (h >= 0x80) {
            if (static_cast<size_t>(last - from) < Bpp) return;
            uint8_t value[Bpp];
            std::memcpy(value, from, Bpp);
            from += Bpp;
            uint8_t* to = out + at;
            for (size_t k = 0; k < bytes; k += Bpp) std::memcpy(to + k, value, std::min(Bpp, bytes - k));
        } else {
            if (static_cast<size_t>(last - from) < count * Bpp) return;
            std::memcpy(out + at, from, bytes);
            from += count * Bpp;
        }
        at += bytes;
    }
}

// Turns a picture stored bottom row first into rows top to bottom.
void FlipRows(uint8_t* pixels, size_t rowBytes, size_t height)
{
    for (size_t top = 0, bottom = height; top + 1 < bottom; ++top, --bottom)
        std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes, pixels + (bottom - 1) * rowBytes);
}

} // namespace

int TgaCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    ByteReader reader(file);
    const std::optional<TgaHeader> header = ReadHeader(reader);
    if (!header || !IsSupported(*header)) return 0;
    const TgaHeader& h = *header;
    if (!reader.Skip(h.idLength)) return 0;

    const int format = h.bitsPerPixel == 16 ? 15 : h.bitsPerPixel;
    if (!image.Allocate(h.width, h.height, format)) return 0;
    if (IsColourMapped(h)) {
        // Entries as stored: blue, green, red.
        const std::span<const uint8_t> map = reader.Bytes(size_t{h.colourMapLength} * 3);
        if (reader.Failed()) return 0;
        uint8_t* palette = image.Palette();
        for (size_t i = 0; i < h.colourMapLength; ++i) {
            palette[i * 3] = map[i * 3 + 2];
            palette[i * 3 + 1] = map[i * 3 + 1];
            palette[i * 3 + 2] = map[i * 3];
        }
    } else {
        if (!reader.Skip(size_t{h.colourMapLength} * ((h.colourMapEntrySize + 1u) >> 3))) return 0;
    }

    const size_t bpp = static_cast<size_t>(image.BytesPerPixel());
    const size_t total = image.PixelBytes();
    if (h.imageType == kColourMapped || h.imageType == kTrueColour) {
        std::copy_n(reader.Cursor(), std::min(total, reader.Remaining()), image.Pixels());
    } else if (total > 0) {
        const std::span<const uint8_t> data = file.subspan(reader.Offset());
        switch (bpp) {
        case 1: DecodeRunLength<1>(data, image.Pixels(), total); break;
        case 2: DecodeRunLength<2>(data, image.Pixels(), total); break;
        case 3: DecodeRunLength<3>(data, image.Pixels(), total); break;
        default: DecodeRunLength<4>(data, image.Pixels(), total); break;
        }
    }
    if ((h.descriptor & kTopDown) == 0 && total > 0)
        FlipRows(image.Pixels(), static_cast<size_t>(image.RowBytes()), static_cast<size_t>(image.Height()));
    return 1;
}

int TgaCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int TgaCodec::Save(Image&, const char*, void*)
{
    return 0;
}
