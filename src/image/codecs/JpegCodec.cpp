#include "image/codecs/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "image/Image.h"
#include "image/archive/WholeFile.h"
#include "platform/FileReplace.h"
#include "platform/OutOfMemory.h"

namespace {

static_assert(sizeof(JpegOptions) == 20, "the JPEG options record is 20 bytes");

constexpr int kFormat = 24;
constexpr int kBytesPerPixel = 3;
constexpr std::size_t kSourceChunk = 4096;
constexpr std::uint32_t kMinimumBudgetKilobytes = 24;
// The largest scale-down libjpeg offers is 1/8 (a shift of 3).
constexpr std::uint64_t kMaxScaleShift = 3;
// Limits for hostile files: the decoder's own working memory (progressive files keep every coefficient), and
// the number of scans of a progressive file (each scan makes the decoder pass over the whole coefficient buffer;
// ordinary files have about ten).
constexpr long kMaxDecoderMemory = 512L << 20;
constexpr int kMaxScans = 500;
// Rows handed to libjpeg per call; it never returns more than its own output row group (at most 4 rows).
constexpr int kRowsPerCall = 8;

// The last decode's results, read back through the getters.
struct JpegState {
    ImageBuffer pixels;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    int format = 0;
    int scale = 1;
    std::uint32_t warnings = 0;
};

JpegState& State()
{
    static JpegState state;
    return state;
}

// libjpeg's standard error manager with this system's overrides: errors destroy the object and long-jump back
// to the caller's setjmp, messages are never printed, warnings are counted by the standard emit_message.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    jpeg_progress_mgr progress;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    jpeg_destroy(cinfo);
    std::longjmp(errors->jump, -1);
}

void DiscardMessage(j_common_ptr) {}

jpeg_error_mgr* SetUpJpegErrors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.output_message = DiscardMessage;
    return &errors.manager;
}

void LimitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

// Memory data source: hands the data to libjpeg in chunks of up to 4096 bytes. At the end of the data an empty
// file is an error; otherwise a warning is counted and a fake end-of-image marker completes the picture.
struct MemorySource {
    jpeg_source_mgr manager;
    const std::uint8_t* data;
    std::size_t length;
    std::size_t position;
    bool startOfFile;
};

const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

