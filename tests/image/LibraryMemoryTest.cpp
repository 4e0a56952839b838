// The memory of libpng (and the zlib inside it), libjpeg and zlib is the program's own allocation: when it cannot
// be had, the new handler is asked, as for any allocation of the program, instead of the library failing on its
// own with an error that reads as a bad file. The program's operator new is replaced here: its nothrow form, the
// one the libraries' allocator hooks use, fails on demand.

#include "image/Compression.h"
#include "image/codecs/JpegCodec.h"
#include "image/codecs/PngCodec.h"
#include "support/JpegWriter.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace {

bool nothrowMemoryGone = false;
int handlerCalls = 0;

void* Allocate(std::size_t size) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

// As the standard nothrow form does: the new handler is asked while there is one; null without.
void* AllocateOrAskHandler(std::size_t size) noexcept
{
    for (;;) {
        if (!nothrowMemoryGone)
            return Allocate(size);
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            return nullptr;
        handler();
    }
}

// Counts, and leaves: the allocation then fails as it would without a handler.
void CountAndGiveUp()
{
    ++handlerCalls;
    std::set_new_handler(nullptr);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrAskHandler(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrAskHandler(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

std::vector<std::uint8_t> Deflated(const std::vector<std::uint8_t>& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(LibraryMemoryTest, ALibraryThatCannotGetMemoryAsksTheNewHandler)
{
    PngPicture png;
    png.width = 16;
    png.height = 16;
    png.samples.assign(16 * 16 * 3, 200);
    const std::vector<std::uint8_t> pngFile = WritePng(png);
    const std::vector<std::uint8_t> jpegFile = WriteJpeg(PlainJpegPicture(16, 16, 3, 10, 20, 30));
    const std::vector<std::uint8_t> plain(4096, 'q');
    const std::vector<std::uint8_t> deflated = Deflated(plain);
    std::vector<std::uint8_t> out(plain.size());

    struct Case {
        const char* name;
        std::function<bool()> decode;
    };
    const Case cases[] = {
        {"libpng", [&] {
             PngOptions options;
             return PngDecodeMemory("a.png", &options, pngFile.data(), pngFile.size()) == 1;
         }},
        {"libjpeg", [&] { return JpegDecodeMemory("a.jpg", nullptr, jpegFile.data(), jpegFile.size()) == 1; }},
        {"zlib, inflating to a size", [&] {
             return InflateExactly(deflated.data(), static_cast<std::uint32_t>(deflated.size()),
                                   static_cast<std::uint32_t>(plain.size()))
                 .has_value();
         }},
        {"zlib, uncompressing into a buffer", [&] {
             return UncompressBuffer(deflated.data(), out.data(), static_cast<std::uint32_t>(deflated.size()),
                                     static_cast<std::uint32_t>(out.size()))
                 == plain.size();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.decode());

        handlerCalls = 0;
        std::set_new_handler(CountAndGiveUp);
        nothrowMemoryGone = true;
        const bool decoded = c.decode();
        nothrowMemoryGone = false;
        std::set_new_handler(nullptr);
        EXPECT_FALSE(decoded);
        EXPECT_EQ(handlerCalls, 1);
    }
}

}  // namespace
