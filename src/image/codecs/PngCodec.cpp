#include "image/codecs/PngCodec.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "foundation/ByteReader.h"
#include "image/Image.h"
#include "image/archive/WholeFile.h"
#include "platform/OutOfMemory.h"

namespace {

static_assert(sizeof(PngOptions) == 24, "the PNG options record is 24 bytes");

constexpr int kGreyFormat = 9;
constexpr int kColourFormat = 32;
constexpr double kDefaultScreenGamma = 1.7;
// Files without a gAMA chunk are taken to be 0.45, also when they carry an sRGB chunk (libpng would take 0.45455
// from it and change most pixel values).
constexpr double kDefaultFileGamma = 0.45;

// The last decode's results, read back through the getters, and the memory that libpng reads from.
struct PngState {
    ImageBuffer pixels;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    int format = 0;
    std::uint32_t warnings = 0;

    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t position = 0;
};

PngState& State()
{
    static PngState state;
    return state;
}

// libpng errors return to the decoder's setjmp; nothing is printed.
[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// libpng's memory, and through it its zlib's, is the program's own (AllocateForLibrary): memory running out there
// is handled as anywhere else, never as a bad file.
png_voidp Allocate(png_structp, png_alloc_size_t size)
{
    return AllocateForLibrary(size);
}

void Release(png_structp, png_voidp memory)
{
    FreeForLibrary(memory);
}

void OnWarning(png_structp, png_const_charp)
{
    ++State().warnings;
}

// A request beyond the end of the data is an error: the decode fails.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    PngState& state = State();
    if (count > state.length - state.position)
        png_error(png, "read past the end");
    std::memcpy(out, state.data + state.position, count);
    state.position += count;
}

// What the decoder needs to know of the chunk list beyond libpng: whether a gAMA chunk stands before the image
// data, how many bytes of image data (IDAT) the file really holds, and whether a chunk before IEND claims more
// bytes than the file has left.
struct ChunkSummary {
    bool gamma = false;
    std::uint64_t imageDataBytes = 0;
    bool cutShort = false;
};

// Chunks of {u32 length, 4-byte type, data, u32 CRC}, big-endian, after the 8-byte signature, up to IEND.
ChunkSummary SummariseChunks(const std::uint8_t* data, std::size_t length)
{
    ChunkSummary summary;
    ByteReader reader(data, length);
    reader.Skip(8);
    bool seenImageData = false;
    while (!reader.Failed() && reader.Remaining() >= 8) {
        const std::uint32_t chunkLength = reader.U32BE();
        const auto type = reader.Bytes(4);
        if (chunkLength > reader.Remaining()) {
            summary.cutShort = true;
            break;
        }
        if (std::memcmp(type.data(), "IDAT", 4) == 0) {
            seenImageData = true;
            summary.imageDataBytes += chunkLength;
        } else if (!seenImageData && std::memcmp(type.data(), "gAMA", 4) == 0) {
            summary.gamma = true;
        } else if (std::memcmp(type.data(), "IEND", 4) == 0) {
            break;
        }
        if (!reader.Skip(chunkLength) || !reader.Skip(4))
            break;
    }
    return summary;
}

// Deflate produces at most 1032 bytes from one stored byte, so image data too short for the picture's samples
// is refused before the pixels are allocated (the zlib header and checksum only make the bound looser).
bool ImageDataCanFill(const ChunkSummary& summary, png_uint_32 width, png_uint_32 height, int bitDepth, int channels)
{
    constexpr std::uint64_t kMaxInflateRatio = 1032;
    const std::uint64_t sampleBytes = std::uint64_t{width} * height * static_cast<std::uint64_t>(channels) *
                                      static_cast<std::uint64_t>(bitDepth) / 8;
    return sampleBytes <= summary.imageDataBytes * kMaxInflateRatio;
}

struct Background {
    bool used = false;
    png_color_16 colour{};
};

// The colour is taken at the output's depth, 8 bits for every file: below 16 bits libpng blends at 8 bits after
// expansion, and with 16-bit samples stripped to 8 it widens the colour (x 257) itself before it blends. A colour
// scaled to 65535 there would wrap, so it is scaled to 255 at every depth.
Background BackgroundOf(const PngOptions& record)
{
    Background background;
    if (record.backgroundRed == 0.0f && record.backgroundGreen == 0.0f && record.backgroundBlue == 0.0f)
        return background;
    auto scale = [](float value) { return static_cast<png_uint_16>(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    background.used = true;
    background.colour.red = scale(record.backgroundRed);
    background.colour.green = scale(record.backgroundGreen);
    background.colour.blue = scale(record.backgroundBlue);
    return background;
}

// Runs libpng on the prepared structures. Only trivially destructible locals live here, since libpng's errors
// long-jump back into this frame; the pixel block and row pointers belong to the caller.
bool DecodeWithLibpng(png_structp png, png_infop info, const PngOptions& record, const ChunkSummary& chunks,
                      std::vector<png_bytep>& rows)
{
    PngState& state = State();
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, nullptr, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

    const bool grey = colourType == PNG_COLOR_TYPE_GRAY;
    const int bytesPerPixel = grey ? 1 : 4;
    if (!ImageDataCanFill(chunks, width, height, bitDepth, png_get_channels(png, info)))
        return false;
    if (!Image::NewBuffer(std::int64_t{width} * height, bytesPerPixel, state.pixels))
        return false;

    png_set_strip_16(png);
    png_set_packing(png);
    if (grey) {
        // A grey tRNS would add an alpha byte to a 1-byte pixel; grey files stay grey.
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
    } else {
        if (colourType == PNG_COLOR_TYPE_PALETTE || png_get_valid(png, info, PNG_INFO_tRNS) != 0)
            png_set_expand(png);
        if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        const Background background = BackgroundOf(record);
        if (background.used)
            png_set_background(png, &background.colour, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    double fileGamma = kDefaultFileGamma;
    if (!chunks.gamma || png_get_gAMA(png, info, &fileGamma) == 0 || fileGamma <= 0.0)
        fileGamma = kDefaultFileGamma;
    const double screenGamma = record.screenGamma != 0.0f ? record.screenGamma : kDefaultScreenGamma;
    png_set_gamma(png, screenGamma, fileGamma);
    if (!grey) {
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const std::size_t rowBytes = std::size_t{width} * static_cast<std::size_t>(bytesPerPixel);
    if (png_get_rowbytes(png, info) != rowBytes)
        return false;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = state.pixels.data() + y * rowBytes;
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows.data(), nullptr, height);
    png_read_end(png, nullptr);

    state.width = static_cast<int>(width);
    state.height = static_cast<int>(height);
    state.bytesPerPixel = bytesPerPixel;
    state.format = grey ? kGreyFormat : kColourFormat;
    return true;
}

} // namespace

int PngDecodeMemory(const char*, PngOptions* record, const std::uint8_t* data, std::size_t length)
{
    PngState& state = State();
    state.pixels.clear();
    state.width = state.height = state.bytesPerPixel = state.format = 0;
    state.warnings = 0;
    if (record == nullptr || data == nullptr || length == 0 || record->size != sizeof(PngOptions))
        return 0;
    state.data = data;
    state.length = length;
    state.position = 0;
    if (length < 8 || png_sig_cmp(data, 0, 8) != 0)
        return 0;
    // libpng allocates a chunk's declared length before it reads the chunk, so a file of a few bytes could make it
    // allocate gigabytes. A chunk before IEND that the data does not hold can never decode (libpng reads every
    // chunk through IEND), so such a file is refused first.
    const ChunkSummary chunks = SummariseChunks(data, length);
    if (chunks.cutShort)
        return 0;

    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, nullptr, Allocate, Release);
    if (png == nullptr)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    std::vector<png_bytep> rows;
    const bool decoded = DecodeWithLibpng(png, info, *record, chunks, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    state.data = nullptr;
    state.length = state.position = 0;
    if (!decoded) {
        state.pixels.clear();
        state.width = state.height = state.bytesPerPixel = state.format = 0;
        return 0;
    }
    return 1;
}

ImageBuffer& PngGetPixels()
{
    return State().pixels;
}

int PngGetWidth()
{
    return State().width;
}

int PngGetHeight()
{
    return State().height;
}

int PngGetBytesPerPixel()
{
    return State().bytesPerPixel;
}

int PngGetFormat()
{
    return State().format;
}

std::uint32_t PngGetWarnings()
{
    return State().warnings;
}

int PngCodec::Load(Image& image, const char* fileName, void* options)
{
    PngOptions defaults;
    auto* record = options != nullptr ? static_cast<PngOptions*>(options) : &defaults;
    if (record->size != sizeof(PngOptions))
        return 0;
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(fileName, file))
        return 0;
    const int decoded = PngDecodeMemory(fileName, record, file.data(), file.size());
    record->warnings = PngGetWarnings();
    if (decoded == 0)
        return 0;
    if (!image.Allocate(PngGetWidth(), PngGetHeight(), PngGetFormat()))
        return 0;
    return image.ReplacePixels(std::move(PngGetPixels()), PngGetWidth() * PngGetHeight(), PngGetFormat()) ? 1 : 0;
}

int PngCodec::Save(Image&, const char*, void*)
{
    return 0;
}
