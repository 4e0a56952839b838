#include "image/codecs/PpmCodec.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "image/Image.h"
#include "image/archive/WholeFile.h"
#include "platform/FileReplace.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Samples are scaled by 65280 / maxval in 8.8 fixed point: 256 (stored as they are) for 255.
constexpr int64_t kScaleNumerator = 65280;

enum class Kind { Text, Binary };

#if defined(__x86_64__) || defined(__i386__)
// The source of output byte t of swapped pixels (its pixel's bytes in reverse order), less `base`.
constexpr std::array<uint8_t, 64> SwapIndices(size_t output, size_t base)
{
    std::array<uint8_t, 64> indices{};
    for (size_t j = 0; j < 64; ++j) {
        const size_t t = output + j;
        indices[j] = static_cast<uint8_t>(t - t % 3 + (2 - t % 3) - base);
    }
    return indices;
}

// 64 pixels (192 bytes) per step as three 64-byte stores, each permuted from a 128-byte window of the step's input
// that holds every byte it needs (output bytes 0-63 read 0-65, 64-127 read 63-128, 128-191 read 126-191), so no
// load passes the step. Returns the pixels done.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t SwapFirstAndThirdVbmi(const uint8_t* in, uint8_t* out,
                                                                                     size_t pixels)
{
    static constexpr std::array<uint8_t, 64> kFirst = SwapIndices(0, 0);
    static constexpr std::array<uint8_t, 64> kSecond = SwapIndices(64, 1);
    static constexpr std::array<uint8_t, 64> kThird = SwapIndices(128, 64);
    const __m512i first = _mm512_loadu_si512(kFirst.data());
    const __m512i second = _mm512_loadu_si512(kSecond.data());
    const __m512i third = _mm512_loadu_si512(kThird.data());
    size_t i = 0;
    for (; i + 64 <= pixels; i += 64) {
        const uint8_t* s = in + 3 * i;
        uint8_t* d = out + 3 * i;
        const __m512i a = _mm512_loadu_si512(s);
        const __m512i b = _mm512_loadu_si512(s + 64);
        const __m512i c = _mm512_loadu_si512(s + 128);
        const __m512i u = _mm512_loadu_si512(s + 1);
        const __m512i v = _mm512_loadu_si512(s + 65);
        _mm512_storeu_si512(d, _mm512_permutex2var_epi8(a, first, b));
        _mm512_storeu_si512(d + 64, _mm512_permutex2var_epi8(u, second, v));
        _mm512_storeu_si512(d + 128, _mm512_permutex2var_epi8(b, third, c));
    }
    return i;
}

// Four pixels per 16-byte shuffle; the last four bytes of each store are the next pixel unchanged, rewritten by the
// following step. Returns the pixels done (the rest is left for the byte loop, so no access passes the ends).
__attribute__((target("ssse3"))) size_t SwapFirstAndThirdSsse3(const uint8_t* in, uint8_t* out, size_t pixels)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    size_t i = 0;
    for (; i + 6 <= pixels; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(v, order));
    }
    return i;
}
#endif

// Three-byte pixels with their first and third bytes exchanged (red, green, blue to blue, green, red and back).
void SwapFirstAndThird(const uint8_t* in, uint8_t* out, size_t pixels)
{
    size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool permute = __builtin_cpu_supports("avx512vbmi");
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (permute) i = SwapFirstAndThirdVbmi(in, out, pixels);
    if (shuffle) i += SwapFirstAndThirdSsse3(in + 3 * i, out + 3 * i, pixels - i);
#endif
    for (; i < pixels; ++i) {
        out[3 * i] = in[3 * i + 2];
        out[3 * i + 1] = in[3 * i + 1];
        out[3 * i + 2] = in[3 * i];
    }
}

// Splits the header and text samples into tokens: a token is a run of bytes above the blank (32); a '#' at the
// start of a token begins a comment that runs to the end of its line, whatever characters it holds.
class Tokenizer {
public:
    explicit Tokenizer(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // The next token, or an empty span at the end of the bytes.
    std::span<const uint8_t> Next()
    {
        for (;;) {
            while (pos_ < bytes_.size() && bytes_[pos_] <= 32) ++pos_;
            if (pos_ >= bytes_.size()) return {};
            if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') ++pos_;
                continue;
            }
            const size_t start = pos_;
            while (pos_ < bytes_.size() && bytes_[pos_] > 32) ++pos_;
            return bytes_.subspan(start, pos_ - start);
        }
    }

    // Offset just after the token last returned.
    size_t Position() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// The decimal value of a token's leading digits (saturating far above any valid size); -1 when the token does
// not start with a digit.
int64_t DecimalValue(std::span<const uint8_t> token)
{
    if (token.empty() || token[0] < '0' || token[0] > '9') return -1;
    int64_t value = 0;
    for (uint8_t c : token) {
        if (c < '0' || c > '9') break;
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
    }
    return value;
}

// Stores sample k of the file (red, green, blue of each pixel in turn) as the pixel's third, second or first byte.
class SampleSink {
public:
    SampleSink(std::span<uint8_t> pixels, int64_t maxValue)
        : pixels_(pixels.data()), size_(pixels.size()), maxValue_(maxValue), scale_(kScaleNumerator / maxValue)
    {
    }