MemorySource& SourceOf(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<MemorySource*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo)
{
    SourceOf(cinfo).startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    MemorySource& source = SourceOf(cinfo);
    const std::size_t count = std::min(kSourceChunk, source.length - source.position);
    if (count == 0) {
        if (source.startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source.manager.next_input_byte = kFakeEndOfImage;
        source.manager.bytes_in_buffer = sizeof(kFakeEndOfImage);
    } else {
        source.manager.next_input_byte = source.data + source.position;
        source.manager.bytes_in_buffer = count;
        source.position += count;
    }
    source.startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    MemorySource& source = SourceOf(cinfo);
    while (static_cast<std::size_t>(count) > source.manager.bytes_in_buffer) {
        count -= static_cast<long>(source.manager.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    source.manager.next_input_byte += count;
    source.manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void AttachMemorySource(j_decompress_ptr cinfo, MemorySource& source, const std::uint8_t* data, std::size_t length)
{
    source.data = data;
    source.length = length;
    source.position = 0;
    source.startOfFile = true;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInputBuffer;
    source.manager.skip_input_data = SkipInputData;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
    source.manager.bytes_in_buffer = 0;
    source.manager.next_input_byte = nullptr;
    cinfo->src = &source.manager;
}

// Mode 1: the denominator is 2^q for q = (width x height x 3) / (budget x 1024), at most 8.
unsigned BudgetDenominator(const jpeg_decompress_struct& cinfo, std::uint32_t budgetKilobytes)
{
    const std::uint64_t budget = std::max(budgetKilobytes, kMinimumBudgetKilobytes);
    const std::uint64_t bytes = std::uint64_t{cinfo.output_width} * cinfo.output_height * kBytesPerPixel;
    return 1u << std::min(bytes / (budget * 1024), kMaxScaleShift);
}

// Runs libjpeg on the prepared objects. Only trivially destructible locals live here, since libjpeg's errors
// long-jump back into this frame; on an error the object is already destroyed.
bool DecodeWithLibjpeg(jpeg_decompress_struct& cinfo, JpegErrors& errors, MemorySource& source,
                       const JpegOptions& record, const std::uint8_t* data, std::size_t length)
{
    JpegState& state = State();
    if (setjmp(errors.jump))
        return false;

    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    errors.progress.progress_monitor = LimitScans;
    cinfo.progress = &errors.progress;
    AttachMemorySource(&cinfo, source, data, length);
    jpeg_read_header(&cinfo, TRUE);
    if (std::int64_t{cinfo.image_width} * cinfo.image_height > Image::kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
    if (cinfo.out_color_space == JCS_RGB)
        cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&cinfo);
    if (!grey && (cinfo.out_color_space != JCS_EXT_BGR || cinfo.out_color_components != kBytesPerPixel)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    unsigned denominator = 1;
    if (record.mode == 1) {
        denominator = BudgetDenominator(cinfo, record.budgetKilobytes);
    } else if (record.mode == 2) {
        denominator = 8;
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    jpeg_calc_output_dimensions(&cinfo);

    const std::size_t width = cinfo.output_width;
    const std::size_t rowBytes = width * kBytesPerPixel;
    if (!Image::NewBuffer(std::int64_t{cinfo.output_width} * cinfo.output_height, kBytesPerPixel, state.pixels)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    JSAMPARRAY greyRow = grey ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                           cinfo.output_width, 1)
                              : nullptr;

    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* row = state.pixels.data() + cinfo.output_scanline * rowBytes;
        if (grey) {
            if (jpeg_read_scanlines(&cinfo, greyRow, 1) != 1)
                break;
            for (std::size_t x = 0; x < width; ++x)
                std::fill_n(row + x * kBytesPerPixel, kBytesPerPixel, greyRow[0][x]);
            continue;
        }
        JSAMPROW rows[kRowsPerCall];
        const JDIMENSION wanted = std::min<JDIMENSION>(kRowsPerCall, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION i = 0; i < wanted; ++i)
            rows[i] = row + i * rowBytes;
        if (jpeg_read_scanlines(&cinfo, rows, wanted) == 0)
            break;
    }
    jpeg_finish_decompress(&cinfo);

    state.width = static_cast<int>(cinfo.output_width);
    state.height = static_cast<int>(cinfo.output_height);
    state.bytesPerPixel = kBytesPerPixel;
    state.format = kFormat;
    state.scale = static_cast<int>(denominator);
    state.warnings = static_cast<std::uint32_t>(errors.manager.num_warnings);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Where the encoder's memory destination keeps its buffer (malloc'ed by libjpeg, freed by the caller).
struct EncodedBytes {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool EncodeWithLibjpeg(jpeg_compress_struct& cinfo, JpegErrors& errors, EncodedBytes& out, int quality,
                       const std::uint8_t* pixels, int width, int height)
{
    if (setjmp(errors.jump))
        return false;

    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out.buffer, &out.size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = kBytesPerPixel;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

// libjpeg's memory manager takes its memory from these four functions of the library's system-dependent part,
// which the program supplies in place of the library's own: libjpeg's memory is the program's (AllocateForLibrary),
// so memory running out there is handled as anywhere else, never as a bad file.
extern "C" {

void* jpeg_get_small(j_common_ptr, std::size_t size)
{
    return AllocateForLibrary(size);
}

void jpeg_free_small(j_common_ptr, void* object, std::size_t)
{
    FreeForLibrary(object);
}

void* jpeg_get_large(j_common_ptr, std::size_t size)
{
    return AllocateForLibrary(size);
}

void jpeg_free_large(j_common_ptr, void* object, std::size_t)
{
    FreeForLibrary(object);
}

}  // extern "C"

int JpegDecodeMemory(const char*, JpegOptions* record, const std::uint8_t* data, std::size_t length)
{
    JpegState& state = State();
    state.pixels.clear();
    state.width = state.height = state.bytesPerPixel = state.format = 0;
    state.scale = 1;
    state.warnings = 0;
    if (data == nullptr || length == 0)
        return 0;
    JpegOptions defaults;
    const JpegOptions& options = record != nullptr ? *record : defaults;

    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    MemorySource source{};
    cinfo.err = SetUpJpegErrors(errors);
    if (!DecodeWithLibjpeg(cinfo, errors, source, options, data, length)) {
        state.warnings = static_cast<std::uint32_t>(errors.manager.num_warnings);
        state.pixels.clear();
        return 0;
    }
    return 1;
}

ImageBuffer& JpegGetPixels()
{
    return State().pixels;
}

int JpegGetWidth()
{
    return State().width;
}

int JpegGetHeight()
{
    return State().height;
}

int JpegGetBytesPerPixel()
{
    return State().bytesPerPixel;
}

int JpegGetFormat()
{
    return State().format;
}

int JpegGetScale()
{
    return State().scale;
}

std::uint32_t JpegGetWarnings()
{
    return State().warnings;
}

int JpegEncodeFile(const char* name, int quality, const std::uint8_t* pixels, int width, int height)
{
    if (name == nullptr || pixels == nullptr || width <= 0 || height <= 0)
        return 0;
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    EncodedBytes out;
    cinfo.err = SetUpJpegErrors(errors);
    const bool encoded = EncodeWithLibjpeg(cinfo, errors, out, quality, pixels, width, height);
    const bool written =
        encoded && WriteFileReplacing(name, std::span<const std::uint8_t>(out.buffer, out.size));
    std::free(out.buffer);
    return written ? 1 : 0;
}

int JpegCodec::Load(Image& image, const char* fileName, void* options)
{
    JpegOptions defaults;
    auto* record = options != nullptr ? static_cast<JpegOptions*>(options) : &defaults;
    if (record->size != sizeof(JpegOptions))
        return 0;
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(fileName, file))
        return 0;
    const int decoded = JpegDecodeMemory(fileName, record, file.data(), file.size());
    record->warnings = JpegGetWarnings();
    if (decoded == 0)
        return 0;
    record->scale = static_cast<std::uint32_t>(JpegGetScale());
    if (!image.Allocate(JpegGetWidth(), JpegGetHeight(), JpegGetFormat()))
        return 0;
    return image.ReplacePixels(std::move(JpegGetPixels()), JpegGetWidth() * JpegGetHeight(), JpegGetFormat()) ? 1
                                                                                                           : 0;
}

int JpegCodec::Save(Image& image, const char* fileName, void*)
{
    constexpr int kQuality = 100;
    if (!image.IsOk() || image.Valid() == 0 || image.Pixels() == nullptr)
        return 0;
    if (image.Format() == kFormat)
        return JpegEncodeFile(fileName, kQuality, image.Pixels(), image.Width(), image.Height());
    std::unique_ptr<Image> copy = image.Clone();
    if (!copy)
        return 0;
    copy->ConvertFormat(kFormat);
    if (!copy->IsOk() || copy->Format() != kFormat)
        return 0;
    return JpegEncodeFile(fileName, kQuality, copy->Pixels(), copy->Width(), copy->Height());
}
