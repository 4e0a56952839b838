/*
 * Wraps zlib for whole-buffer inflate and deflate. Inflate memory goes through the program's
 * library allocator. InflateStream owns one inflate state and ends it on every return path.
 * UncompressBuffer fills a fixed caller buffer. InflateExactly grows a vector toward a declared
 * size it does not trust. CompressBuffer makes a single compress2 call.
 */
#include "image/Compression.h"

#include "platform/OutOfMemory.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {

// The first output block: room for a well-compressed stream, without trusting a claimed size that is larger.
constexpr std::uint64_t kFirstBlockPerSourceByte = 8;
// Example: a 1000-byte source with decodedSize 5 MiB gets a first block of max(1 MiB, 8000) = 1
// MiB; with decodedSize 4 KiB it gets 4 KiB.
constexpr std::uint64_t kFirstBlockMinimum = 1 << 20;

// zlib's memory is the program's own (AllocateForLibrary).
voidpf Allocate(voidpf, uInt items, uInt size)
{
    // Rejects an items x size product that would overflow size_t; Z_NULL tells zlib the allocation
    // failed.
    if (size != 0 && items > SIZE_MAX / size)
        return Z_NULL;
    return AllocateForLibrary(std::size_t{items} * size);
}

void Release(voidpf, voidpf memory)
{
    FreeForLibrary(memory);
}

struct InflateStream {
    z_stream z{};
    bool ready = false;
    InflateStream()
    {
        z.zalloc = Allocate;
        z.zfree = Release;
        // ready records whether inflateInit succeeded, so the destructor ends only a stream that
        // was set up.
        ready = inflateInit(&z) == Z_OK;
    }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&z);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

} // namespace

std::uint32_t UncompressBuffer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t sourceLength,
                               std::uint32_t destinationCapacity)
{
    if (source == nullptr || destination == nullptr)
        return 0;
    InflateStream stream;
    if (!stream.ready)
        return 0;
    stream.z.next_in = const_cast<Bytef*>(source);
    stream.z.avail_in = sourceLength;
    stream.z.next_out = destination;
    stream.z.avail_out = destinationCapacity;
    // A single Z_FINISH call: output that does not fit leaves the stream unfinished, and 0 is
    // returned.
    if (inflate(&stream.z, Z_FINISH) != Z_STREAM_END)
        return 0;
    // A valid stream that decodes to nothing also returns 0, the same as an error.
    return destinationCapacity - stream.z.avail_out;
}

std::optional<std::vector<std::uint8_t>> InflateExactly(const std::uint8_t* source, std::uint32_t sourceLength,
                                                        std::uint32_t decodedSize)
{
    if (source == nullptr)
        return std::nullopt;
    InflateStream stream;
    if (!stream.ready)
        return std::nullopt;
    z_stream& z = stream.z;
    z.next_in = const_cast<Bytef*>(source);
    z.avail_in = sourceLength;

    std::vector<std::uint8_t> out;
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(
        decodedSize, std::max(kFirstBlockMinimum, std::uint64_t{sourceLength} * kFirstBlockPerSourceByte))));
    std::size_t produced = 0;
    for (;;) {
        // The buffer is full. At decodedSize the stream must end here; otherwise the buffer
        // doubles, capped at decodedSize. Example: from 1 MiB toward 3 MiB it goes to 2 MiB, then
        // 3 MiB.
        if (produced == out.size()) {
            if (out.size() == decodedSize) {
                // All decodedSize bytes are there: the stream must end now, without one byte more.
                Bytef extra = 0;
                // One spare byte lets zlib either report the end with nothing written or show that
                // the data runs on.
                z.next_out = &extra;
                z.avail_out = 1;
                const int result = inflate(&z, Z_FINISH);
                if (result != Z_STREAM_END || z.avail_out != 1)
                    return std::nullopt;
                return out;
            }
            out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(decodedSize, std::uint64_t{out.size()} * 2)));
        }
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        const int result = inflate(&z, Z_NO_FLUSH);
        // produced counts everything written so far, taken from the space zlib left unused.
        produced = out.size() - z.avail_out;
        if (result == Z_STREAM_END) {
            // An end before decodedSize is a short stream and fails.
            if (produced != decodedSize)
                return std::nullopt;
            return out;
        }
        // Z_BUF_ERROR: no progress is possible, the input ended inside the stream; the same when zlib has taken
        // every input byte and still left room.
        if (result != Z_OK || (z.avail_in == 0 && z.avail_out != 0))
            return std::nullopt;
    }
}

std::uint32_t CompressBuffer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t sourceLength,
                             int setting)
{
    if (source == nullptr || destination == nullptr)
        return 0;
    // Levels outside 0-9 fall back to Z_DEFAULT_COMPRESSION.
    const int level = (setting >= 0 && setting <= 9) ? setting : Z_DEFAULT_COMPRESSION;
    // On entry, the destination capacity (taken as sourceLength); on return, the compressed
    // length. A result that does not fit makes compress2 fail, and 0 is returned.
    uLongf produced = sourceLength;
    if (compress2(destination, &produced, source, sourceLength, level) != Z_OK)
        return 0;
    return static_cast<std::uint32_t>(produced);
}