    bool Full() const { return next_ >= size_; }

    void Put(int64_t value)
    {
        if (next_ >= size_) return;
        pixels_[Target(next_)] = Scaled(value);
        ++next_;
    }

    // Binary samples of maximum value 255: stored as they are, whole pixels at a time.
    void PutBinary(std::span<const uint8_t> bytes)
    {
        const size_t count = std::min(bytes.size(), size_ - next_);
        size_t k = 0;
        if (scale_ == 256 && next_ == 0) {
            const size_t pixels = count / 3;
            SwapFirstAndThird(bytes.data(), pixels_, pixels);
            k = pixels * 3;
            next_ = k;
        }
        for (; k < count; ++k) Put(bytes[k]);
    }

    // The length of the written bytes, whole pixels: the bytes of a pixel whose samples ran out are cleared.
    size_t Finish()
    {
        const size_t end = std::min((next_ + 2) / 3 * 3, size_);
        for (size_t k = next_; k < end; ++k) pixels_[Target(k)] = 0;
        return end;
    }

private:
    size_t Target(size_t k) const { return k - k % 3 + (2 - k % 3); }

    // A sample above the maximum value reads as full intensity; a negative one as 0.
    uint8_t Scaled(int64_t value) const
    {
        if (value > maxValue_) return 255;
        if (value < 0) return 0;
        if (scale_ == 256) return static_cast<uint8_t>(value);
        return static_cast<uint8_t>(std::min<int64_t>((scale_ * value) >> 8, 255));
    }

    uint8_t* pixels_;
    size_t size_;
    size_t next_ = 0;
    int64_t maxValue_;
    int64_t scale_;
};

} // namespace

// "P3" or "P6", width, height and maximum value as decimal tokens separated by white space and comments, then
// the samples: decimal tokens (P3) or, after the single byte that ends the maximum value, one byte each (P6).
int PpmCodec::Decode(Image& image, std::span<const uint8_t> file)
{
    Tokenizer tokens(file);
    const std::span<const uint8_t> magic = tokens.Next();
    Kind kind;
    if (magic.size() == 2 && magic[0] == 'P' && magic[1] == '3') {
        kind = Kind::Text;
    } else if (magic.size() == 2 && magic[0] == 'P' && magic[1] == '6') {
        kind = Kind::Binary;
    } else {
        return 0;
    }
    const int64_t width = DecimalValue(tokens.Next());
    const int64_t height = DecimalValue(tokens.Next());
    const int64_t maxValue = DecimalValue(tokens.Next());
    if (width < 1 || height < 1 || maxValue < 1) return 0;
    // Above 65280 the scale would be 0 (a black picture); binary files hold one byte per sample.
    if (maxValue > kScaleNumerator || (kind == Kind::Binary && maxValue > 255)) return 0;
    if (width > Image::kMaxPixels || height > Image::kMaxPixels) return 0;
    // The samples are written straight into the new pixels; the image clears whatever the file leaves out.
    bool any = false;
    const auto fill = [&](std::span<uint8_t> pixels) {
        SampleSink sink(pixels, maxValue);
        if (kind == Kind::Binary) {
            // The byte that ended the maximum value is its one separator.
            const size_t start = tokens.Position() + 1;
            if (start >= file.size()) return size_t{0};
            sink.PutBinary(file.subspan(start));
            any = true;
            return sink.Finish();
        }
        while (!sink.Full()) {
            const std::span<const uint8_t> token = tokens.Next();
            if (token.empty()) break;
            const bool negative = token[0] == '-';
            const int64_t value = DecimalValue(negative ? token.subspan(1) : token);
            sink.Put(negative ? -1 : value);
            any = true;
        }
        return sink.Finish();
    };
    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height), 24, fill)) return 0;
    return any ? 1 : 0;
}

std::vector<uint8_t> PpmCodec::Encode(const Image& image)
{
    const std::string header =
        "P6\n# IMBRA PPM\n" + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n255\n";
    const size_t count = static_cast<size_t>(image.PixelCount());
    std::vector<uint8_t> bytes(header.size() + count * 3);
    std::copy(header.begin(), header.end(), bytes.begin());
    SwapFirstAndThird(image.Pixels(), bytes.data() + header.size(), count);
    return bytes;
}

int PpmCodec::Load(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(fileName, file)) return 0;
    return Decode(image, file);
}

int PpmCodec::Save(Image& image, const char* fileName, void*)
{
    if (fileName == nullptr || !image.IsOk() || image.Width() == 0 || image.Height() == 0 || image.Format() == 0 ||
        image.Pixels() == nullptr) {
        return 0;
    }
    switch (image.Format()) {
    case 8:
        if (!image.HasPalette()) return 0;
        break;
    case 15: case 16: case 24: case 32:
        break;
    default:
        return 0;
    }
    if (image.Format() == 24) return WriteFileReplacing(fileName, Encode(image)) ? 1 : 0;
    std::unique_ptr<Image> clone = image.Clone();
    if (!clone) return 0;
    clone->ConvertFormat(24);
    if (!clone->IsOk() || clone->Format() != 24) return 0;
    return WriteFileReplacing(fileName, Encode(*clone)) ? 1 : 0;
}
