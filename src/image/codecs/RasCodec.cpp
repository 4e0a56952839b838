/*
 * Reads and writes raster files that open with eight big-endian header words. Decode checks the
 * header, logs a size line to the codec info stream and takes the colour map. It then allocates
 * the picture as format 8 (depth 8 with an RGB map), 9 (other depths 1 and 8) or 24 (depths 24 and
 * 32). Each padded file row is read raw or through RunLengthBytes and handed to ConvertRow. Encode
 * writes standard-type files of depth 8 or 24, with a 768-byte map at depth 8, and Save sends
 * other formats through a format-24 clone.
 */
#include "image/codecs/RasCodec.h"

#include <algorithm>
#include <cstring>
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

constexpr uint32_t kMagic = 0x59A66A95;
constexpr uint32_t kStandardType = 1;
// Type 2 rows go through RunLengthBytes, while types 0, 1 and 3 are read raw; only type 3 stores
// red first.
constexpr uint32_t kByteEncodedType = 2;
constexpr uint32_t kRgbType = 3;
constexpr uint32_t kNoMap = 0;
constexpr uint32_t kRgbMap = 1;
constexpr uint32_t kRawMap = 2;
// Upper bound of the map length: three planes of 256 entries.
constexpr uint32_t kLongestMap = 768;
constexpr uint8_t kEscape = 0x80;

// The size line begins with this code page 437 text ("a-umlaut" 0x84, "o-umlaut" 0x94), 23 bytes.
constexpr char kSizeLine[] = "noh nyt m\x84nn\x94\x94 hyvin.. ";

struct RasHeader {
    uint32_t magic, width, height, depth, length, type, mapType, mapLength;
};

// Eight big-endian 32-bit words: magic, width, height, depth, data length, type, colour map type, map length.
std::optional<RasHeader> ReadHeader(ByteReader& reader)
{
    RasHeader h{};
    h.magic = reader.U32BE();
    h.width = reader.U32BE();
    h.height = reader.U32BE();
    h.depth = reader.U32BE();
    h.length = reader.U32BE();
    h.type = reader.U32BE();
    h.mapType = reader.U32BE();
    h.mapLength = reader.U32BE();
    if (reader.Failed()) return std::nullopt;
    return h;
}

bool IsSupported(const RasHeader& h)
{
    // Type 0 is accepted beside 1 to 3. Map type 2 passes, but its bytes are only skipped, since
    // only map type 1 at depth 8 fills a palette.
    return h.magic == kMagic && (h.depth == 1 || h.depth == 8 || h.depth == 24 || h.depth == 32) &&
           h.type <= kRgbType && h.mapType <= kRawMap && h.mapLength <= kLongestMap;
}

// Byte-encoded rows: 0x80 0 is one 0x80, 0x80 n v is n + 1 copies of v, any other byte is itself. A run carries
// on into the next row.
class RunLengthBytes {
public:
    explicit RunLengthBytes(std::span<const uint8_t> data) : data_(data) {}

