/*
 * Reads a whole file through lstream into a byte vector. It opens the file, finds the length by
 * seeking to the end, sizes the vector once, and then fills it in reads of at most 1 GiB.
 */
#include "image/archive/WholeFile.h"

#include <algorithm>
#include <limits>
#include <new>

#include "image/archive/lstream.h"

bool ReadWholeFile(const char* fileName, std::vector<std::uint8_t>& bytes)
{
    lstream stream(fileName, lstream::defaultMode, lstream::defaultProtection);
    if (!stream.is_open())
        return false;
    stream.seekg(0, lstream::end);
    // The end is where reading finds it; a read that fails on the way there closes the stream.
    if (!stream.is_open())
        return false;
    const std::uint64_t length = stream.tellg();
    stream.seekg(0, lstream::beg);
    if (length > std::numeric_limits<std::uint32_t>::max())
        return false;
    try {
        bytes.assign(static_cast<std::size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // lstream::read takes an int count, so each read is capped at 2^30 bytes. A file of 4 GiB - 1
    // takes four reads, and any short read fails the whole call.
    constexpr std::size_t kBlock = std::size_t{1} << 30;
    for (std::size_t done = 0; done < bytes.size();) {
        const int count = static_cast<int>(std::min(kBlock, bytes.size() - done));
        stream.read(bytes.data() + done, count);
        if (stream.gcount() != count)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}
