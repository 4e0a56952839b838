#include "engine/Texture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/EngineFatal.h"

namespace {

constexpr int kPaletteFormat = 8;
constexpr int kTrueColourFormat = 32;

// Gives `sums` count entries; false (no exception) when that memory cannot be had.
bool NewSums(std::size_t count, std::vector<std::uint32_t>& sums)
{
    try {
        sums.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// One level of block sums from the level above: every entry of `to` (n x n blocks, `channels` sums each) is the
// total of the 2 x 2 entries of `from` (2n x 2n) it covers. Sums of 256 x 256 bytes stay below 2^24.
void SumQuads(const std::uint32_t* from, std::uint32_t* to, int n, int channels)
{
    const std::size_t fromRow = static_cast<std::size_t>(2 * n) * channels;
    for (int by = 0; by < n; ++by) {
        const std::uint32_t* top = from + static_cast<std::size_t>(2 * by) * fromRow;
        const std::uint32_t* bottom = top + fromRow;
        std::uint32_t* out = to + static_cast<std::size_t>(by) * n * channels;
        for (int bx = 0; bx < n; ++bx) {
            for (int c = 0; c < channels; ++c)
                out[c] = top[c] + top[channels + c] + bottom[c] + bottom[channels + c];
            top += 2 * channels;
            bottom += 2 * channels;
            out += channels;
        }
    }
}

} // namespace

Texture::Texture(const char* fileName, int convertToFormat, std::uint32_t textureFlags) : name(fileName)
{
    Load(fileName);
    if (!Valid() || HasError())
        EngineFatal("KOVA: File \"%s\" not found.", fileName != nullptr ? fileName : "");
    flags = textureFlags;
    FitPowerOfTwo(Width(), Height());
    if (convertToFormat != 0)
        ConvertFormat(convertToFormat);
}

Texture::Texture(const Image& image, const char* textureName, int convertToFormat, std::uint32_t textureFlags)
    : name(textureName)
{
    if (Allocate(image.Width(), image.Height(), image.Format())) {
        const std::uint8_t* source = image.Pixels();
        if (source != nullptr && image.PixelCount() != Width() * Height()) {
            // The source carries more pixels than one level (a mip chain): keep them all.
            ImageBuffer copy;
            if (NewBuffer(image.PixelCount(), BytesPerPixel(), copy) && copy.size() == image.PixelBytes()) {
                std::copy(source, source + copy.size(), copy.begin());
                ReplacePixels(std::move(copy), image.PixelCount(), image.Format());
            }
        } else if (source != nullptr) {
            std::memcpy(Pixels(), source, std::min(PixelBytes(), image.PixelBytes()));
        }
        if (image.Palette() != nullptr && Palette() != nullptr)
            std::memcpy(Palette(), image.Palette(), kPaletteBytes);
    }
    flags = textureFlags;
    FitPowerOfTwo(Width(), Height());
    if (convertToFormat != 0)
        ConvertFormat(convertToFormat);
}

Texture::Texture(const char* textureName, int width, int height, int format, std::uint32_t textureFlags)
    : flags(textureFlags), name(textureName)
{
    Allocate(width, height, format);
    FitPowerOfTwo(Width(), Height());
}

int Texture::FloorPowerOfTwo(int value)
{
    if (value >= kMaxSide)
        return kMaxSide;
    int result = 0;
    for (int p = 1; p <= kMaxSide; p *= 2) {
        if (value >= p)
            result = p;
    }
    return result;
}

int Texture::MipChainPixels(int levels)
{
    static constexpr int kChain[] = {1, 5, 21, 85, 341, 1365, 5461, 21845, 87381, 349525};
    if (levels < 0 || levels > 9)
        return 0;
    return kChain[levels];
}

void Texture::FitPowerOfTwo(int width, int height)
{
    if (Width() < 1 || Height() < 1) {
        // An image with a zero side has no pixel to fit: it becomes 0 x 0 (a palette is kept) with no chain.
        mipLevels = kNoSide;
        if (Width() != 0 || Height() != 0 || PixelCount() != 0) {
            std::vector<std::uint8_t> palette;
            if (Palette() != nullptr)
                palette.assign(Palette(), Palette() + kPaletteBytes);
            if (Allocate(0, 0, Format()) && !palette.empty() && Palette() != nullptr)
                std::memcpy(Palette(), palette.data(), kPaletteBytes);
        }
        return;
    }
    // A size below 1 counts as 0, so the other size decides; when both are below 1 the scale is refused with
    // the image's error and the pixels stay.
    const int side = std::max(FloorPowerOfTwo(width), FloorPowerOfTwo(height));
    mipLevels = 0;
    while (mipLevels < kNoSide && (1 << mipLevels) != side)
        ++mipLevels;
    if (side != Width() || side != Height())
        Image::Scale(side, side);
    if ((flags & kBuildMipMaps) != 0)
        BuildMipMaps();
}

bool Texture::BuildMipMaps()
{
    if (mipLevels < 0 || mipLevels > 8)
        return false;
    const int side = 1 << mipLevels;
    if (Width() != side || Height() != side || Pixels() == nullptr || PixelCount() < side * side)
        return false;
    if (Format() == kPaletteFormat)
        return BuildPaletteMips(side);
    return BuildTrueColourMips(side);
}

bool Texture::BuildTrueColourMips(int side)
{
    const int total = MipChainPixels(mipLevels);
    ImageBuffer chain;
    std::vector<std::uint32_t> sums[2];
    const std::size_t sumCount = static_cast<std::size_t>(side / 2) * (side / 2) * 4;
    if (!NewBuffer(total, 4, chain) || !NewSums(sumCount, sums[0]) || !NewSums(sumCount / 4, sums[1]))
        return false;
    const int format = Format();
    if (format != kTrueColourFormat) {
        ConvertFormat(kTrueColourFormat);
        if (Format() != kTrueColourFormat)
            return false;
    }
    const std::uint8_t* level0 = Pixels();
    const std::size_t levelBytes = static_cast<std::size_t>(side) * side * 4;
    std::copy(level0, level0 + levelBytes, chain.begin());
    std::uint8_t* out = chain.data() + levelBytes;

    // Level 1 from the pixels of level 0; every later level from the sums of the level before, so each level's
    // block sums are those of level 0 and the shift by 2k gives the exact truncated average.
    if (side >= 2) {
        const int n = side / 2;
        const std::size_t rowBytes = static_cast<std::size_t>(side) * 4;
        std::uint32_t* s = sums[0].data();
        for (int by = 0; by < n; ++by) {
            const std::uint8_t* top = level0 + static_cast<std::size_t>(2 * by) * rowBytes;
            const std::uint8_t* bottom = top + rowBytes;
            for (int bx = 0; bx < n; ++bx) {
                for (int c = 0; c < 4; ++c) {
                    const std::uint32_t sum = std::uint32_t{top[c]} + top[4 + c] + bottom[c] + bottom[4 + c];
                    s[c] = sum;
                    out[c] = static_cast<std::uint8_t>(sum >> 2);
                }
                top += 8;
                bottom += 8;
                s += 4;
                out += 4;
            }
        }
    }
    int current = 0;
    for (int k = 2; (side >> k) >= 1; ++k) {
        const int n = side >> k;
        std::uint32_t* to = sums[1 - current].data();
        SumQuads(sums[current].data(), to, n, 4);
        const std::size_t count = static_cast<std::size_t>(n) * n * 4;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::uint8_t>(to[i] >> (2 * k));
        out += count;
        current = 1 - current;
    }
    if (!ReplacePixels(std::move(chain), total, kTrueColourFormat))
        return false;
    if (format != kTrueColourFormat)
        ConvertFormat(format);
    return true;
}

bool Texture::BuildPaletteMips(int side)
{
    const std::uint8_t* palette = Palette();
    if (palette == nullptr)
        return false;
    const int total = MipChainPixels(mipLevels);
    ImageBuffer chain;
    std::vector<std::uint32_t> sums[2];
    const std::size_t sumCount = static_cast<std::size_t>(side) * side * 3;
    if (!NewBuffer(total, 1, chain) || !NewSums(sumCount, sums[0]) || !NewSums(sumCount / 4, sums[1]))
        return false;
    const std::uint8_t* level0 = Pixels();
    const std::size_t levelPixels = static_cast<std::size_t>(side) * side;
    std::copy(level0, level0 + levelPixels, chain.begin());
    std::uint8_t* out = chain.data() + levelPixels;

    // Level 0 as palette colours, the sums of its 1 x 1 blocks.
    for (std::size_t i = 0; i < levelPixels; ++i) {
        const std::uint8_t* entry = palette + level0[i] * 3;
        for (int c = 0; c < 3; ++c)
            sums[0][i * 3 + c] = entry[c];
    }
    int current = 0;
    for (int k = 1; (side >> k) >= 1; ++k) {
        const int n = side >> k;
        std::uint32_t* to = sums[1 - current].data();
        SumQuads(sums[current].data(), to, n, 3);
        const std::size_t count = static_cast<std::size_t>(n) * n;
        for (std::size_t i = 0; i < count; ++i) {
            const int red = static_cast<int>(to[i * 3] >> (2 * k));
            const int green = static_cast<int>(to[i * 3 + 1] >> (2 * k));
            const int blue = static_cast<int>(to[i * 3 + 2] >> (2 * k));
            // Nearest entry; only a strictly smaller distance wins, so the lowest index takes a tie.
            int best = 0x1000000;
            int bestIndex = 0;
            for (int e = 0; e < 256; ++e) {
                const int dr = red - palette[e * 3];
                const int dg = green - palette[e * 3 + 1];
                const int db = blue - palette[e * 3 + 2];
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < best) {
                    best = distance;
                    bestIndex = e;
                }
            }
            out[i] = static_cast<std::uint8_t>(bestIndex);
        }
        out += count;
        current = 1 - current;
    }
    return ReplacePixels(std::move(chain), total, kPaletteFormat);
}
