#include "image/codecs/BmpCodec.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "foundation/ByteReader.h"
#include "foundation/ByteWriter.h"
#include "image/Image.h"
#include "image/archive/WholeFile.h"
#include "platform/FileReplace.h"

namespace {

constexpr uint16_t kBmpType = 0x4D42; // "BM"
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteOffset = kFileHeaderSize + kInfoHeaderSize;

struct BmpHeader {
    uint16_t type;
    uint32_t fileSize;
    uint32_t dataOffset;
    uint32_t headerSize;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitsPerPixel;
};

// 14-byte file header {u16 type; u32 file size; u16, u16 reserved; u32 data offset}, then the 40-byte
// information header {u32 size; i32 width; i32 height; u16 planes; u16 bits per pixel; u32 compression;
// u32 image size; i32, i32 resolution; u32 colours used; u32 important colours}, little-endian.
std::optional<BmpHeader> ReadHeader(ByteReader& reader)
{
    BmpHeader h{};
    h.type = reader.U16LE();
    h.fileSize = reader.U32LE();
    reader.Skip(4);
    h.dataOffset = reader.U32LE();
    h.headerSize = reader.U32LE();
    h.width = reader.I32LE();
    h.height = reader.I32LE();
    h.planes = reader.U16LE();
    h.bitsPerPixel = reader.U16LE();
    // Compression, image size, resolution and the two colour counts are not examined.
    reader.Skip(4 + 4 + 4 + 4 + 4 + 4);
    if (reader.Failed()) return std::nullopt;
    return h;
}

bool IsSupported(const BmpHeader& h, size_t fileLength)
{
    if (h.type != kBmpType || h.fileSize != fileLength || h.headerSize != kInfoHeaderSize || h.planes != 1) {
        return false;
    }
    switch (h.bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
    }
}

// The file's palette entries (blue, green, red, reserved) as the image's red, green, blue: as many as the depth
// allows, whatever the colours-used count says, but none at or past the pixel data or the end of the file, so
// pixel bytes never become colours. The others stay 0.
void ReadPalette(const BmpHeader& h, std::span<const uint8_t> file, uint8_t* palette)
{
    uint32_t entries = 1u << h.bitsPerPixel;
    const size_t end = std::min<size_t>(file.size(), std::max(h.dataOffset, kPaletteOffset));
    const size_t available = (end - kPaletteOffset) / 4;
    entries = static_cast<uint32_t>(std::min<size_t>(entries, available));
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = file.data() + kPaletteOffset + i * 4;
        palette[i * 3] = entry[2];
        palette[i * 3 + 1] = entry[1];
        palette[i * 3 + 2] = entry[0];
    }
}

// One file row into one image row: whole bytes for 8 bits and more, else 8 / bits pixels per byte, the most
// significant first; a short row fills as many pixels as its bytes hold.
void DecodeRow(uint8_t* row, size_t rowBytes, std::span<const uint8_t> data, int bitsPerPixel, int width)
{
    if (bitsPerPixel >= 8) {
        std::copy_n(data.begin(), std::min(rowBytes, data.size()), row);
        return;
    }
    const int perByte = 8 / bitsPerPixel;
    const unsigned mask = (1u << bitsPerPixel) - 1;
    const size_t pixels = std::min(static_cast<size_t>(width), data.size() * perByte);
    for (size_t x = 0; x < pixels; ++x) {
        const int shift = 8 - bitsPerPixel * static_cast<int>(x % perByte + 1);
        row[x] = static_cast<uint8_t>((data[x / perByte] >> shift) & mask);
    }
}

// Pad bytes that end each file row at a multiple of 4 bytes.
size_t PaddedRowBytes(size_t rowBytes)
{
    return (rowBytes + 3) & ~size_t{3};
}

void WriteHeaders(ByteWriter& out, const Image& image, uint32_t fileSize, uint32_t dataOffset, uint16_t bits)
{
    out.PutU16LE(kBmpType);
    out.PutU32LE(fileSize);
    out.PutU16LE(0);
    out.PutU16LE(0);
    out.PutU32LE(dataOffset);
    out.PutU32LE(kInfoHeaderSize);
    out.PutI32LE(image.Width());
    out.PutI32LE(image.Height());
    out.PutU16LE(1);
    out.PutU16LE(bits);
    out.PutU32LE(0);
    // The image size field has always held the pixel count, whatever the depth.
    out.PutU32LE(static_cast<uint32_t>(image.PixelCount()));
    out.PutI32LE(0);
    out.PutI32LE(0);
    out.PutU32LE(0);
    out.PutU32LE(0);
}

