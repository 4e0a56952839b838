// PNG and JPEG decoding from memory through the system against the libraries' own APIs decoding the same bytes to
// the same layout, and opening a compressed archive entry against zlib's uncompress of the same bytes. Each
// benchmark times the system and its baseline in the same iterations and reports system / baseline as "ratio".

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "image/archive/ArchiveState.h"
#include "image/archive/ScrambleTable.h"
#include "image/archive/lstream.h"
#include "image/codecs/JpegCodec.h"
#include "image/codecs/PngCodec.h"

namespace {

constexpr int kSide = 2048;

using Clock = std::chrono::steady_clock;

// A smooth picture with some texture, red, green, blue.
std::vector<std::uint8_t> Picture()
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1103515245u + 12345u;
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kSide + x) * 3;
            p[0] = static_cast<std::uint8_t>(x / 8 + (noise >> 28));
            p[1] = static_cast<std::uint8_t>(y / 8);
            p[2] = static_cast<std::uint8_t>((x + y) / 16);
        }
    }
    return rgb;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushPng(png_structp) {}

// RGBA with gAMA 1/2.2, so the system's gamma step (file 0.45455 x screen 2.2) is neutral like the baseline's.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_gAMA(png, info, 1.0 / 2.2);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kSide + x) * 3;
            row[x * 4] = p[0];
            row[x * 4 + 1] = p[1];
            row[x * 4 + 2] = p[2];
            row[x * 4 + 3] = static_cast<std::uint8_t>(255 - p[1]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgb)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) * kSide * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

const std::vector<std::uint8_t>& PngBytes()
{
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
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        png_image_free(&image);
        benchmark::DoNotOptimize(out.data());
        baseline += Clock::now() - start;

        start = Clock::now();
        PngOptions options;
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
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr errors{};
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[8];
            for (int i = 0; i < 8; ++i)
                rows[i] = out.data() + static_cast<std::size_t>(cinfo.output_scanline + i) * kSide * 3;
            jpeg_read_scanlines(&cinfo, rows, std::min<JDIMENSION>(8, cinfo.output_height - cinfo.output_scanline));
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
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

// One compressed entry "pic.bin" in Bench.dat: the header, one directory record, the scrambled zlib stream.
struct ArchiveFixture {
    std::string folder;
    std::vector<std::uint8_t> compressed;
    std::size_t decodedSize = 0;
};

const ArchiveFixture& Archive()
{
    static const ArchiveFixture fixture = [] {
        ArchiveFixture f;
        char pattern[] = "/tmp/bench_codecs_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        f.folder = std::string(pattern) + "/";
        const std::vector<std::uint8_t> content = Picture();
        f.decodedSize = content.size();
        uLongf size = compressBound(static_cast<uLong>(content.size()));
        f.compressed.resize(size);
        compress2(f.compressed.data(), &size, content.data(), static_cast<uLong>(content.size()), 6);
        f.compressed.resize(size);

        const ScrambleTable table;
        std::vector<std::uint8_t> file = {'B', 0};
        const char* signature = "cLib!317";
        for (int i = 0; i < 8; ++i)
            file.push_back(0);
        for (int i = 0; i < 8; ++i)
            file.push_back(static_cast<std::uint8_t>(signature[i]));
        const std::uint32_t recordAt = static_cast<std::uint32_t>(file.size());
        const std::uint32_t dataAt = recordAt + 316;
        const std::uint32_t fields[7] = {2, dataAt, static_cast<std::uint32_t>(size),
                                         static_cast<std::uint32_t>(content.size()),
                                         dataAt + static_cast<std::uint32_t>(size), 0, 0};
        std::vector<std::uint8_t> record(316, 0);
        for (int i = 0; i < 7; ++i) {
            for (int b = 0; b < 4; ++b)
                record[static_cast<std::size_t>(i * 4 + b)] = static_cast<std::uint8_t>(fields[i] >> (8 * b));
        }
        const std::string name = "pic.bin";
        std::copy(name.begin(), name.end(), record.begin() + 28);
        table.Apply(record.data(), record.data(), 316);
        file.insert(file.end(), record.begin(), record.end());
        std::vector<std::uint8_t> stored = f.compressed;
        table.Apply(stored.data(), stored.data(), static_cast<int>(stored.size()));
        file.insert(file.end(), stored.begin(), stored.end());
        std::ofstream(f.folder + "Bench.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return f;
    }();
    return fixture;
}

void BM_ArchiveEntryOpen(benchmark::State& state)
{
    const ArchiveFixture& fixture = Archive();
    const std::string path = fixture.folder + "Bench\\pic.bin";
    std::vector<std::uint8_t> out(fixture.decodedSize);
    Clock::duration system{};
    Clock::duration baseline{};
    for (auto _ : state) {
        auto start = Clock::now();
        uLongf produced = static_cast<uLongf>(out.size());
        uncompress(out.data(), &produced, fixture.compressed.data(), static_cast<uLong>(fixture.compressed.size()));
        benchmark::DoNotOptimize(out.data());
        baseline += Clock::now() - start;

        start = Clock::now();
        lstream stream(path.c_str());
        stream.read(out.data(), static_cast<int>(out.size()));
        if (stream.gcount() != static_cast<int>(out.size()))
            state.SkipWithError("archive entry did not open");
        benchmark::DoNotOptimize(out.data());
        system += Clock::now() - start;
    }
    Report(state, system, baseline);
}

} // namespace

BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ArchiveEntryOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
