// PNG and JPEG decoding from memory through the system against the libraries' own APIs decoding the same bytes to
// the same layout, and opening a compressed archive entry against zlib's uncompress of the same bytes. Each
// benchmark times the system and its baseline in the same iterations and reports system / baseline as "ratio".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "image/archive/lstream.h"
#include "image/codecs/JpegCodec.h"
#include "image/codecs/PngCodec.h"
#include "support/ArchiveBuilder.h"
#include "support/JpegWriter.h"
#include "support/LibJpegReader.h"
#include "support/PngWriter.h"
#include "support/TempFolder.h"

namespace {

// Side of the square test picture in pixels, so RGB holds 2048 x 2048 x 3 = 12,582,912 bytes and
// RGBA 16,777,216.
constexpr int kSide = 2048;

using Clock = std::chrono::steady_clock;

// A smooth picture with some texture, red, green, blue.
std::vector<std::uint8_t> Picture()
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // A fixed-seed linear congruential step in 32-bit unsigned arithmetic (wrapping modulo
            // 2^32), so every call yields the same picture and the PNG, JPEG and archive data all
            // encode identical content.
            noise = noise * 1103515245u + 12345u;
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kSide + x) * 3;
            // x / 8 spans 0..255 across the row and the top four noise bits add 0..15; the cast
            // wraps to 8 bits, so at x = 2047 with noise 15 the sum 270 stores 14.
            p[0] = static_cast<std::uint8_t>(x / 8 + (noise >> 28));
            p[1] = static_cast<std::uint8_t>(y / 8);
            // (x + y) / 16 peaks at 4094 / 16 = 255, so blue never wraps.
            p[2] = static_cast<std::uint8_t>((x + y) / 16);
        }
    }
    return rgb;
}

// RGBA with gAMA 1/2.2, so the system's gamma step (file 0.45455 x screen 2.2) is neutral like the baseline's.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb)
{
    PngPicture picture;
    picture.width = kSide;
    picture.height = kSide;
    // PNG colour type 6 is truecolour with alpha, matching the four samples pushed per pixel
    // below.
    picture.colourType = 6;
    picture.gamma = 1.0 / 2.2;
    picture.samples.reserve(static_cast<std::size_t>(kSide) * kSide * 4);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        picture.samples.insert(picture.samples.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255 - rgb[i + 1]});
    return WritePng(picture);
}

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgb)
{
    JpegPicture picture;
    picture.width = kSide;
    picture.height = kSide;
    picture.quality = 90;
    picture.samples = rgb;
    return WriteJpeg(picture);
}

const std::vector<std::uint8_t>& PngBytes()
{
    // Function-local static: encoded once on first use, outside every timed loop, and shared by
    // all iterations.
    static const std::vector<std::uint8_t> bytes = EncodePng(Picture());
    return bytes;
}

const std::vector<std::uint8_t>& JpegBytes()
{
    static const std::vector<std::uint8_t> bytes = EncodeJpeg(Picture());
    return bytes;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Report(benchmark::State& state, Clock::duration system, Clock::duration baseline)
{
    state.counters["system_ms"] = 1000.0 * Seconds(system) / static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = 1000.0 * Seconds(baseline) / static_cast<double>(state.iterations());
    // The ratio uses the summed durations, so it is the system's total time over the baseline's
    // across all iterations, independent of the per-iteration millisecond counters above.
    state.counters["ratio"] = Seconds(system) / Seconds(baseline);
}

void BM_PngDecode(benchmark::State& state)
{
    const auto& file = PngBytes();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kSide) * kSide * 4);
    Clock::duration system{};
    Clock::duration baseline{};
    for (auto _ : state) {
        auto start = Clock::now();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // libpng's simplified API fills the header on begin_read; the caller picks the output
        // format between begin_read and finish_read, and row stride 0 asks for packed rows of
        // width x 4 bytes, matching out.
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        png_image_free(&image);
        benchmark::DoNotOptimize(out.data());
        baseline += Clock::now() - start;

        start = Clock::now();
        PngOptions options;
        // Screen gamma 2.2 times the file's gAMA of 1/2.2 gives 1, so the system's gamma
        // correction leaves samples unchanged like the baseline.
        options.screenGamma = 2.2f;
        const int decoded = PngDecodeMemory("bench.png", &options, file.data(), file.size());
        benchmark::DoNotOptimize(decoded);
        system += Clock::now() - start;
    }
    Report(state, system, baseline);
}

