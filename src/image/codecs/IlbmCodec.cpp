#include "image/codecs/IlbmCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/ByteReader.h"
#include "image/Image.h"
#include "image/archive/WholeFile.h"

namespace {

// Chunk ids, in the order they appear in a file.
constexpr std::array<uint8_t, 4> kForm = {'F', 'O', 'R', 'M'};     // container, its type at offset 8
constexpr std::array<uint8_t, 4> kIlbm = {'I', 'L', 'B', 'M'};     // the container type read here
constexpr std::array<uint8_t, 4> kBmhd = {'B', 'M', 'H', 'D'};     // bitmap header: size, planes, compression
constexpr std::array<uint8_t, 4> kCmap = {'C', 'M', 'A', 'P'};     // colour map: red, green, blue triples
constexpr std::array<uint8_t, 4> kCamg = {'C', 'A', 'M', 'G'};     // Amiga viewport mode word
constexpr std::array<uint8_t, 4> kBody = {'B', 'O', 'D', 'Y'};     // the interleaved plane rows

constexpr size_t kBmhdSize = 20;
constexpr uint8_t kHasMaskPlane = 1;
constexpr uint8_t kByteRun1 = 1;
constexpr uint32_t kHam = 0x800;
constexpr uint32_t kExtraHalfBrite = 0x80;

enum class Mode { Palettised, ExtraHalfBrite, Ham6, Ham8, TrueColour };

struct IlbmFile {
    bool haveHeader = false;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t planes = 0;
    uint8_t masking = 0;
    uint8_t compression = 0;
    std::optional<uint32_t> viewportMode;
    std::array<uint8_t, 768> palette{};
    std::span<const uint8_t> body;
    bool haveBody = false;
};

bool IdIs(std::span<const uint8_t> id, const std::array<uint8_t, 4>& expected)
{
    return id.size() == 4 && std::equal(id.begin(), id.end(), expected.begin());
}

// "FORM", length, "ILBM", then chunks of a 4-byte id, a big-endian 32-bit length and the data, padded to an even
// length, up to BODY. A chunk longer than the file keeps the bytes the file holds. BMHD: width and height
// (u16 at 0 and 2), planes (byte 8), masking (byte 9), compression (byte 10).
std::optional<IlbmFile> ReadChunks(std::span<const uint8_t> file)
{
    ByteReader reader(file);
    const std::span<const uint8_t> form = reader.Bytes(4);
    reader.Skip(4);
    const std::span<const uint8_t> type = reader.Bytes(4);
    if (reader.Failed() || !IdIs(form, kForm) || !IdIs(type, kIlbm)) return std::nullopt;

    IlbmFile f;
    while (reader.Remaining() >= 8) {
        const std::span<const uint8_t> id = reader.Bytes(4);
        const uint32_t length = reader.U32BE();
        ByteReader chunk = reader.Sub(std::min<size_t>(length, reader.Remaining()));
        if (length % 2 != 0) reader.Skip(1);
        if (IdIs(id, kBmhd)) {
            if (chunk.Remaining() < kBmhdSize) return std::nullopt;
            f.width = chunk.U16BE();
            f.height = chunk.U16BE();
            chunk.Skip(4);
            f.planes = chunk.U8();
            f.masking = chunk.U8();
            f.compression = chunk.U8();
            f.haveHeader = true;
        } else if (IdIs(id, kCmap)) {
            const size_t entries = std::min<size_t>(chunk.Remaining() / 3, 256);
            const std::span<const uint8_t> colours = chunk.Bytes(entries * 3);
            f.palette.fill(0);
            std::copy(colours.begin(), colours.end(), f.palette.begin());
        } else if (IdIs(id, kCamg)) {
            if (chunk.Remaining() >= 4) f.viewportMode = chunk.U32BE();
        } else if (IdIs(id, kBody)) {
            f.body = chunk.Bytes(chunk.Remaining());
            f.haveBody = true;
            break;
        }
    }
    if (!f.haveHeader || !f.haveBody) return std::nullopt;
    return f;
}

Mode ChooseMode(const IlbmFile& f)
{
    if (f.planes == 24) return Mode::TrueColour;
    const uint32_t camg = f.viewportMode.value_or(0);
    if (f.planes == 8 && (camg & kHam) != 0) return Mode::Ham8;
    if (f.planes > 5 && f.viewportMode) {
        if ((camg & kExtraHalfBrite) != 0) return Mode::ExtraHalfBrite;
        if ((camg & kHam) != 0) return Mode::Ham6;
    }
    return Mode::Palettised;
}

// The BODY bytes in order: unpacked ByteRun1 (n < 128: n + 1 literal bytes; n > 128: the next byte 257 - n
// times; 128: nothing) or as stored. A run or literal may carry on into the next row; past the end of the data
// every byte is 0.
class BodyBytes {
public:
    BodyBytes(std::span<const uint8_t> data, bool compressed) : data_(data), compressed_(compressed) {}

