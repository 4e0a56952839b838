// Decoding the PPM, TGA, PCX, IFF/ILBM, KiSS cel, Sun raster and GIF codecs from memory against stb_image on the
// same picture in the same run: the same bytes where stb reads the format, else the picture in the nearest format
// stb reads (TGA run-length or a binary PGM). Each benchmark reports "ratio" (system time over stb's) and "aim"
// (the largest ratio the codec should show). The files are made by the test support writers; each is about a
// megabyte or more, so a decoder that grows quadratically shows here.

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ByteWriter.h"
#include "image/Image.h"
#include "image/codecs/CelCodec.h"
#include "image/codecs/CodecInfoStream.h"
#include "image/codecs/GifCodec.h"
#include "image/codecs/IlbmCodec.h"
#include "image/codecs/PcxCodec.h"
#include "image/codecs/PpmCodec.h"
#include "image/codecs/RasCodec.h"
#include "image/codecs/TgaCodec.h"
#include "image/codecs/XbmCodec.h"
#include "support/GifWriter.h"
#include "support/IlbmWriter.h"
#include "support/PcxWriter.h"
#include "support/RasWriter.h"
#include "support/TgaWriter.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNM
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 1024;
constexpr size_t kPixels = static_cast<size_t>(kSide) * kSide;

// Indices with runs of a few pixels and some noise, so run-length and LZW coders have work of both kinds.
const Bytes& Indices()
{
    static const Bytes indices = [] {
        Bytes out(kPixels);
        uint32_t noise = 7;
        for (size_t i = 0; i < kPixels; ++i) {
            noise = noise * 1103515245u + 12345u;
            const size_t x = i % kSide;
            const size_t y = i / kSide;
            out[i] = static_cast<uint8_t>((x / 6 + y / 5) % 200 + ((noise >> 29) == 0 ? (noise >> 20) % 40 : 0));
        }
        return out;
    }();
    return indices;
}

uint8_t Colour(uint8_t index, int channel)
{
    return static_cast<uint8_t>(index * (channel + 1) + channel * 40);
}

// The picture as red, green, blue bytes.
Bytes RedGreenBlue()
{
    Bytes rgb;
    rgb.reserve(kPixels * 3);
    for (uint8_t i : Indices()) rgb.insert(rgb.end(), {Colour(i, 0), Colour(i, 1), Colour(i, 2)});
    return rgb;
}

// The picture as blue, green, red bytes.
Bytes BlueGreenRed()
{
    Bytes bgr;
    bgr.reserve(kPixels * 3);
    for (uint8_t i : Indices()) bgr.insert(bgr.end(), {Colour(i, 2), Colour(i, 1), Colour(i, 0)});
    return bgr;
}

Bytes Header(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Ppm()
{
    Bytes file = Header("P6\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n");
    const Bytes rgb = RedGreenBlue();
    file.insert(file.end(), rgb.begin(), rgb.end());
    return file;
}

Bytes Pgm()
{
    Bytes file = Header("P5\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n");
    file.insert(file.end(), Indices().begin(), Indices().end());
    return file;
}

Bytes Tga24(bool runLength)
{
    TgaDescription d;
    d.imageType = runLength ? 10 : 2;
    d.width = kSide;
    d.height = kSide;
    d.bitsPerPixel = 24;
    const Bytes bgr = BlueGreenRed();
    d.data = runLength ? TgaRunLength(bgr, 3) : bgr;
    return WriteTga(d);
}

Bytes Tga8RunLength()
{
    TgaDescription d;
    d.imageType = 9;
    d.colourMapType = 1;
    d.colourMapLength = 256;
    d.colourMapEntrySize = 24;
    for (int i = 0; i < 256; ++i) {
        for (int c : {2, 1, 0}) d.colourMap.push_back(Colour(static_cast<uint8_t>(i), c));
    }
    d.width = kSide;
    d.height = kSide;
    d.bitsPerPixel = 8;
    d.data = TgaRunLength(Indices(), 1);
    return WriteTga(d);
}

Bytes Pcx8()
{
    PcxDescription d;
    d.xMax = kSide - 1;
    d.yMax = kSide - 1;
    d.bytesPerLine = kSide;
    for (int y = 0; y < kSide; ++y) d.lines.emplace_back(Indices().begin() + y * kSide, Indices().begin() + (y + 1) * kSide);
    d.palette.emplace();
    for (int i = 0; i < 768; ++i) (*d.palette)[i] = Colour(static_cast<uint8_t>(i / 3), i % 3);
    return WritePcx(d);
}

Bytes Ras24RunLength()
{
    RasDescription d;
    d.width = kSide;
    d.height = kSide;
    d.depth = 24;
    d.type = 2;
    d.data = RasRunLength(BlueGreenRed());
    return WriteRas(d);
}

Bytes Ilbm8()
{
    Bytes map;
    for (int i = 0; i < 768; ++i) map.push_back(Colour(static_cast<uint8_t>(i / 3), i % 3));
    const std::vector<uint32_t> values(Indices().begin(), Indices().end());
    return WriteIff("ILBM", {IlbmBitmapHeader(kSide, kSide, 8, 0, 1), IlbmColourMap(map),
                             {"BODY", ByteRun1(IlbmPlaneRows(values, kSide, kSide, 8))}});
}

Bytes Cel8()
{
    ByteWriter out;
    for (char c : std::string("KiSS")) out.PutU8(static_cast<uint8_t>(c));
    out.PutU8(0x20);
    out.PutU8(8);
    out.PutU16LE(0);
    out.PutU16LE(kSide);
    out.PutU16LE(kSide);
    for (int i = 12; i < 32; ++i) out.PutU8(0);
    out.PutBytes(Indices());
    return out.Take();
}

// The picture's top bits as an X bitmap text of about 6 MB.
Bytes Xbm()
{
    std::string text = "#define big_width " + std::to_string(kSide) + "\n#define big_height " + std::to_string(kSide) +
                       "\nstatic unsigned char big_bits[] = {\n";
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < kPixels; i += 8) {
        unsigned value = 0;
        for (size_t b = 0; b < 8; ++b) value |= (Indices()[i + b] >> 7) << b;
        text += "0x";
        text += digits[value >> 4];
        text += digits[value & 15];
        text += i % 96 == 88 ? ",\n" : ", ";
    }
    text += "};\n";
    return Bytes(text.begin(), text.end());
}

