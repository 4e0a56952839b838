/*
 * Reads and writes KiSS cels. ReadHeader tells the "KiSS" form from an old cel by the first four
 * bytes. Decode turns the remaining bytes into a format-9 image, and Encode writes an 8-bit "KiSS"
 * cel from a format-9 image. Save hands Encode either the image itself or a converted clone.
 */
#include "image/codecs/CelCodec.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

#include "foundation/ByteReader.h"
#include "foundation/ByteWriter.h"
#include "image/Image.h"
#include "image/archive/WholeFile.h"
#include "image/codecs/CodecInfoStream.h"
#include "platform/FileReplace.h"

namespace {

constexpr size_t kHeaderSize = 32;
// Written at byte 4 but not checked on reading.
constexpr uint8_t kCelMark = 0x20;
// The largest value the header's 16-bit size fields hold.
constexpr int kLargestSide = 65535;

struct CelHeader {
    int bitsPerPixel;
    uint16_t width;
    uint16_t height;
};

// "KiSS", a mark byte, bits per pixel (byte 5), two reserved bytes, width and height (u16 little-endian at 8 and
// 10) and reserved bytes up to 32; or, in an old cel, just the width and height (4 bits per pixel).
std::optional<CelHeader> ReadHeader(ByteReader& reader)
{
    // A file under 4 bytes has no header and fails here.
    const std::span<const uint8_t> magic = reader.Bytes(4);
    if (reader.Failed()) return std::nullopt;
    CelHeader h{};
    if (std::equal(magic.begin(), magic.end(), "KiSS")) {
        reader.Skip(1);
        h.bitsPerPixel = reader.U8();
        reader.Skip(2);
        h.width = reader.U16LE();
        h.height = reader.U16LE();
        // Skips 20 reserved bytes, so a "KiSS" file shorter than 32 bytes is rejected.
        reader.Skip(kHeaderSize - 12);
    } else {
        h.bitsPerPixel = 4;
        // An old cel's first four bytes are its sizes: 40 00 20 00 gives 64 x 32, with the pixels
        // starting at byte 4.
        h.width = static_cast<uint16_t>(magic[0] | (magic[1] << 8));
        h.height = static_cast<uint16_t>(magic[2] | (magic[3] << 8));
    }
    if (reader.Failed()) return std::nullopt;
    return h;
}

} // namespace

int CelCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    ByteReader reader(file);
    const std::optional<CelHeader> header = ReadHeader(reader);
    if (!header || (header->bitsPerPixel != 4 && header->bitsPerPixel != 8)) return 0;
    const CelHeader& h = *header;
    const std::span<const uint8_t> data = reader.Bytes(reader.Remaining());

    if (h.bitsPerPixel == 8) {
        // The bytes are the pixels: copied straight into the new buffer, the image clears what a short file lacks.
        std::ostream& info = CodecInfoStream();
        // fill receives the new pixel buffer and returns how many bytes it copied; "readin"
        // appears only if Allocate calls it.
        const auto fill = [&](std::span<uint8_t> pixels) {
            info << "readin\n";
            const size_t count = std::min(data.size(), pixels.size());
            std::copy_n(data.begin(), count, pixels.begin());
            return count;
        };
        // 8-bit values are kept unchanged in the format-9 buffer.
        if (!image.Allocate(h.width, h.height, 9, fill)) return 0;
        info << "ok\n";
        return 1;
    }
    if (!image.Allocate(h.width, h.height, 9)) return 0;
    uint8_t* pixels = image.Pixels();
    // Two pixels per byte, high nibble first; each row starts with a new byte. A short file leaves the rest 0.
    const size_t width = h.width;
    // Width 5 gives 3 bytes per row, leaving the last byte's low nibble unused.
    const size_t rowBytes = (width + 1) / 2;
    for (size_t y = 0; y < h.height; ++y) {
        const size_t start = y * rowBytes;
        if (start >= data.size()) break;
        const size_t available = std::min(rowBytes, data.size() - start);
        uint8_t* row = pixels + y * width;
        for (size_t x = 0; x < width && x / 2 < available; ++x) {
            const uint8_t b = data[start + x / 2];
            // Each nibble becomes v x 16: byte 0x3A gives 0x30 and then 0xA0, since the cast drops
            // the shifted-out high nibble.
            row[x] = static_cast<uint8_t>(x % 2 == 0 ? (b & 0xF0) : (b << 4));
        }
    }
    return 1;
}

std::vector<uint8_t> CelCodec::Encode(const Image& image)
{
    ByteWriter out;
    out.Reserve(kHeaderSize + static_cast<size_t>(image.PixelCount()));
    for (char c : {'K', 'i', 'S', 'S'}) out.PutU8(static_cast<uint8_t>(c));
    out.PutU8(kCelMark);
    out.PutU8(8);
    out.PutU16LE(0);
    out.PutU16LE(static_cast<uint16_t>(image.Width()));
    out.PutU16LE(static_cast<uint16_t>(image.Height()));
    for (size_t i = 12; i < kHeaderSize; ++i) out.PutU8(0);
    // The pixels follow the header as they are, PixelCount() bytes, one per pixel.
    out.PutBytes(std::span<const uint8_t>(image.Pixels(), static_cast<size_t>(image.PixelCount())));
    return out.Take();
}

int CelCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int CelCodec::Save(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr || !image.IsOk() || image.Width() <= 0 || image.Height() <= 0 || image.Format() == 0 ||
        image.BytesPerPixel() == 0 || image.Pixels() == nullptr) {
        return 0;
    }
    // The header holds 16-bit sizes.
    if (image.Width() > kLargestSide || image.Height() > kLargestSide) return 0;
    if (image.Format() == 9) return WriteFileReplacing(fileName, Encode(image)) ? 1 : 0;
    // Converting a clone leaves the caller's image in its own format. If the conversion leaves the
    // clone unusable or not format 9, the save fails.
    std::unique_ptr<Image> clone = image.Clone();
    if (!clone) return 0;
    clone->ConvertFormat(9);
    if (!clone->IsOk() || clone->Format() != 9) return 0;
    return WriteFileReplacing(fileName, Encode(*clone)) ? 1 : 0;
}