    void Fill(uint8_t* out, size_t n)
    {
        if (!compressed_) {
            const size_t k = std::min(n, data_.size() - pos_);
            if (k > 0) std::memcpy(out, data_.data() + pos_, k);
            std::memset(out + k, 0, n - k);
            pos_ += k;
            return;
        }
        while (n > 0) {
            if (literal_ > 0) {
                const size_t k = std::min({n, literal_, data_.size() - pos_});
                if (k == 0) break;
                std::memcpy(out, data_.data() + pos_, k);
                pos_ += k;
                literal_ -= k;
                out += k;
                n -= k;
            } else if (run_ > 0) {
                const size_t k = std::min(n, run_);
                std::memset(out, runValue_, k);
                run_ -= k;
                out += k;
                n -= k;
            } else {
                if (pos_ >= data_.size()) break;
                const uint8_t control = data_[pos_++];
                if (control < 128) {
                    literal_ = size_t{control} + 1;
                } else if (control > 128) {
                    if (pos_ >= data_.size()) break;
                    runValue_ = data_[pos_++];
                    run_ = 257 - size_t{control};
                }
            }
        }
        std::memset(out, 0, n);
    }

private:
    std::span<const uint8_t> data_;
    bool compressed_;
    size_t pos_ = 0;
    size_t literal_ = 0;
    size_t run_ = 0;
    uint8_t runValue_ = 0;
};

// Byte k of Spread()[b] (in memory order) is bit 7 - k of b: one plane byte spread over eight pixels.
const std::array<uint64_t, 256>& Spread()
{
    static const std::array<uint64_t, 256> table = [] {
        std::array<uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            uint8_t bytes[8];
            for (int k = 0; k < 8; ++k) bytes[k] = static_cast<uint8_t>((b >> (7 - k)) & 1);
            std::memcpy(&t[b], bytes, 8);
        }
        return t;
    }();
    return table;
}

// Adds up to eight plane rows into per-pixel values: plane p contributes its bit (most significant first) << p.
void GatherPlanes(const uint8_t* planeRows, size_t planeRowBytes, int planes, uint8_t* values)
{
    const auto& spread = Spread();
    std::memset(values, 0, planeRowBytes * 8);
    for (int p = 0; p < planes; ++p) {
        const uint8_t* row = planeRows + static_cast<size_t>(p) * planeRowBytes;
        for (size_t k = 0; k < planeRowBytes; ++k) {
            uint64_t v;
            std::memcpy(&v, values + k * 8, 8);
            v |= spread[row[k]] << p;
            std::memcpy(values + k * 8, &v, 8);
        }
    }
}

// 4-bit colour hardware: each component of the first `entries` entries keeps its top four bits, widened again.
void ReduceTo4Bits(std::array<uint8_t, 768>& palette, size_t entries)
{
    for (size_t i = 0; i < entries * 3; ++i) palette[i] = static_cast<uint8_t>((palette[i] >> 4) * 17);
}

} // namespace

int IlbmCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    std::optional<IlbmFile> parsed = ReadChunks(file);
    if (!parsed) return 0;
    IlbmFile& f = *parsed;
    if (f.planes == 0 || (f.planes > 8 && f.planes != 24)) return 0;

    const Mode mode = ChooseMode(f);
    switch (mode) {
    case Mode::ExtraHalfBrite: ReduceTo4Bits(f.palette, 32); break;
    case Mode::Ham6: ReduceTo4Bits(f.palette, 16); break;
    case Mode::Palettised: ReduceTo4Bits(f.palette, size_t{1} << f.planes); break;
    default: break;
    }
    if (mode == Mode::ExtraHalfBrite) {
        for (size_t i = 0; i < 32 * 3; ++i) f.palette[32 * 3 + i] = static_cast<uint8_t>(f.palette[i] >> 1);
    }
    const bool indexed = mode == Mode::Palettised || mode == Mode::ExtraHalfBrite;
    if (!image.Allocate(f.width, f.height, indexed ? 8 : 24)) return 0;
    if (indexed) std::copy(f.palette.begin(), f.palette.end(), image.Palette());
    if (image.PixelCount() == 0) return 1;

    const size_t width = f.width;
    const size_t planeRowBytes = ((width + 15) >> 3) & ~size_t{1};
    const int storedPlanes = f.planes + (f.masking == kHasMaskPlane ? 1 : 0);
    std::vector<uint8_t> source(planeRowBytes * storedPlanes);
    std::vector<uint8_t> values(planeRowBytes * 8 * (mode == Mode::TrueColour ? 3 : 1));
    BodyBytes body(f.body, f.compression == kByteRun1);
    uint8_t* out = image.Pixels();
    for (size_t y = 0; y < f.height; ++y) {
        body.Fill(source.data(), source.size());
        if (mode == Mode::TrueColour) {
            uint8_t* channel[3];
            for (int c = 0; c < 3; ++c) {
                channel[c] = values.data() + c * planeRowBytes * 8;
                GatherPlanes(source.data() + c * 8 * planeRowBytes, planeRowBytes, 8, channel[c]);
            }
            // Planes 0-7 red, 8-15 green, 16-23 blue.
            for (size_t x = 0; x < width; ++x, out += 3) {
                out[0] = channel[2][x];
                out[1] = channel[1][x];
                out[2] = channel[0][x];
            }
            continue;
        }
        GatherPlanes(source.data(), planeRowBytes, f.planes, values.data());
        if (indexed) {
            std::memcpy(out, values.data(), width);
            out += width;
            continue;
        }
        // Hold-and-modify: each pixel takes a palette colour or changes one component of the one before; every
        // row starts from entry 0.
        uint8_t red = f.palette[0];
        uint8_t green = f.palette[1];
        uint8_t blue = f.palette[2];
        for (size_t x = 0; x < width; ++x, out += 3) {
            const unsigned v = values[x];
            if (mode == Mode::Ham6) {
                const uint8_t level = static_cast<uint8_t>((v & 15) * 17);
                switch (v & 0x30) {
                case 0x00: red = f.palette[(v & 15) * 3]; green = f.palette[(v & 15) * 3 + 1]; blue = f.palette[(v & 15) * 3 + 2]; break;
                case 0x10: blue = level; break;
                case 0x20: red = level; break;
                default: green = level; break;
                }
            } else {
                switch (v & 0xC0) {
                case 0x00: red = f.palette[(v & 63) * 3]; green = f.palette[(v & 63) * 3 + 1]; blue = f.palette[(v & 63) * 3 + 2]; break;
                case 0x40: blue = static_cast<uint8_t>((v << 2) | (blue & 3)); break;
                case 0x80: red = static_cast<uint8_t>((v << 2) | (red & 3)); break;
                default: green = static_cast<uint8_t>((v << 2) | (green & 3)); break;
                }
            }
            out[0] = blue;
            out[1] = green;
            out[2] = red;
        }
    }
    return 1;
}

int IlbmCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int IlbmCodec::Save(Image&, const char*, void*)
{
    return 0;
}