void BM_JpegDecode(benchmark::State& state)
{
    const auto& file = JpegBytes();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kSide) * kSide * 3);
    Clock::duration system{};
    Clock::duration baseline{};
    for (auto _ : state) {
        auto start = Clock::now();
        LibJpegReader reader(file);
        jpeg_decompress_struct& cinfo = reader.Info();
        // The output colour space must be chosen before jpeg_start_decompress; JCS_EXT_BGR writes
        // three bytes per pixel in the same order the out buffer is sized for.
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        // Each pass rebuilds row pointers from the current output_scanline and asks for at most 8
        // rows, capped at the rows left; jpeg_read_scanlines may return fewer, and the loop simply
        // resumes from the new scanline.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[8];
            for (int i = 0; i < 8; ++i)
                rows[i] = out.data() + static_cast<std::size_t>(cinfo.output_scanline + i) * kSide * 3;
            jpeg_read_scanlines(&cinfo, rows, std::min<JDIMENSION>(8, cinfo.output_height - cinfo.output_scanline));
        }
        jpeg_finish_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
        baseline += Clock::now() - start;

        start = Clock::now();
        JpegOptions options;
        const int decoded = JpegDecodeMemory("bench.jpg", &options, file.data(), file.size());
        benchmark::DoNotOptimize(decoded);
        system += Clock::now() - start;
    }
    Report(state, system, baseline);
}

// One compressed entry "pic.bin" in Bench.dat, and the zlib stream it stores (the archive writer compresses at
// level 9 too, so the baseline inflates the same bytes).
struct ArchiveFixture {
    TempFolder folder;
    std::vector<std::uint8_t> compressed;
    // Size of the uncompressed picture, 12,582,912 bytes, used to size the output buffer for both
    // decoders.
    std::size_t decodedSize = 0;

    ArchiveFixture()
    {
        const std::vector<std::uint8_t> content = Picture();
        decodedSize = content.size();
        // compressBound gives the worst-case output size; compress2 then overwrites size with the
        // actual length, and the resize below trims the vector to it.
        uLongf size = compressBound(static_cast<uLong>(content.size()));
        compressed.resize(size);
        compress2(compressed.data(), &size, content.data(), static_cast<uLong>(content.size()), 9);
        compressed.resize(size);
        folder.WriteFile("Bench.dat", ArchiveBuilder().Add("pic.bin", content, true).Build());
    }
};

const ArchiveFixture& Archive()
{
    // Built once so the folder and Bench.dat outlive every iteration and the compression stays out
    // of timing.
    static const ArchiveFixture fixture;
    return fixture;
}

void BM_ArchiveEntryOpen(benchmark::State& state)
{
    const ArchiveFixture& fixture = Archive();
    const std::string path = (fixture.folder.Path() / "Bench\\pic.bin").string();
    std::vector<std::uint8_t> out(fixture.decodedSize);
    Clock::duration system{};
    Clock::duration baseline{};
    for (auto _ : state) {
        auto start = Clock::now();
        // zlib reads produced as the buffer's capacity and overwrites it with the bytes actually
        // written.
        uLongf produced = static_cast<uLongf>(out.size());
        uncompress(out.data(), &produced, fixture.compressed.data(), static_cast<uLong>(fixture.compressed.size()));
        benchmark::DoNotOptimize(out.data());
        baseline += Clock::now() - start;

        start = Clock::now();
        lstream stream(path.c_str());
        stream.read(out.data(), static_cast<int>(out.size()));
        // A short read means the entry was not fully decoded, so the run is flagged rather than
        // reported as a fast one.
        if (stream.gcount() != static_cast<int>(out.size()))
            state.SkipWithError("archive entry did not open");
        benchmark::DoNotOptimize(out.data());
        system += Clock::now() - start;
    }
    Report(state, system, baseline);
    state.counters["aim"] = 1.3;
}

} // namespace

// These benchmarks use automatic timing, so the reported time covers baseline and system together;
// only the counters separate them.
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ArchiveEntryOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