Bytes Gif()
{
    GifDescription d;
    d.width = kSide;
    d.height = kSide;
    for (int i = 0; i < 256; ++i) {
        d.globalTable.push_back(
            {Colour(static_cast<uint8_t>(i), 0), Colour(static_cast<uint8_t>(i), 1), Colour(static_cast<uint8_t>(i), 2)});
    }
    GifFrame f;
    f.width = kSide;
    f.height = kSide;
    f.lzw = GifLzw(Indices(), 8);
    d.frames = {f};
    return WriteGif(d);
}

// Times the system's decoder of `file` against stb on `baseline` in alternating runs; an aim of 0 means the
// codec has no bound and only its ratio is reported.
void Compare(benchmark::State& state, int (*decode)(Image&, std::span<const uint8_t>), const Bytes& file,
             const Bytes& baseline, double aim)
{
    static std::ostream quiet(nullptr);
    SetCodecInfoStream(&quiet);
    double systemTotal = 0;
    double baselineTotal = 0;
    for (auto _ : state) {
        const double seconds = SecondsOf([&] {
            Image image;
            if (decode(image, file) != 1) state.SkipWithError("the system did not decode the file");
            benchmark::DoNotOptimize(image.Pixels());
        });
        systemTotal += seconds;
        baselineTotal += SecondsOf([&] {
            int width = 0, height = 0, channels = 0;
            stbi_uc* pixels =
                stbi_load_from_memory(baseline.data(), static_cast<int>(baseline.size()), &width, &height, &channels, 0);
            if (pixels == nullptr) state.SkipWithError("stb did not decode the baseline");
            benchmark::DoNotOptimize(pixels);
            stbi_image_free(pixels);
        });
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = baselineTotal * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = systemTotal / baselineTotal;
    if (aim > 0) state.counters["aim"] = aim;
}

void BM_PpmP6(benchmark::State& state)
{
    static const Bytes file = Ppm();
    Compare(state, PpmCodec::Decode, file, file, 1.25);
}

void BM_TgaRaw(benchmark::State& state)
{
    static const Bytes file = Tga24(false);
    Compare(state, TgaCodec::Decode, file, file, 1.25);
}

void BM_TgaRunLength(benchmark::State& state)
{
    static const Bytes file = Tga24(true);
    Compare(state, TgaCodec::Decode, file, file, 1.25);
}

void BM_Gif(benchmark::State& state)
{
    static const Bytes file = Gif();
    Compare(state, GifCodec::Decode, file, file, 1.0);
}

void BM_PcxAgainstTgaRunLength(benchmark::State& state)
{
    static const Bytes file = Pcx8();
    static const Bytes baseline = Tga8RunLength();
    Compare(state, PcxCodec::Decode, file, baseline, 1.5);
}

void BM_RasRunLengthAgainstTgaRunLength(benchmark::State& state)
{
    static const Bytes file = Ras24RunLength();
    static const Bytes baseline = Tga24(true);
    Compare(state, RasCodec::Decode, file, baseline, 1.5);
}

void BM_CelAgainstPgm(benchmark::State& state)
{
    static const Bytes file = Cel8();
    static const Bytes baseline = Pgm();
    Compare(state, CelCodec::Decode, file, baseline, 1.25);
}

void BM_IlbmAgainstTgaRunLength(benchmark::State& state)
{
    static const Bytes file = Ilbm8();
    static const Bytes baseline = Tga8RunLength();
    Compare(state, IlbmCodec::Decode, file, baseline, 3.0);
}

// The bitmap text has no bound of its own: this measures that a large file decodes in linear time.
void BM_XbmAgainstPgm(benchmark::State& state)
{
    static const Bytes file = Xbm();
    static const Bytes baseline = Pgm();
    Compare(state, XbmCodec::Decode, file, baseline, 0);
}

} // namespace

BENCHMARK(BM_PpmP6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaRaw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaRunLength)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxAgainstTgaRunLength)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasRunLengthAgainstTgaRunLength)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CelAgainstPgm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IlbmAgainstTgaRunLength)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XbmAgainstPgm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
