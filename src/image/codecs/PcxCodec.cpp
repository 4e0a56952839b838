#include "image/codecs/PcxCodec.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/ByteReader.h"
#include "image/Image.h"
#include "image/archive/WholeFile.h"

namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kManufacturer = 10;

struct PcxHeader {
    uint8_t manufacturer;
    uint8_t bitsPerPixel;
    uint16_t xMin, yMin, xMax, yMax;
    uint8_t planes;
    uint16_t bytesPerLine;
};

// 128 bytes, little-endian: manufacturer, version, encoding, bits per pixel, xmin, ymin, xmax, ymax (u16 each),
// resolutions and the 16-colour map, a reserved byte, number of planes (offset 65), bytes per line (u16), then
// fields that are not read.
std::optional<PcxHeader> ReadHeader(ByteReader& reader)
{
    PcxHeader h{};
    h.manufacturer = reader.U8();
    reader.Skip(2);
    h.bitsPerPixel = reader.U8();
    h.xMin = reader.U16LE();
    h.yMin = reader.U16LE();
    h.xMax = reader.U16LE();
    h.yMax = reader.U16LE();
    reader.Skip(65 - 12);
    h.planes = reader.U8();
    h.bytesPerLine = reader.U16LE();
    reader.Skip(kHeaderSize - 68);
    if (reader.Failed()) return std::nullopt;
    return h;
}

bool IsSupported(const PcxHeader& h)
{
    return h.manufacturer == kManufacturer && (h.planes == 1 || h.planes == 3) && h.bitsPerPixel == 8 &&
           h.xMax >= h.xMin && h.yMax >= h.yMin;
}

// Run-length data: a byte below 192 is itself; a byte b of 192 or more repeats the next byte (b & 63) times.
// Each plane row starts afresh; bytes of a run past the row end are dropped, and data past the end of the file
// read as zeros.
class RunLengthRows {
public:
    explicit RunLengthRows(std::span<const uint8_t> data) : data_(data) {}

    // Decodes one file row of `length` bytes, keeping the first out.size() of them.
    void Row(std::span<uint8_t> out, size_t length)
    {
        size_t x = 0;
        const size_t keep = out.size();
        while (x < length) {
            if (pos_ >= data_.size()) {
                // Past the end of the file every byte is a literal zero.
                if (x < keep) std::fill(out.begin() + x, out.end(), 0);
                pos_ += length - x;
                return;
            }
            const uint8_t b = data_[pos_++];
            if (b < 192) {
                if (x < keep) out[x] = b;
                ++x;
                continue;
            }
            const uint8_t value = pos_ < data_.size() ? data_[pos_] : 0;
            ++pos_;
            const size_t count = std::min<size_t>(b & 63u, length - x);
            if (x < keep) std::fill_n(out.begin() + x, std::min(count, keep - x), value);
            x += count;
        }
    }

    size_t Position() const { return pos_; }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

} // namespace

int PcxCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    ByteReader reader(file);
    const std::optional<PcxHeader> header = ReadHeader(reader);
    if (!header || !IsSupported(*header)) return 0;
    const PcxHeader& h = *header;
    const int width = h.xMax - h.xMin + 1;
    const int height = h.yMax - h.yMin + 1;
    if (!image.Allocate(width, height, h.planes == 1 ? 8 : 32)) return 0;

    // Each plane row holds bytes-per-line bytes when that covers the width (odd widths are padded to even).
    const size_t lineLength = std::max<size_t>(static_cast<size_t>(width), h.bytesPerLine);
    RunLengthRows rows(file.subspan(kHeaderSize));
    uint8_t* pixels = image.Pixels();
    if (h.planes == 1) {
        for (int y = 0; y < height; ++y)
            rows.Row(std::span<uint8_t>(pixels + static_cast<size_t>(y) * width, static_cast<size_t>(width)), lineLength);
        // One marker byte, then 256 entries of red, green, blue; what the file does not hold stays 0.
        const size_t at = kHeaderSize + rows.Position() + 1;
        if (at < file.size())
            std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), std::min<size_t>(768, file.size() - at),
                        image.Palette());
        return 1;
    }
    std::vector<uint8_t> planes(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (size_t p = 0; p < 3; ++p)
            rows.Row(std::span<uint8_t>(planes.data() + p * width, static_cast<size_t>(width)), lineLength);
        uint8_t* out = pixels + static_cast<size_t>(y) * width * 4;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x, out += 4) {
            out[0] = planes[2 * width + x];
            out[1] = planes[width + x];
            out[2] = planes[x];
            out[3] = 255;
        }
    }
    return 1;
}

int PcxCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int PcxCodec::Save(Image&, const char*, void*)
{
    return 0;
}
