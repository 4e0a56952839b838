#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "image/ImageBuffer.h"
#include "image/ImageRect.h"

// Root of the picture classes. A picture without error codes of its own reports that none occurred.
class ImageBase {
public:
    virtual ~ImageBase() = default;
    virtual const char* ErrorText() const;
};

// A rectangle of pixels in one pixel format, with an optional 256-entry palette (red, green, blue) and an error
// code. The image owns its pixel and palette buffers. Every pixel buffer is sized by the one gate `NewBuffer`
// (64-bit arithmetic against `kMaxPixels`) and starts zeroed or wholly written (an `ImageBuffer`), so no header
// field can make it overflow and no output holds memory that was never written.
//
// Pixel formats (bytes per pixel; layout; 16- and 32-bit pixels are little-endian words):
//   8 (1) index into the own palette        9 (1) grey 0-255        10 (1) 3-3-2 red, green, blue
//   11 (1) index into the display palette  14 (2) 1-5-5-5, bit 15 always set   15 (2) 1-5-5-5 with alpha bit
//   16 (2) 5-6-5                           17 (2) 4-4-4-4 alpha, red, green, blue
//   24 (3) bytes blue, green, red          32 (4) bytes blue, green, red, alpha
class Image : public ImageBase {
public:
    // Largest pixel count of any buffer, mip chains included (64 Mi pixels, 256 MiB at 32 bits).
    static constexpr int64_t kMaxPixels = int64_t{1} << 26;
    static constexpr int kPaletteBytes = 768;

    static constexpr int kOk = 0;
    static constexpr int kInvalidParameters = 301;
    static constexpr int kOutOfMemory = 302;
    static constexpr int kCouldNotRetrieve = 303;

    Image();
    // Zeroed pixels (and a zeroed palette for formats 8 and 11); error 301 for a negative size, 302 when the
    // size is beyond the pixel cap or cannot be allocated.
    Image(int width, int height, int format);
    explicit Image(const char* fileName, void* options = nullptr);
    ~Image() override;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // 1 for 8-11, 2 for 14-17, 3 for 24, 4 for 32, 0 for any other code.
    static int BytesPerPixel(int format);

    // Writes a prefix of a new pixel buffer and returns its length; the rest of the buffer is cleared.
    using PixelFill = std::function<size_t(std::span<uint8_t> pixels)>;

    // The allocation gate: pixelCount x bytesPerPixel in 64 bits, refused (false) when either is negative or
    // the count exceeds kMaxPixels; otherwise `buffer` becomes a new buffer of that many zero bytes, or, with a
    // `fill`, of the bytes it writes followed by zeros (false if out of memory).
    static bool NewBuffer(int64_t pixelCount, int bytesPerPixel, ImageBuffer& buffer, const PixelFill& fill = {});

    // Gives the image a new zeroed buffer of width x height pixels in `format` (and a zeroed palette for formats
    // 8 and 11, none otherwise) and sets every size field. On failure sets error 301 (negative size) or 302
    // and leaves the image as it was. Codecs size their images through this; a codec that writes the pixels in
    // order passes a `fill`, which writes them straight into the new buffer with no clearing pass before it.
    bool Allocate(int width, int height, int format, const PixelFill& fill = {});

    // Installs a buffer of exactly pixelCount pixels of `format` (a mip chain may hold more than width x height);
    // formats 8 and 11 keep the palette or get a zeroed one, other formats drop it. False, changing nothing,
    // when the sizes disagree or the count is beyond the cap.
    bool ReplacePixels(ImageBuffer buffer, int pixelCount, int format);

    // Loads through the first registered codec whose extension list matches the name; the outcome is in
    // Valid() and Error() (301 null name, 303 no codec or the codec failed).
    void Load(const char* fileName, void* options = nullptr);
    // The codec's result (1 written), or 0.
    int Save(const char* fileName, void* options = nullptr);

    void ConvertFormat(int format);
    // Bilinear in 16.16 steps (nearest pixel for 1-byte formats). Error 301, changing nothing, for a size at or
    // below 0 or an image without pixels.
    virtual void Scale(int width, int height);
    // A separate copy with its own pixels and palette; null (and error 302 here) when it cannot be made.
    std::unique_ptr<Image> Clone();

    // The rectangle (normalised) of this image; parts outside the image are zero. Null for an empty rectangle.
    std::unique_ptr<Image> Crop(const ImageRect& rect) const;
    // Tiles `source` over the rectangle, cut at the rectangle and at this image's edges.
    bool Paste(const ImageRect& rect, const Image* source);
    // Shifts hue, saturation and lightness (1.0 = a full turn or the full range).
    bool AdjustHsl(float hue, float saturation, float lightness);

    bool IsOk() const { return error_ == kOk; }
    bool HasError() const { return error_ != kOk; }
    const char* ErrorText() const override;

    int Error() const { return error_; }
    int Valid() const { return valid_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PixelCount() const { return pixelCount_; }
    int BytesPerPixel() const { return bytesPerPixel_; }
    int RowBytes() const { return rowBytes_; }
    int Format() const { return format_; }

    uint8_t* Pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const uint8_t* Pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    size_t PixelBytes() const { return pixels_.size(); }
    // 768 bytes (256 entries of red, green, blue) or null.
    uint8_t* Palette() { return palette_.empty() ? nullptr : palette_.data(); }
    const uint8_t* Palette() const { return palette_.empty() ? nullptr : palette_.data(); }
    bool HasPalette() const { return !palette_.empty(); }

    // The library's own generator (seed x 214013 + 2531011, bits 16-30); its seed starts at 0.
    static int LibRandom();
    static void ResetLibRandom();

private:
    bool IsUsable() const { return valid_ != 0 && error_ == kOk; }
    bool ExpandTo32();
    bool PackFrom32(int format);
    bool ConvertRows(int format);
    // Fills `scaled` (width x height pixels of 1 or 4 bytes) from the pixels, then replace them with it; the
    // bilinear scale leaves 32-bit pixels, or changes nothing and answers false when it cannot read the format.
    void ScaleNearest(int width, int height, ImageBuffer scaled);
    bool ScaleBilinear(int width, int height, ImageBuffer scaled);

    int error_ = kOk;
    int valid_ = 1;
    int width_ = 0;
    int height_ = 0;
    int pixelCount_ = 0;
    int bytesPerPixel_ = 0;
    int rowBytes_ = 0;
    int format_ = 0;
    ImageBuffer pixels_;
    ImageBuffer palette_;
};
