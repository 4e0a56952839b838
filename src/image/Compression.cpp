#include "image/Compression.h"

#include <zlib.h>

std::uint32_t UncompressBuffer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t sourceLength,
                               std::uint32_t destinationCapacity)
{
    if (source == nullptr || destination == nullptr)
        return 0;
    uLongf produced = destinationCapacity;
    if (uncompress(destination, &produced, source, sourceLength) != Z_OK)
        return 0;
    return static_cast<std::uint32_t>(produced);
}

std::uint32_t CompressBuffer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t sourceLength,
                             int setting)
{
    if (source == nullptr || destination == nullptr)
        return 0;
    const int level = (setting >= 0 && setting <= 9) ? setting : Z_DEFAULT_COMPRESSION;
    uLongf produced = sourceLength;
    if (compress2(destination, &produced, source, sourceLength, level) != Z_OK)
        return 0;
    return static_cast<std::uint32_t>(produced);
}