// Format 8: 1078-byte header and palette, then the index rows bottom row first.
std::vector<uint8_t> Encode8(const Image& image)
{
    const size_t width = static_cast<size_t>(image.Width());
    const size_t padded = PaddedRowBytes(width);
    const uint32_t dataOffset = kPaletteOffset + 1024;
    ByteWriter out;
    WriteHeaders(out, image, static_cast<uint32_t>(dataOffset + padded * image.Height()), dataOffset, 8);
    const uint8_t* palette = image.Palette();
    for (int i = 0; i < 256; ++i) {
        out.PutU8(palette[i * 3 + 2]);
        out.PutU8(palette[i * 3 + 1]);
        out.PutU8(palette[i * 3]);
        out.PutU8(0);
    }
    std::vector<uint8_t> row(padded, 0);
    for (int y = image.Height() - 1; y >= 0; --y) {
        std::copy_n(image.Pixels() + static_cast<size_t>(y) * width, width, row.begin());
        out.PutBytes(row);
    }
    return out.Take();
}

// Formats 15, 16, 24 and 32 as 24-bit rows (blue, green, red), bottom row first.
std::vector<uint8_t> Encode24(const Image& image)
{
    const size_t width = static_cast<size_t>(image.Width());
    const size_t bpp = static_cast<size_t>(image.BytesPerPixel());
    const size_t padded = PaddedRowBytes(width * 3);
    ByteWriter out;
    WriteHeaders(out, image, static_cast<uint32_t>(kPaletteOffset + padded * image.Height()), kPaletteOffset, 24);
    std::vector<uint8_t> row(padded, 0);
    for (int y = image.Height() - 1; y >= 0; --y) {
        const uint8_t* source = image.Pixels() + static_cast<size_t>(y) * width * bpp;
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* s = source + x * bpp;
            uint8_t* d = row.data() + x * 3;
            if (bpp >= 3) {
                std::copy_n(s, 3, d);
                continue;
            }
            const unsigned w = s[0] | (s[1] << 8);
            d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
            if (image.Format() == 15) {
                d[1] = static_cast<uint8_t>(((w >> 5) & 0x1F) << 3);
                d[2] = static_cast<uint8_t>((w >> 7) & 0xF8);
            } else {
                d[1] = static_cast<uint8_t>(((w >> 5) & 0x3F) << 2);
                d[2] = static_cast<uint8_t>((w >> 8) & 0xF8);
            }
        }
        out.PutBytes(row);
    }
    return out.Take();
}

} // namespace

int BmpCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    ByteReader reader(file);
    const std::optional<BmpHeader> header = ReadHeader(reader);
    if (!header || !IsSupported(*header, file.size())) return 0;
    const BmpHeader& h = *header;

    const int64_t width = h.width < 0 ? -int64_t{h.width} : int64_t{h.width};
    const int64_t height = h.height < 0 ? -int64_t{h.height} : int64_t{h.height};
    if (width > Image::kMaxPixels || height > Image::kMaxPixels) return 0;
    const int format = h.bitsPerPixel < 8 ? 8 : h.bitsPerPixel;
    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height), format)) return 0;
    if (format == 8) ReadPalette(h, file, image.Palette());

    if (!reader.Seek(h.dataOffset)) return 0;
    const std::span<const uint8_t> data = file.subspan(h.dataOffset);
    const size_t stride = static_cast<size_t>((width * h.bitsPerPixel + 31) / 32 * 4);
    const size_t rowBytes = static_cast<size_t>(image.RowBytes());
    if (rowBytes == 0) return 1;
    for (size_t k = 0; k < static_cast<size_t>(height); ++k) {
        const size_t start = k * stride;
        if (start >= data.size()) break;
        // A positive height stores the bottom row first.
        const size_t y = h.height > 0 ? static_cast<size_t>(height) - 1 - k : k;
        uint8_t* row = image.Pixels() + y * rowBytes;
        DecodeRow(row, rowBytes, data.subspan(start, std::min(stride, data.size() - start)), h.bitsPerPixel,
                  static_cast<int>(width));
        // A width field below 1 fills each row from its last byte backwards.
        if (h.width < 1) std::reverse(row, row + rowBytes);
    }
    return 1;
}

int BmpCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int BmpCodec::Save(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr || !image.IsOk() || image.Width() == 0 || image.Height() == 0 || image.Format() == 0 ||
        image.Pixels() == nullptr) {
        return 0;
    }
    std::vector<uint8_t> bytes;
    switch (image.Format()) {
    case 8:
        if (!image.HasPalette()) return 0;
        bytes = Encode8(image);
        break;
    case 15: case 16: case 24: case 32:
        bytes = Encode24(image);
        break;
    default:
        return 0;
    }
    return WriteFileReplacing(fileName, bytes) ? 1 : 0;
}
