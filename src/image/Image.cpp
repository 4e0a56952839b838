/*
 * Implements an image's pixel storage and the operations on it. It covers allocation capped at
 * kMaxPixels, loading and saving through codecs chosen by file name, and conversion between pixel
 * formats. It also does nearest and bilinear scaling, cloning, cropping, tiled pasting with alpha,
 * and hue, saturation and lightness shifts. Pixel buffers are built before the image is touched.
 * Conversions and bilinear scaling install theirs through ReplacePixels, which keeps pixel count,
 * bytes per pixel, row bytes, format and palette in step. A failed allocation sets error_ and
 * returns.
 */
#include "image/Image.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "image/ImageCodec.h"
#include "image/ImageCodecRegistry.h"
#include "image/PixelRowConverters.h"
#include "image/Quantizer.h"
#include "platform/DisplayState.h"

namespace {

// Bilinear weights and products, indexed as the scaler reads them: weights are byte values 0-255 (255, not 256,
// at a whole pixel) for the four 4-bit fractions, products (w x v) >> 8, so each channel is a sum of four
// truncated products that never exceeds 255.
struct ScaleTables {
    // Each weight is stored shifted left by 8, so product + weight is the start of that weight's
    // 256-byte row, and indexing the row by a channel value reads (w x v) >> 8.
    uint32_t weight[4][256];
    uint8_t product[65536];

    ScaleTables()
    {
        for (int fy = 0; fy < 16; ++fy) {
            for (int fx = 0; fx < 16; ++fx) {
                const double ty = fy * 0.0625;
                const double tx = fx * 0.0625;
                const int i = fy * 16 + fx;
                // Example: fx = fy = 0 gives 255 for weight 0 and 0 for the rest. fx = 8, fy = 0
                // gives 0.5 x 255.5, truncated to 127, for weights 0 and 1.
                weight[0][i] = static_cast<uint32_t>((1.0 - ty) * (1.0 - tx) * 255.5) << 8;
                weight[1][i] = static_cast<uint32_t>((1.0 - ty) * tx * 255.5) << 8;
                weight[2][i] = static_cast<uint32_t>((1.0 - tx) * ty * 255.5) << 8;
                weight[3][i] = static_cast<uint32_t>(ty * tx * 255.5) << 8;
            }
        }
        for (int w = 0; w < 256; ++w) {
            // 255 x 255 >> 8 = 254, so a full weight on a full channel yields 254.
            for (int v = 0; v < 256; ++v) product[w * 256 + v] = static_cast<uint8_t>((w * v) >> 8);
        }
    }
};

const ScaleTables& Tables()
{
    // Built once, on first use.
    static const ScaleTables tables;
    return tables;
}

// Shared by every image; ResetLibRandom puts it back to 0.
uint32_t libRandomSeed = 0;

bool IsPalettised(int format)
{
    // These formats carry a palette buffer alongside one-byte pixels.
    return format == 8 || format == 11;
}

// count pixels of format 9, 10, 14 or 17 at source as 32-bit pixels at target.
void ExpandPixelsTo32(int format, const uint8_t* s, int count, uint8_t* target)
{
    for (int i = 0; i < count; ++i) {
        uint8_t* d = target + static_cast<size_t>(i) * 4;
        unsigned b = 0, g = 0, r = 0, a = 255;
        // Format 9 is one grey byte copied to all three channels. Format 10 holds red in bits 7-5,
        // green in 4-2 and blue in 1-0, each widened by shifting. Two-byte formats are read low
        // byte first. Format 14 has 5-bit fields and gets alpha 255. Format 17 has four 4-bit
        // fields with alpha on top. Example in 17: 0xF84A gives a 0xF0, r 0x80, g 0x40, b 0xA0.
        if (format == 9) {
            b = g = r = s[i];
        } else if (format == 10) {
            r = (s[i] >> 5) << 5;
            g = ((s[i] >> 2) & 7) << 5;
            b = (s[i] & 3) << 6;
        } else {
            const unsigned w = s[i * 2] | (s[i * 2 + 1] << 8);
            if (format == 14) {
                r = ((w >> 10) & 0x1F) << 3;
                g = ((w >> 5) & 0x1F) << 3;
                b = (w & 0x1F) << 3;
            } else {
                a = ((w >> 12) & 0xF) << 4;
                r = ((w >> 8) & 0xF) << 4;
                g = ((w >> 4) & 0xF) << 4;
                b = (w & 0xF) << 4;
            }
        }
        // The 32-bit layout is blue, green, red, alpha.
        d[0] = static_cast<uint8_t>(b);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(r);
        d[3] = static_cast<uint8_t>(a);
    }
}

} // namespace

const char* ImageBase::ErrorText() const
{
    return "No errors have occured.";
}