    // Fills out; false when the data ran out first (the rest of out is then 0).
    bool Fill(std::span<uint8_t> out)
    {
        uint8_t* to = out.data();
        uint8_t* const end = to + out.size();
        const uint8_t* from = data_.data() + pos_;
        const uint8_t* const last = data_.data() + data_.size();
        bool whole = true;
        while (to < end) {
            if (run_ > 0) {
                const size_t k = std::min(run_, static_cast<size_t>(end - to));
                std::memset(to, value_, k);
                run_ -= k;
                to += k;
                continue;
            }
            // A file that ends inside an escape sequence drops the partial sequence and reports
            // the row as not whole.
            if (from == last) {
                whole = false;
                break;
            }
            const uint8_t b = *from++;
            if (b != kEscape) {
                *to++ = b;
                continue;
            }
            if (from == last) {
                whole = false;
                break;
            }
            const uint8_t n = *from++;
            if (n == 0) {
                *to++ = kEscape;
                continue;
            }
            if (from == last) {
                whole = false;
                break;
            }
            value_ = *from++;
            run_ = size_t{n} + 1;
        }
        // Whatever the data could not reach is zeroed, so a short row never keeps bytes from the
        // previous row.
        std::memset(to, 0, static_cast<size_t>(end - to));
        pos_ = static_cast<size_t>(from - data_.data());
        return whole;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    // Copies of value_ still owed by a run that passed the end of the last Fill. For example, 0x80
    // 0x04 0x41 into a 3-byte row writes three 0x41 and leaves run_ = 2 for the next row.
    size_t run_ = 0;
    uint8_t value_ = 0;
};

// One file row into one image row: depth 1 as 0 (set bit) and 255 (clear), depth 8 as is, depth 24 and 32 as
// blue, green, red (RGB-type files store red first, and depth 32 has a pad byte before each pixel).
void ConvertRow(const uint8_t* in, uint8_t* out, size_t width, uint32_t depth, bool rgbOrder)
{
    switch (depth) {
    case 1:
        // Bit 7 of each byte is the leftmost pixel: byte 0x80 makes pixel 0 black (0) and pixels 1
        // to 7 white (255).
        for (size_t x = 0; x < width; ++x) out[x] = (in[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        return;
    case 8:
        std::copy_n(in, width, out);
        return;
    case 24:
        if (!rgbOrder) {
            std::copy_n(in, width * 3, out);
            return;
        }
        for (size_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    default: {
        // Only depth 32 reaches here. Step 4 and skip 1 pass over the pad byte, so with RGB order
        // the pixel pad, R, G, B gives out[0] = in[3].
        const size_t step = depth / 8;
        const size_t skip = depth == 32 ? 1 : 0;
        for (size_t x = 0; x < width; ++x, in += step, out += 3) {
            out[0] = in[skip + (rgbOrder ? 2 : 0)];
            out[1] = in[skip + 1];
            out[2] = in[skip + (rgbOrder ? 0 : 2)];
        }
        return;
    }
    }
}

} // namespace

int RasCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    ByteReader reader(file);
    const std::optional<RasHeader> header = ReadHeader(reader);
    if (!header || !IsSupported(*header)) return 0;
    const RasHeader& h = *header;
    if (h.width > Image::kMaxPixels || h.height > Image::kMaxPixels) return 0;
    // Rows are padded to a multiple of 16 bits. Width 5 at depth 1 gives (5 + 15) / 16 * 2 = 2
    // bytes, and width 3 at depth 24 gives (72 + 15) / 16 * 2 = 10 bytes. The width check above
    // keeps the 64-bit product small.
    const uint64_t rowLength = (uint64_t{h.width} * h.depth + 15) / 16 * 2;

    std::ostream& info = CodecInfoStream();
    info << kSizeLine << h.width << 'x' << h.height << 'x' << h.depth << '\n';

    // The map is consumed whatever its type, so the pixel data starts right after it.
    const std::span<const uint8_t> map = reader.Bytes(h.mapLength);
    if (reader.Failed()) return 0;
    const bool palettised = h.depth == 8 && h.mapType == kRgbMap && h.mapLength > 0;
    const int format = palettised ? 8 : h.depth <= 8 ? 9 : 24;
    if (!image.Allocate(static_cast<int>(h.width), static_cast<int>(h.height), format)) return 0;
    if (palettised) {
        // Red, green and blue planes of n entries each.
        const size_t n = std::min<size_t>(h.mapLength / 3, 256);
        uint8_t* palette = image.Palette();
        // The planes are interleaved into red, green, blue triples. With a map length of 10, n is
        // 3 and the tenth byte is ignored.
        for (size_t i = 0; i < n; ++i) {
            palette[i * 3] = map[i];
            palette[i * 3 + 1] = map[n + i];
            palette[i * 3 + 2] = map[2 * n + i];
        }
    }
    // A picture with no pixels succeeds without touching the pixel data.
    if (image.PixelCount() == 0) return 1;

    std::vector<uint8_t> row(static_cast<size_t>(rowLength));
    // Both readers start at the same offset, and only the one matching the type advances.
    RunLengthBytes runs(file.subspan(reader.Offset()));
    const size_t width = h.width;
    const size_t outRow = static_cast<size_t>(image.RowBytes());
    // A row the data does not fill is kept as far as it goes (the rest 0) and ends the reading.
    for (size_t y = 0; y < h.height; ++y) {
        bool whole = true;
        if (h.type == kByteEncodedType) {
            // The runs reader keeps its place, and any open run, from one row to the next.
            whole = runs.Fill(row);
        } else {
            const size_t available = std::min(row.size(), reader.Remaining());
            std::copy_n(reader.Cursor(), available, row.begin());
            reader.Skip(available);
            std::fill(row.begin() + static_cast<std::ptrdiff_t>(available), row.end(), 0);
            whole = available == row.size();
        }
        // Logged once for each row read.
        if (h.depth == 32) info << "doing 32 bit copy\n";
        ConvertRow(row.data(), image.Pixels() + y * outRow, width, h.depth, h.type == kRgbType);
        if (!whole) break;
    }
    return 1;
}

std::vector<uint8_t> RasCodec::Encode(const Image& image)
{
    const int format = image.Format();
    if (format != 8 && format != 9 && format != 24) return {};
    const uint32_t depth = format == 24 ? 24 : 8;
    const size_t width = static_cast<size_t>(image.Width());
    const size_t pixelBytes = width * (depth / 8);
    // Rounds each row up to an even byte count, matching Decode's 16-bit padding: 9 bytes become
    // 10.
    const size_t rowLength = (pixelBytes + 1) & ~size_t{1};
    ByteWriter out;
    out.PutU32BE(kMagic);
    out.PutU32BE(static_cast<uint32_t>(image.Width()));
    out.PutU32BE(static_cast<uint32_t>(image.Height()));
    out.PutU32BE(depth);
    // For example, a 3 x 2 picture at depth 24 declares 10 x 2 = 20 data bytes.
    out.PutU32BE(static_cast<uint32_t>(rowLength * static_cast<size_t>(image.Height())));
    out.PutU32BE(kStandardType);
    out.PutU32BE(depth == 8 ? kRgbMap : kNoMap);
    out.PutU32BE(depth == 8 ? kLongestMap : 0);
    // Grey pictures get an identity ramp in each plane, so Decode reads them back as format 8 with
    // a grey palette.
    if (format == 9) {
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) out.PutU8(static_cast<uint8_t>(i));
        }
    } else if (format == 8) {
        for (int c = 0; c < 3; ++c) {
            // The image palette holds interleaved triples; c selects the plane, so every red is
            // written before any green.
            for (int i = 0; i < 256; ++i) out.PutU8(image.Palette()[i * 3 + c]);
        }
    }
    // The pad byte stays 0, since only pixelBytes are copied over it on each row.
    std::vector<uint8_t> padded(rowLength, 0);
    for (int y = 0; y < image.Height(); ++y) {
        std::copy_n(image.Pixels() + static_cast<size_t>(y) * pixelBytes, pixelBytes, padded.begin());
        out.PutBytes(padded);
    }
    return out.Take();
}

int RasCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int RasCodec::Save(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr || image.Width() <= 0 || image.Height() <= 0 || image.Pixels() == nullptr) return 0;
    // A format-8 image without a palette has nothing to put into the map.
    if (image.Format() == 8 && !image.HasPalette()) return 0;
    std::ostream& info = CodecInfoStream();
    switch (image.Format()) {
    case 9: info << "safe gray\n"; break;
    case 24: info << "safe 24\n"; break;
    case 8: info << "safe index\n"; break;
    default: {
        info << "safe freak\n";
        // Only the clone is converted, so the caller's image keeps its format.
        std::unique_ptr<Image> clone = image.Clone();
        if (!clone) return 0;
        clone->ConvertFormat(24);
        if (!clone->IsOk() || clone->Format() != 24) return 0;
        return WriteFileReplacing(fileName, Encode(*clone)) ? 1 : 0;
    }
    }
    return WriteFileReplacing(fileName, Encode(image)) ? 1 : 0;
}
