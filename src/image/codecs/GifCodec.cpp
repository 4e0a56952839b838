#include "image/codecs/GifCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "foundation/ByteReader.h"
#include "image/Image.h"
#include "image/archive/WholeFile.h"

namespace {

constexpr uint8_t kExtension = 0x21;  // '!': label byte, then data sub-blocks
constexpr uint8_t kImage = 0x2C;      // ',': image descriptor, colour table, LZW data
constexpr uint8_t kTrailer = 0x3B;    // ';': end of the file
constexpr uint8_t kHasColourTable = 0x80;
constexpr int kMaxCodes = 4096;
constexpr int kLargestMinimumCodeSize = 11;

// Skips data sub-blocks (a length byte 1-255 and that many bytes) up to and including the zero-length one.
void SkipSubBlocks(ByteReader& reader)
{
    while (reader.Remaining() > 0) {
        const uint8_t length = reader.U8();
        if (length == 0 || !reader.Skip(length)) return;
    }
}

// The image data's sub-blocks joined into one run of bytes; the reader ends after the zero-length block (or at the
// end of the file).
std::vector<uint8_t> JoinSubBlocks(ByteReader& reader)
{
    std::vector<uint8_t> data;
    while (reader.Remaining() > 0) {
        const uint8_t length = reader.U8();
        if (length == 0) break;
        const std::span<const uint8_t> block = reader.Bytes(std::min<size_t>(length, reader.Remaining()));
        data.insert(data.end(), block.begin(), block.end());
        if (block.size() < length) break;
    }
    return data;
}

// Variable-length codes taken least significant bit first.
class CodeReader {
public:
    explicit CodeReader(std::span<const uint8_t> data) : data_(data) {}

    // The next code of `size` bits, or -1 when the data ends before a whole code.
    int Next(int size)
    {
        while (bits_ < size) {
            if (pos_ >= data_.size()) return -1;
            accumulator_ |= uint32_t{data_[pos_++]} << bits_;
            bits_ += 8;
        }
        const int code = static_cast<int>(accumulator_ & ((1u << size) - 1));
        accumulator_ >>= size;
        bits_ -= size;
        return code;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    uint32_t accumulator_ = 0;
    int bits_ = 0;
};

// LZW with a 4096-entry table and no deferred clear: decoding stops at the end code, at a code beyond the next
// free one, at an undefined first code after a clear, or when the table is full. Returns true when every pixel
// was decoded; pixels not reached stay 0.
bool DecodeLzw(int minimumCodeSize, std::span<const uint8_t> data, uint8_t* out, size_t total)
{
    if (minimumCodeSize > kLargestMinimumCodeSize) return false;
    std::array<uint16_t, kMaxCodes> prefix{};
    std::array<uint8_t, kMaxCodes> suffix{};
    std::array<uint8_t, kMaxCodes + 1> stack{};
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) suffix[i] = static_cast<uint8_t>(i);

    CodeReader codes(data);
    int size = minimumCodeSize + 1;
    int mask = (1 << size) - 1;
    int next = clear + 2;
    int previous = -1;
    uint8_t first = 0;
    size_t at = 0;
    while (at < total) {
        int code = codes.Next(size);
        if (code < 0 || code > next || code == end) break;
        if (code == clear) {
            size = minimumCodeSize + 1;
            mask = (1 << size) - 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // Only a root code can start a string after a clear.
            if (code > clear) break;
            out[at++] = suffix[code];
            previous = code;
            first = suffix[code];
            continue;
        }
        const int kept = code;
        size_t depth = 0;
        if (code == next) {
            stack[depth++] = first;
            code = previous;
        }
        while (code > clear) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        stack[depth++] = first;
        const size_t count = std::min(depth, total - at);
        for (size_t k = 0; k < count; ++k) out[at + k] = stack[depth - 1 - k];
        at += count;
        if (next >= kMaxCodes) break;
        prefix[next] = static_cast<uint16_t>(previous);
        suffix[next] = first;
        ++next;
        if ((next & mask) == 0 && next < kMaxCodes) {
            ++size;
            mask = mask * 2 + 1;
        }
        previous = kept;
    }
    return at == total;
}

} // namespace

int GifCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    ByteReader reader(file);
    const std::span<const uint8_t> signature = reader.Bytes(6);
    if (signature.empty() || !(std::equal(signature.begin(), signature.begin() + 5, "GIF87") ||
                               std::equal(signature.begin(), signature.begin() + 5, "GIF89"))) {
        return 0;
    }
    // Logical screen: width and height (not used), flags, background colour, aspect.
    reader.Skip(4);
    const uint8_t screenFlags = reader.U8();
    reader.Skip(2);
    if (reader.Failed()) return 0;
    std::array<uint8_t, 768> globalTable{};
    size_t globalColours = 0;
    if ((screenFlags & kHasColourTable) != 0) {
        globalColours = size_t{2} << (screenFlags & 7);
        const std::span<const uint8_t> table = reader.Bytes(globalColours * 3);
        if (reader.Failed()) return 0;
        std::copy(table.begin(), table.end(), globalTable.begin());
    }

    int result = 0;
    bool havePixels = false;
    while (reader.Remaining() > 0) {
        const uint8_t introducer = reader.U8();
        if (introducer == kTrailer) break;
        if (introducer == kExtension) {
            reader.Skip(1);
            SkipSubBlocks(reader);
            continue;
        }
        if (introducer != kImage) continue;
        // Left, top (not used), width, height, flags.
        reader.Skip(4);
        const uint16_t width = reader.U16LE();
        const uint16_t height = reader.U16LE();
        const uint8_t flags = reader.U8();
        if (reader.Failed() || width == 0 || height == 0) return 0;
        if (!image.Allocate(width, height, 8)) return 0;
        havePixels = true;
        if ((flags & kHasColourTable) != 0) {
            const std::span<const uint8_t> table = reader.Bytes((size_t{2} << (flags & 7)) * 3);
            if (reader.Failed()) return 0;
            std::copy(table.begin(), table.end(), image.Palette());
        } else {
            std::copy_n(globalTable.begin(), globalColours * 3, image.Palette());
        }
        const int minimumCodeSize = reader.U8();
        if (reader.Failed()) {
            result = 0;
            break;
        }
        const std::vector<uint8_t> data = JoinSubBlocks(reader);
        result = DecodeLzw(minimumCodeSize, data, image.Pixels(), image.PixelBytes()) ? 1 : 0;
        if (result == 0) break;
    }
    return havePixels ? result : 0;
}

int GifCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int GifCodec::Save(Image&, const char*, void*)
{
    return 0;
}
