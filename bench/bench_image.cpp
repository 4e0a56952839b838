/*
 * Benchmarks the pixel row converters and the BMP decoder, each against a baseline run on the same
 * bytes. Each converter is held against a memcpy of its source, and the decode of a 2048 x 2048
 * 24-bit BMP against stb_image on the same file. The number passed to CompareWithBaseline is the
 * time ratio the measured side should stay under. Pattern supplies the deterministic bytes for
 * sources, palettes and BMP rows.
 */
#include "image/Image.h"
#include "image/PixelRowConverters.h"
#include "image/codecs/BmpCodec.h"
#include "support/BmpWriter.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kSide = 4096;
// 16,777,216 pixels, so a 24-bit source is 48 MB, far larger than any cache.
constexpr size_t kPixels = kSide * kSide;

std::vector<uint8_t> Pattern(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    // The i >> 12 term shifts the sequence every 4096 bytes: i = 0 gives 0, but i = 4096 gives 1,
    // because 4096 * 131 is a multiple of 256.
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
    return data;
}

void RowConverter(benchmark::State& state, int sourceBytes, int targetBytes, RowConverter convert)
{
    const std::vector<uint8_t> source = Pattern(kPixels * sourceBytes);
    std::vector<uint8_t> target(kPixels * targetBytes);
    std::vector<uint8_t> copy(source.size());
    // A converter should stay within twice the time of copying its source.
    CompareWithBaseline(
        state, 2.0,
        [&] {
            // The whole image is converted as one row, with the count given as source.size()
            // bytes.
            convert(target.data(), source.data(), source.size());
            benchmark::DoNotOptimize(target.data());
        },
        [&] {
            // The baseline reads the same source bytes into a separate buffer, so both sides touch
            // the same input.
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
        });
}

void BM_Convert24To32(benchmark::State& state)
{
    RowConverter(state, 3, 4, ConvertRow24To32);
}

void BM_Convert32To16(benchmark::State& state)
{
    RowConverter(state, 4, 2, ConvertRow32To16);
}

void BM_Convert8To24(benchmark::State& state)
{
    const std::vector<uint8_t> source = Pattern(kPixels);
    // 768 bytes are 256 palette entries of 3 bytes.
    const std::vector<uint8_t> palette = Pattern(768);
    std::vector<uint8_t> target(kPixels * 3);
    std::vector<uint8_t> copy(source.size());
    CompareWithBaseline(
        state, 2.0,
        [&] {
            // Unlike RowConverter, this call is given the pixel count, which equals the source
            // size for 8-bit input.
            ConvertRow8To24(target.data(), source.data(), kPixels, palette.data());
            benchmark::DoNotOptimize(target.data());
        },
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
        });
}

// A side x side 24-bit bottom-up BMP of patterned bytes.
std::vector<uint8_t> Bmp24(int side)
{
    // No row padding is added here; for 2048 the row is 6144 bytes, already a multiple of 4.
    const size_t rowBytes = static_cast<size_t>(side) * 3;
    const std::vector<uint8_t> data = Pattern(rowBytes * static_cast<size_t>(side));
    BmpDescription bmp;
    bmp.width = side;
    bmp.height = side;
    for (size_t start = 0; start < data.size(); start += rowBytes)
        bmp.rows.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(start),
                              data.begin() + static_cast<std::ptrdiff_t>(start + rowBytes));
    return WriteBmp(bmp);
}

void BM_BmpLoad2048(benchmark::State& state)
{
    const std::vector<uint8_t> file = Bmp24(2048);
    // No slower than stb_image on the same bytes.
    CompareWithBaseline(
        state, 1.0,
        [&] {
            Image image;
            benchmark::DoNotOptimize(BmpCodec::Decode(image, file));
            benchmark::DoNotOptimize(image.Pixels());
        },
        [&] {
            int width = 0, height = 0, channels = 0;
            // A channel request of 0 keeps the file's own channel count.
            stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                                                    &channels, 0);
            benchmark::DoNotOptimize(pixels);
            // Each iteration frees its pixels, so the baseline pays for allocation and release as
            // the decode may.
            stbi_image_free(pixels);
        });
}

} // namespace

// UseManualTime reports the times set through SetIterationTime rather than the loop's wall time.
BENCHMARK(BM_Convert24To32)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert32To16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert8To24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpLoad2048)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