Image::Image() = default;

Image::Image(int width, int height, int format)
{
    // Allocate has already set error_; valid_ = 0 also marks the image as failed.
    if (!Allocate(width, height, format)) valid_ = 0;
}

Image::Image(const char* fileName, void* options)
{
    // Load sets valid_ and error_ itself.
    Load(fileName, options);
}

Image::~Image() = default;

int Image::BytesPerPixel(int format)
{
    switch (format) {
    case 8: case 9: case 10: case 11: return 1;
    case 14: case 15: case 16: case 17: return 2;
    case 24: return 3;
    case 32: return 4;
    // An unknown format gives 0, so its pixel buffer is allocated empty.
    default: return 0;
    }
}

bool Image::NewBuffer(int64_t pixelCount, int bytesPerPixel, ImageBuffer& buffer, const PixelFill& fill)
{
    // Ranges are checked before the multiplication, so the size cannot overflow. An allocation
    // failure becomes false instead of an exception.
    if (pixelCount < 0 || pixelCount > kMaxPixels || bytesPerPixel < 0 || bytesPerPixel > 4) return false;
    const size_t size = static_cast<size_t>(pixelCount) * static_cast<size_t>(bytesPerPixel);
    try {
        buffer = fill ? ImageBuffer::Filled(size, fill) : ImageBuffer(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Image::Allocate(int width, int height, int format, const PixelFill& fill)
{
    if (width < 0 || height < 0) {
        error_ = kInvalidParameters;
        return false;
    }
    // Computed in 64 bits, so NewBuffer sees the real product before it is narrowed to int below.
    const int64_t count = int64_t{width} * height;
    const int bpp = BytesPerPixel(format);
    ImageBuffer pixels;
    ImageBuffer palette;
    // Both buffers go into locals and replace the members only after both succeed, so a failure
    // leaves the old image intact.
    if (!NewBuffer(count, bpp, pixels, fill) || (IsPalettised(format) && !NewBuffer(kPaletteBytes, 1, palette))) {
        error_ = kOutOfMemory;
        return false;
    }
    width_ = width;
    height_ = height;
    pixelCount_ = static_cast<int>(count);
    bytesPerPixel_ = bpp;
    // Rows are packed with no padding.
    rowBytes_ = width * bpp;
    format_ = format;
    pixels_ = std::move(pixels);
    palette_ = std::move(palette);
    return true;
}

// The buffer must hold exactly pixelCount x bytes per pixel. width_ is not changed here and feeds
// rowBytes_, so callers that resize set width_ first. A palettised target keeps an existing
// palette or gets a new one; every other format drops it.
bool Image::ReplacePixels(ImageBuffer buffer, int pixelCount, int format)
{
    const int bpp = BytesPerPixel(format);
    if (pixelCount < 0 || pixelCount > kMaxPixels ||
        buffer.size() != static_cast<size_t>(pixelCount) * static_cast<size_t>(bpp)) {
        return false;
    }
    if (IsPalettised(format)) {
        if (palette_.empty() && !NewBuffer(kPaletteBytes, 1, palette_)) {
            error_ = kOutOfMemory;
            return false;
        }
    } else {
        palette_.clear();
    }
    pixels_ = std::move(buffer);
    pixelCount_ = pixelCount;
    format_ = format;
    bytesPerPixel_ = bpp;
    rowBytes_ = width_ * bpp;
    return true;
}

void Image::Load(const char* fileName, void* options)
{
    if (fileName == nullptr) {
        error_ = kInvalidParameters;
        return;
    }
    ImageCodecRegistry::RegisterBuiltinCodecs();
    // The codec is chosen from the file name; with none, the image is marked failed.
    ImageCodec* codec = ImageCodecRegistry::Find(fileName);
    if (codec == nullptr) {
        valid_ = 0;
        error_ = kCouldNotRetrieve;
        return;
    }
    // valid_ takes the codec's result directly.
    valid_ = codec->Load(*this, fileName, options);
    if (valid_ == 0) error_ = kCouldNotRetrieve;
}

int Image::Save(const char* fileName, void* options)
{
    if (!IsUsable()) return 0;
    if (fileName == nullptr) {
        error_ = kInvalidParameters;
        return 0;
    }
    ImageCodecRegistry::RegisterBuiltinCodecs();
    ImageCodec* codec = ImageCodecRegistry::Find(fileName);
    if (codec == nullptr) return 0;
    // 0 when unusable, when the name is null or when no codec matches; otherwise the codec's
    // result.
    return codec->Save(*this, fileName, options);
}

const char* Image::ErrorText() const
{
    static constexpr const char* kTexts[] = {"Ok", "Invalid Parameters", "Out of memory", "Could not retrieve image"};
    // Codes below 300 read as "Ok". From 300 on, the text cycles every four codes: 302 gives "Out
    // of memory", 305 gives "Invalid Parameters".
    if (error_ < 300) return kTexts[0];
    return kTexts[(error_ - 300) % 4];
}

void Image::ConvertFormat(int format)
{
    if (!IsUsable() || format == format_) return;
    switch (format) {
    // Format 8 is reached by quantizing and format 11 by mapping onto the display palette; no row
    // conversion is used for either.
    case 8:
        QuantizeTo8Bit(*this);
        return;
    case 11:
        RemapToPalette(this, GetDisplayPalette(), GetDisplayMode());
        return;
    case 9: case 10: case 14: case 17:
        // Small formats are reached through 32 bits: widen first, then pack, but only if the image
        // really became 32-bit.
        ConvertFormat(32);
        if (format_ == 32) PackFrom32(format);
        return;
    case 15: case 16: case 24: case 32:
        // Sources of 9, 10, 14 and 17 are first widened to 32. If the target is 32 that is the
        // end; otherwise the row conversion starts from 32.
        if (format_ == 9 || format_ == 10 || format_ == 14 || format_ == 17) {
            if (!ExpandTo32() || format == 32) return;
        }
        ConvertRows(format);
        return;
    // Unknown targets are ignored without an error.
    default:
        return;
    }
}

bool Image::ConvertRows(int format)
{
    const int bpp = BytesPerPixel(format);
    ImageBuffer converted;
    if (IsPalettised(format_)) {
        // The palette converters index the palette with every byte; without one there is nothing to read.
        if (palette_.empty()) {
            error_ = kInvalidParameters;
            return false;
        }
        PaletteRowConverter convert = FindPaletteRowConverter(format);
        // No converter for the pair returns false without setting error_.
        if (convert == nullptr) return false;
        if (!NewBuffer(pixelCount_, bpp, converted)) {
            error_ = kOutOfMemory;
            return false;
        }
        // The palette converter takes a pixel count; the plain converter below takes a byte count.
        convert(converted.data(), pixels_.data(), static_cast<size_t>(pixelCount_), palette_.data());
    } else {
        RowConverter convert = FindRowConverter(format_, format);
        if (convert == nullptr) return false;
        if (!NewBuffer(pixelCount_, bpp, converted)) {
            error_ = kOutOfMemory;
            return false;
        }
        convert(converted.data(), pixels_.data(), pixels_.size());
    }
    return ReplacePixels(std::move(converted), pixelCount_, format);
}

bool Image::ExpandTo32()
{
    ImageBuffer wide;
    if (!NewBuffer(pixelCount_, 4, wide)) {
        error_ = kOutOfMemory;
        return false;
    }
    // Handles only 9, 10, 14 and 17, the formats ConvertFormat sends here.
    ExpandPixelsTo32(format_, pixels_.data(), pixelCount_, wide.data());
    return ReplacePixels(std::move(wide), pixelCount_, 32);
}

bool Image::PackFrom32(int format)
{
    const int bpp = BytesPerPixel(format);
    ImageBuffer packed;
    if (!NewBuffer(pixelCount_, bpp, packed)) {
        error_ = kOutOfMemory;
        return false;
    }
    for (int i = 0; i < pixelCount_; ++i) {
        const uint8_t* s = pixels_.data() + static_cast<size_t>(i) * 4;
        const unsigned b = s[0], g = s[1], r = s[2], a = s[3];
        unsigned word = 0;
        switch (format) {
        case 10:
            // Keeps the top 3 bits of red and green and the top 2 of blue. Example: r 255, g 128,
            // b 64 gives 0xE0 | 0x10 | 0x01 = 0xF1.
            packed[i] = static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
            continue;
        case 9:
            // Weighted grey, truncated; the weights sum to 1, so white stays 255.
            packed[i] = static_cast<uint8_t>(g * 0.587 + r * 0.299 + b * 0.114);
            continue;
        case 14:
            // Bit 15 is always set.
            word = 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            break;
        default:
            // Format 17, alpha in the top nibble.
            word = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
            break;
        }
        // Written low byte first, as ExpandPixelsTo32 reads it.
        packed[static_cast<size_t>(i) * 2] = static_cast<uint8_t>(word);
        packed[static_cast<size_t>(i) * 2 + 1] = static_cast<uint8_t>(word >> 8);
    }
    return ReplacePixels(std::move(packed), pixelCount_, format);
}

void Image::Scale(int width, int height)
{
    if (!IsUsable()) return;
    // An empty image has no pixel to sample from, so it cannot be scaled to any size.
    if (width <= 0 || height <= 0 || width_ <= 0 || height_ <= 0) {
        error_ = kInvalidParameters;
        return;
    }
    if (width == width_ && height == height_) return;
    // The new pixels are allocated before anything changes, so a size beyond the cap leaves the image as it was.
    ImageBuffer scaled;
    // One-byte formats get a one-byte buffer for nearest sampling; everything else a 32-bit buffer
    // for the bilinear blend.
    if (!NewBuffer(int64_t{width} * height, bytesPerPixel_ == 1 ? 1 : 4, scaled)) {
        error_ = kOutOfMemory;
        return;
    }
    // Nearest sampling copies source bytes unchanged, so palette indices and packed one-byte
    // values are never averaged.
    if (bytesPerPixel_ == 1) {
        ScaleNearest(width, height, std::move(scaled));
        return;
    }
    const int format = format_;
    if (!ScaleBilinear(width, height, std::move(scaled))) return;
    // The bilinear result is 32-bit, so it is converted back to the format the image had.
    ConvertFormat(format);
}

void Image::ScaleNearest(int width, int height, ImageBuffer scaled)
{
    // Steps in 16.16 fixed point, held in 64 bits so that no width or height can overflow them.
    const int64_t xStep = (int64_t{width_} << 16) / width;
    // Example: width 100 to 50 gives a step of 2.0, taking every second column. Width 2 to 4 gives
    // 0.5, reading columns 0, 0, 1, 1.
    const int64_t yStep = (int64_t{height_} << 16) / height;
    int64_t y = 0;
    for (int j = 0; j < height; ++j, y += yStep) {
        const uint8_t* sourceRow = pixels_.data() + static_cast<size_t>(y >> 16) * width_;
        uint8_t* row = scaled.data() + static_cast<size_t>(j) * width;
        int64_t x = 0;
        for (int i = 0; i < width; ++i, x += xStep) row[i] = sourceRow[x >> 16];
    }
    pixels_ = std::move(scaled);
    width_ = width;
    height_ = height;
    pixelCount_ = width * height;
    // Format and palette stay as they were, since the pixels are still one byte each.
    rowBytes_ = width;
}

bool Image::ScaleBilinear(int width, int height, ImageBuffer scaled)
{
    // The blend works on 32-bit pixels. Each destination row reads two source rows, in order, so only those rows
    // are widened, each once, into one of two row buffers; a 32-bit image is read in place.
    const size_t sourceRowBytes = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> wide[2];
    // -1 marks a row buffer that holds no row yet.
    int64_t wideRow[2] = {-1, -1};
    if (format_ != 32) {
        try {
            wide[0].resize(sourceRowBytes);
            wide[1].resize(sourceRowBytes);
        } catch (const std::bad_alloc&) {
            error_ = kOutOfMemory;
            return false;
        }
    }
    // Formats 14 and 17 are widened by ExpandPixelsTo32. Any other format without a converter to
    // 32 fails before anything is written.
    const RowConverter convert = format_ == 14 || format_ == 17 ? nullptr : FindRowConverter(format_, 32);
    if (format_ != 32 && format_ != 14 && format_ != 17 && convert == nullptr) return false;
    const auto row32 = [&](int64_t r) -> const uint8_t* {
        if (format_ == 32) return pixels_.data() + static_cast<size_t>(r) * sourceRowBytes;
        for (int k = 0; k < 2; ++k) {
            if (wideRow[k] == r) return wide[k].data();
        }
        // The buffer not holding the other row read for this destination row (the older one) takes it.
        const int k = wideRow[0] < wideRow[1] ? 0 : 1;
        const uint8_t* source = pixels_.data() + static_cast<size_t>(r) * static_cast<size_t>(rowBytes_);
        if (convert != nullptr)
            convert(wide[k].data(), source, static_cast<size_t>(rowBytes_));
        else
            ExpandPixelsTo32(format_, source, width_, wide[k].data());
        wideRow[k] = r;
        return wide[k].data();
    };

    const ScaleTables& tables = Tables();
    const int64_t xStep = (int64_t{width_} << 16) / width;
    const int64_t yStep = (int64_t{height_} << 16) / height;
    int64_t y = 0;
    uint8_t* out = scaled.data();
    for (int j = 0; j < height; ++j, y += yStep) {
        const int64_t r = y >> 16;
        // The top 4 bits of the 16-bit fraction give 16 blend steps. Example: y = 0x18000 gives
        // source row 1 and fy = 8, halfway.
        const int fy = static_cast<int>((y >> 12) & 15);
        // The row itself stands in for the row below once the next destination row reaches the last source row.
        const int64_t below = ((y + yStep) >> 16) >= height_ - 1 ? r : r + 1;
        const uint8_t* row0 = row32(r);
        const uint8_t* row1 = row32(below);
        int64_t x = 0;
        for (int i = 0; i < width; ++i, x += xStep) {
            const int64_t c = x >> 16;
            const int fx = static_cast<int>((x >> 12) & 15);
            // The last column blends with itself.
            const int64_t right = c < width_ - 1 ? c + 1 : c;
            const int f = fy * 16 + fx;
            // Each pointer addresses the product row for one corner's weight, so indexing by a
            // channel byte yields that corner's share.
            const uint8_t* p00 = tables.product + tables.weight[0][f];
            const uint8_t* p01 = tables.product + tables.weight[1][f];
            const uint8_t* p10 = tables.product + tables.weight[2][f];
            const uint8_t* p11 = tables.product + tables.weight[3][f];
            // All four bytes are blended the same way, alpha included.
            for (int k = 0; k < 4; ++k) {
                *out++ = static_cast<uint8_t>(p00[row0[c * 4 + k]] + p01[row0[right * 4 + k]] +
                                              p10[row1[c * 4 + k]] + p11[row1[right * 4 + k]]);
            }
        }
    }
    // Set before ReplacePixels, which derives rowBytes_ from width_.
    width_ = width;
    height_ = height;
    return ReplacePixels(std::move(scaled), width * height, 32);
}

std::unique_ptr<Image> Image::Clone()
{
    if (!IsUsable()) return nullptr;
    auto copy = std::make_unique<Image>();
    // An image with no palette copies an empty one. On failure error_ is set on this image, not on
    // the copy.
    if (!NewBuffer(pixelCount_, bytesPerPixel_, copy->pixels_) ||
        !NewBuffer(static_cast<int64_t>(palette_.size()), 1, copy->palette_)) {
        error_ = kOutOfMemory;
        return nullptr;
    }
    std::copy(pixels_.begin(), pixels_.end(), copy->pixels_.begin());
    std::copy(palette_.begin(), palette_.end(), copy->palette_.begin());
    // The copy also takes over error_ and valid_, so it carries the same state as the original.
    copy->error_ = error_;
    copy->valid_ = valid_;
    copy->width_ = width_;
    copy->height_ = height_;
    copy->pixelCount_ = pixelCount_;
    copy->bytesPerPixel_ = bytesPerPixel_;
    copy->rowBytes_ = rowBytes_;
    copy->format_ = format_;
    return copy;
}

int Image::LibRandom()
{
    // A linear congruential step modulo 2^32 through unsigned wrap. Bits 16-30 are returned, so
    // results run from 0 to 32767.
    libRandomSeed = libRandomSeed * 214013u + 2531011u;
    return static_cast<int>((libRandomSeed >> 16) & 0x7FFF);
}

void Image::ResetLibRandom()
{
    libRandomSeed = 0;
}

std::unique_ptr<Image> Image::Crop(const ImageRect& rect) const
{
    if (!IsUsable()) return nullptr;
    const ImageRect r = rect.Normalized();
    const int64_t w = int64_t{r.right} - r.left;
    const int64_t h = int64_t{r.bottom} - r.top;
    // A crop with no width or height gives null; sizes are checked before being narrowed to int.
    if (w == 0 || h == 0 || w > kMaxPixels || h > kMaxPixels) return nullptr;
    auto cropped = std::make_unique<Image>(static_cast<int>(w), static_cast<int>(h), format_);
    // Catches an allocation failure in the constructor.
    if (cropped->HasError()) return nullptr;
    const size_t bpp = static_cast<size_t>(bytesPerPixel_);
    // The new buffer starts zeroed, so only the part that overlaps this image is copied.
    const int64_t skipped = r.left < 0 ? std::min(-int64_t{r.left}, w) : 0;
    const int64_t sourceColumn = std::max(int64_t{r.left}, int64_t{0});
    const int64_t count = std::min(w - skipped, int64_t{width_} - sourceColumn);
    // No horizontal overlap (for example left 12 on a width of 10 gives count -2): the crop stays
    // blank.
    if (count <= 0) return cropped;
    for (int64_t k = 0; k < h; ++k) {
        const int64_t sourceRow = r.top + k;
        // Rows outside the image stay zero.
        if (sourceRow < 0 || sourceRow >= height_) continue;
        const uint8_t* from = pixels_.data() + static_cast<size_t>(sourceRow * width_ + sourceColumn) * bpp;
        uint8_t* to = cropped->pixels_.data() + static_cast<size_t>(k * w + skipped) * bpp;
        std::copy(from, from + static_cast<size_t>(count) * bpp, to);
    }
    return cropped;
}

namespace {

struct Channels {
    unsigned red;
    unsigned green;
    unsigned blue;
};

// 8-bit channels of a 2-byte pixel, widened with zero low bits.
Channels Unpack16(int format, unsigned word)
{
    switch (format) {
    // 16 is 5-6-5, 17 has 4-bit fields below the alpha nibble, and the rest (14, 15) are 5-5-5.
    case 16: return {((word >> 11) & 0x1F) << 3, ((word >> 5) & 0x3F) << 2, (word & 0x1F) << 3};
    case 17: return {((word >> 8) & 0xF) << 4, ((word >> 4) & 0xF) << 4, (word & 0xF) << 4};
    default: return {((word >> 10) & 0x1F) << 3, ((word >> 5) & 0x1F) << 3, (word & 0x1F) << 3};
    }
}

// A 2-byte pixel of the format with full alpha.
unsigned Pack16WithFullAlpha(int format, Channels c)
{
    switch (format) {
    // 16 has no alpha bits; 17 gets alpha 0xF and the others bit 15.
    case 16: return ((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3);
    case 17: return 0xF000 | ((c.red >> 4) << 8) | ((c.green >> 4) << 4) | (c.blue >> 4);
    default: return 0x8000 | ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3);
    }
}

unsigned ReadWord(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

void WriteWord(uint8_t* p, unsigned word)
{
    p[0] = static_cast<uint8_t>(word);
    p[1] = static_cast<uint8_t>(word >> 8);
}

// Pastes n pixels between two different 2-byte formats: the source alpha (bit 15 of 14/15, the top nibble of
// 17; a 16-bit source has none and writes nothing) decides between skipping, copying and blending.
void BlendRow16(uint8_t* destination, const uint8_t* source, size_t n, int sourceFormat, int targetFormat)
{
    if (sourceFormat == 16) return;
    // The largest alpha value: 15 for the nibble, 1 for a single bit. Only a format 17 source can
    // blend partially.
    const unsigned full = sourceFormat == 17 ? 15 : 1;
    for (size_t i = 0; i < n; ++i) {
        const unsigned word = ReadWord(source + i * 2);
        const unsigned alpha = sourceFormat == 17 ? word >> 12 : word >> 15;
        if (alpha == 0) continue;
        const Channels s = Unpack16(sourceFormat, word);
        if (alpha == full) {
            WriteWord(destination + i * 2, Pack16WithFullAlpha(targetFormat, s));
            continue;
        }
        const Channels d = Unpack16(targetFormat, ReadWord(destination + i * 2));
        // Example: alpha 8 of 15 gives a of about 0.533.
        const float a = static_cast<float>(alpha) / static_cast<float>(full);
        const Channels mixed = {static_cast<unsigned>(a * s.red + (1.0f - a) * d.red),
                                static_cast<unsigned>(a * s.green + (1.0f - a) * d.green),
                                static_cast<unsigned>(a * s.blue + (1.0f - a) * d.blue)};
        WriteWord(destination + i * 2, Pack16WithFullAlpha(targetFormat, mixed));
    }
}

// Pastes n pixels of format 15: only pixels with bit 15 set are copied.
void MaskRow15(uint8_t* destination, const uint8_t* source, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Bit 15 of a word stored low byte first is the top bit of the second byte.
        if (source[i * 2 + 1] & 0x80) {
            destination[i * 2] = source[i * 2];
            destination[i * 2 + 1] = source[i * 2 + 1];
        }
    }
}

uint8_t Mix(unsigned source, unsigned destination, float t)
{
    // The result is truncated, not rounded.
    return static_cast<uint8_t>(static_cast<float>(source) * t + static_cast<float>(destination) * (1.0f - t));
}

// Pastes n pixels of format 32 by their alpha byte: 0 keeps the destination, 255 copies, anything between
// blends the colour and writes full alpha.
void AlphaRow32(uint8_t* destination, const uint8_t* source, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* s = source + i * 4;
        uint8_t* d = destination + i * 4;
        if (s[3] == 0) continue;
        if (s[3] == 255) {
            std::copy(s, s + 4, d);
            continue;
        }
        // About 1/255. Example: alpha 128 gives t of about 0.502.
        const float t = static_cast<float>(s[3]) * 0.00392157f;
        for (int k = 0; k < 3; ++k) d[k] = Mix(s[k], d[k], t);
        d[3] = 255;
    }
}

// Format 17 as AlphaRow32, on 4-bit fields.
void AlphaRow17(uint8_t* destination, const uint8_t* source, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned s = ReadWord(source + i * 2);
        const unsigned alpha = s >> 12;
        if (alpha == 0) continue;
        if (alpha == 15) {
            WriteWord(destination + i * 2, s);
            continue;
        }
        const unsigned d = ReadWord(destination + i * 2);
        // About 1/15, for the 4-bit alpha.
        const float t = static_cast<float>(alpha) * 0.0666667f;
        unsigned word = 0xF000;
        for (int shift = 0; shift < 12; shift += 4) {
            // Each 4-bit colour field is mixed on its own; the result always gets full alpha.
            word |= static_cast<unsigned>(Mix((s >> shift) & 0xF, (d >> shift) & 0xF, t)) << shift;
        }
        WriteWord(destination + i * 2, word);
    }
}

void PasteRow(uint8_t* destination, const uint8_t* source, size_t n, int sourceFormat, int targetFormat,
              size_t bytesPerPixel)
{
    if (sourceFormat != targetFormat) {
        // Differing formats only get here as two 2-byte formats, which Paste allows.
        BlendRow16(destination, source, n, sourceFormat, targetFormat);
        return;
    }
    switch (targetFormat) {
    case 15: MaskRow15(destination, source, n); return;
    case 17: AlphaRow17(destination, source, n); return;
    case 32: AlphaRow32(destination, source, n); return;
    // Formats without transparency are copied straight.
    default: std::copy(source, source + n * bytesPerPixel, destination); return;
    }
}

} // namespace

bool Image::Paste(const ImageRect& rect, const Image* source)
{
    if (source == nullptr || !source->IsOk()) return false;
    // Differing formats are accepted only when both use two bytes per pixel.
    if (source->format_ != format_ && !(source->bytesPerPixel_ == 2 && bytesPerPixel_ == 2)) return false;
    const ImageRect r = rect.Normalized();
    if (r.left == r.right || r.top == r.bottom) return true;
    // An empty source tiles nothing; stepping by its size would never move.
    if (source->width_ <= 0 || source->height_ <= 0) return true;
    // The tiles are walked through the destination pixels they cover, so a rectangle far outside this image
    // costs nothing.
    const int64_t x0 = std::max(int64_t{r.left}, int64_t{0});
    const int64_t x1 = std::min(int64_t{r.right}, int64_t{width_});
    const int64_t y0 = std::max(int64_t{r.top}, int64_t{0});
    const int64_t y1 = std::min(int64_t{r.bottom}, int64_t{height_});
    const size_t bpp = static_cast<size_t>(bytesPerPixel_);
    const size_t sourceBpp = static_cast<size_t>(source->bytesPerPixel_);
    const int64_t tileWidth = source->width_;
    for (int64_t y = y0; y < y1; ++y) {
        // Tiles start at the rectangle's corner, so the source row follows from the distance to
        // r.top. y is never below r.top, so the remainder is never negative. Example: top -5,
        // source height 4: y = 0 reads source row 1.
        const int64_t sourceRow = (y - r.top) % source->height_;
        const uint8_t* from = source->pixels_.data() + static_cast<size_t>(sourceRow * tileWidth) * sourceBpp;
        uint8_t* to = pixels_.data() + static_cast<size_t>(y * width_) * bpp;
        for (int64_t x = x0; x < x1;) {
            const int64_t column = (x - r.left) % tileWidth;
            // Runs to the end of the current tile or of the clipped row, whichever comes first, so
            // each PasteRow reads one source row.
            const int64_t n = std::min(tileWidth - column, x1 - x);
            PasteRow(to + static_cast<size_t>(x) * bpp, from + static_cast<size_t>(column) * sourceBpp,
                     static_cast<size_t>(n), source->format_, format_, bpp);
            x += n;
        }
    }
    return true;
}

namespace {

// Colour offsets in fixed point (32768 = 1), limited so that no sum below can overflow.
int ToFixed(float value)
{
    const float limited = std::isnan(value) ? 0.0f : std::clamp(value, -16384.0f, 16384.0f);
    // Example: 0.5 becomes 16384. The limit of 16384 keeps the result within 2^29.
    return static_cast<int>(limited * 32768.0f);
}

// In 64 bits: h may lie many turns away from 0..32768, and (m2 - m1) x h then passes the range of int.
int64_t HueValue(int64_t m1, int64_t m2, int64_t h)
{
    if (h < 0) {
        h += 32768;
    } else if (h > 32768) {
        h -= 32768;
    }
    // 5461 is a sixth of 32768: the value rises from m1 to m2 over the first sixth, holds to half
    // a turn, and falls back over the next sixth. h is brought back by one turn at most.
    if (h < 5461) return m1 + ((m2 - m1) * h + 2730) / 5461;
    if (h < 16384) return m2;
    if (h < 21845) return m1 + ((m2 - m1) * (21845 - h) + 2730) / 5461;
    return m1;
}

// One pixel's channels c0, c1, c2 (bytes 0-2) to hue, saturation and lightness in fixed point (32768 = 1),
// shifted by the offsets and back; byte 3 is untouched.
void AdjustPixelHsl(uint8_t* p, int hueOffset, int saturationOffset, int lightnessOffset)
{
    const int c0 = p[0], c1 = p[1], c2 = p[2];
    const int mx = std::max({c0, c1, c2});
    const int mn = std::min({c0, c1, c2});
    const int sum = mx + mn;
    // Example: white has sum 510 and gives 32768; black gives 255 / 510 = 0.
    const int lightness = ((sum << 15) | 255) / 510;
    int hue = 0;
    int saturation = 0;
    if (mx != mn) {
        const int d = mx - mn;
        saturation = lightness <= 16384 ? (d * 32768 + (sum >> 1)) / sum
                                        : (d * 32768 + ((510 - sum) >> 1)) / (510 - sum);
        const int rc = ((mx - c0) * 5461 + (d >> 1)) / d;
        const int gc = ((mx - c1) * 5461 + (d >> 1)) / d;
        const int bc = ((mx - c2) * 5461 + (d >> 1)) / d;
        // The hue starts from whichever of bytes 0, 1, 2 is largest, offset by 0, a third (10922)
        // or two thirds (21845) of a turn.
        if (c0 == mx) {
            hue = bc - gc;
        } else if (c1 == mx) {
            hue = rc - bc + 10922;
        } else {
            hue = gc - rc + 21845;
        }
        if (hue < 0) {
            hue += 32768;
        } else if (hue > 32768) {
            hue -= 32768;
        }
    }
    const int h = hue + hueOffset;
    const int s = std::clamp(saturation + saturationOffset, 0, 32768);
    const int l = lightness + lightnessOffset;
    int l2 = 0;
    int m2 = 0;
    // A lightness above 1 is taken as 1, so m2 comes out at about 32768. A negative lightness
    // leaves l2 and m2 at 0, so the pixel turns black.
    if (l > 32768) {
        l2 = 32768;
        m2 = s - ((s * 32768 + 16384) >> 15) + 32768;
    } else if (l >= 0) {
        l2 = l;
        m2 = l > 16384 ? s - ((s * l + 16384) >> 15) + l : ((s + 32768) * l + 16384) >> 15;
    }
    const int m1 = 2 * l2 - m2;
    // Byte 0 is read a third of a turn ahead of byte 1, and byte 2 a third behind.
    const int64_t values[3] = {HueValue(m1, m2, h + 10922), HueValue(m1, m2, h), HueValue(m1, m2, h - 10922)};
    // The low 8 bits of the rounded value, also when it lies outside 0..32768.
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((values[k] * 255 + 16384) >> 15);
}

} // namespace

// Adjusts 8 (through its palette), 15, 16 and 24; any other format returns false and is left as it
// is. Offsets use 1.0 for a whole turn of hue or the full range.
bool Image::AdjustHsl(float hue, float saturation, float lightness)
{
    if (!IsUsable()) return false;
    const int hueOffset = ToFixed(hue);
    const int saturationOffset = ToFixed(saturation);
    const int lightnessOffset = ToFixed(lightness);
    RowConverter widen = nullptr;
    RowConverter narrow = nullptr;
    uint8_t* rows = pixels_.data();
    int rowCount = height_;
    int rowPixels = width_;
    int bpp = bytesPerPixel_;
    switch (format_) {
    case 8:
        if (palette_.empty()) return true;
        // The palette is adjusted as one row of 256 three-byte pixels.
        widen = ConvertRow24To32;
        narrow = ConvertRow32To24;
        rows = palette_.data();
        rowCount = 1;
        rowPixels = 256;
        bpp = 3;
        break;
    case 15: widen = ConvertRow15To32; narrow = ConvertRow32To15; break;
    case 16: widen = ConvertRow16To32; narrow = ConvertRow32To16; break;
    case 24: widen = ConvertRow24To32; narrow = ConvertRow32To24; break;
    default: return false;
    }
    ImageBuffer wide;
    // One 32-bit row is reused for every row; an allocation failure returns false without setting
    // error_.
    if (!NewBuffer(rowPixels, 4, wide)) return false;
    const size_t rowBytes = static_cast<size_t>(rowPixels) * static_cast<size_t>(bpp);
    for (int y = 0; y < rowCount; ++y) {
        uint8_t* row = rows + static_cast<size_t>(y) * rowBytes;
        // Each row is widened, adjusted pixel by pixel, and narrowed back into the same place.
        widen(wide.data(), row, rowBytes);
        for (int i = 0; i < rowPixels; ++i) {
            AdjustPixelHsl(wide.data() + static_cast<size_t>(i) * 4, hueOffset, saturationOffset, lightnessOffset);
        }
        narrow(row, wide.data(), wide.size());
    }
    return true;
}
