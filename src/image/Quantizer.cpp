/*
 * Reduces an image to 256 colours in one of two ways. QuantizeTo8Bit converts to 24 bits, learns a
 * palette with NeuQuant and stores per-pixel indices as format 8. RemapToPalette converts to 32
 * bits and maps each pixel to a near entry of a given palette, found around the colour's place in
 * a key-sorted copy of that palette. It can carry the error along each row and stores format 11.
 * Each returns early when a conversion, allocation or replacement fails, and the remap draws one
 * pseudo-random number per pixel from state that SeedRandom sets.
 */
#include "image/Quantizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "image/Image.h"
#include "image/NeuQuant.h"

namespace {

// Shared by SeedRandom, RemapRandom and every remap, so the draws depend on call order.
uint32_t remapSeed = 1;

// The bits of a byte moved to every third bit position (bit b to bit 3b).
constexpr std::array<uint32_t, 256> BuildSpread()
{
    std::array<uint32_t, 256> spread{};
    for (uint32_t v = 0; v < 256; ++v) {
        // For example, 5 (bits 0 and 2) spreads to bits 0 and 6, giving 65.
        for (uint32_t b = 0; b < 8; ++b) spread[v] |= ((v >> b) & 1u) << (3 * b);
    }
    return spread;
}

constexpr std::array<uint32_t, 256> kSpread = BuildSpread();

// A Morton code with green in the highest position of each bit triple.
uint32_t Key(int red, int green, int blue)
{
    // Colours close in all three channels tend to get close keys: Key(1, 1, 1) is 7 and Key(0, 2,
    // 0) is 32.
    return (kSpread[green] << 2) | (kSpread[red] << 1) | kSpread[blue];
}

// The palette's entries sorted by key; equal keys keep the lower index first.
struct SortedPalette {
    std::array<uint32_t, 256> keys;
    std::array<uint8_t, 256> indices;

    explicit SortedPalette(const uint8_t* palette)
    {
        std::array<std::pair<uint32_t, int>, 256> entries;
        for (int i = 0; i < 256; ++i) entries[i] = {Key(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]), i};
        std::sort(entries.begin(), entries.end());
        for (int i = 0; i < 256; ++i) {
            keys[i] = entries[i].first;
            indices[i] = static_cast<uint8_t>(entries[i].second);
        }
    }

    // The position the binary search over the keys ends at.
    int Search(uint32_t key) const
    {
        int low = 0;
        int high = 255;
        for (;;) {
            const int middle = (low + high) / 2;
            // Returns low, the lower end of the range still open, on a hit or once the range is
            // narrowed to two or fewer entries; the caller then checks two entries either side.
            if (keys[middle] == key || middle == low || middle == high) return low;
            if (keys[middle] < key) {
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
    }
};

// Remaps one level of width x height 32-bit pixels (blue, green, red, alpha) to palette indices.
void RemapLevel(const uint8_t* source, uint8_t* output, int width, int height, const uint8_t* palette,
                const SortedPalette& sorted, bool carryError)
{
    for (int y = 0; y < height; ++y) {
        int errorBlue = 0, errorGreen = 0, errorRed = 0;
        for (int x = 0; x < width; ++x, source += 4, ++output) {
            const int blue = source[0] - errorBlue;
            const int green = source[1] - errorGreen;
            const int red = source[2] - errorRed;
            // Alpha decides by chance whether the pixel keeps a colour. Alpha 255 always does,
            // lower alpha loses with probability (255 - alpha) / 256, and a losing pixel gets
            // index 255.
            if ((RemapRandom() & 255) > source[3]) {
                *output = 255;
                continue;
            }
            // Colours pushed out of byte range by the carried error are clamped for the key only;
            // the distances use the unclamped values.
            const int p = sorted.Search(
                Key(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)));
            int bestDistance = 0x7FFFFFFF;
            int best = 0;
            for (int position = std::max(p - 2, 0); position <= std::min(p + 2, 255); ++position) {
                const uint8_t* entry = palette + sorted.indices[position] * 3;
                // Red and green count twice as much as blue.
                const int distance =
                    2 * std::abs(entry[0] - red) + 2 * std::abs(entry[1] - green) + std::abs(entry[2] - blue);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = sorted.indices[position];
                    if (distance == 0) break;
                }
            }
            if (carryError) {
                const uint8_t* entry = palette + best * 3;
                // The next pixel has this error subtracted, limited to 128 either way; each row
                // starts with none.
                errorRed = std::clamp(entry[0] - red, -128, 128);
                errorGreen = std::clamp(entry[1] - green, -128, 128);
                errorBlue = std::clamp(entry[2] - blue, -128, 128);
            }
            *output = static_cast<uint8_t>(best);
        }
    }
}

} // namespace

bool QuantizeTo8Bit(Image& image)
{
    // NeuQuant learns only from 24-bit pixels.
    image.ConvertFormat(24);
    if (image.Format() != 24 || image.HasError()) return false;
    const int count = image.PixelCount();
    ImageBuffer indices;
    if (!Image::NewBuffer(count, 1, indices)) return false;
    const std::span<const uint8_t> pixels(image.Pixels(), image.PixelBytes());
    const NeuQuant quantiser(pixels);
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = pixels.data() + static_cast<size_t>(i) * 3;
        // Pixel bytes are blue, green, red, the order Lookup takes.
        indices[i] = quantiser.Lookup(p[0], p[1], p[2]);
    }
    if (!image.ReplacePixels(std::move(indices), count, 8)) return false;
    // The palette is written only after ReplacePixels has made the image palettised.
    quantiser.WritePalette(image.Palette());
    return true;
}

void RemapToPalette(Image* image, const uint8_t* palette, int carryError)
{
    if (image == nullptr || palette == nullptr) return;
    image->ConvertFormat(32);
    if (image->Format() != 32 || image->HasError()) return;
    const int64_t count = image->PixelCount();
    ImageBuffer indices;
    if (!Image::NewBuffer(count, 1, indices)) return;
    const SortedPalette sorted(palette);
    // Level after level of a mip chain, each half the size of the one before; a level is remapped only when
    // all of its pixels are in the buffer.
    int64_t done = 0;
    // For example, 8 x 4 with 42 pixels remaps 32, then 8 (4 x 2), then 2 (2 x 1), and stops at 1
    // x 0.
    for (int width = image->Width(), height = image->Height(); width > 0 && height > 0;
         width /= 2, height /= 2) {
        const int64_t levelPixels = int64_t{width} * height;
        if (levelPixels > count - done) break;
        RemapLevel(image->Pixels() + done * 4, indices.data() + done, width, height, palette, sorted, carryError != 0);
        done += levelPixels;
    }
    if (!image->ReplacePixels(std::move(indices), static_cast<int>(count), 11)) return;
    // The caller's palette must be kPaletteBytes long.
    std::copy(palette, palette + Image::kPaletteBytes, image->Palette());
}

void SeedRandom(uint32_t seed)
{
    remapSeed = seed;
}

int RemapRandom()
{
    // A linear congruential step; bits 16 to 30 are returned, 0 to 32767.
    remapSeed = remapSeed * 214013u + 2531011u;
    return static_cast<int>((remapSeed >> 16) & 0x7FFF);
}
