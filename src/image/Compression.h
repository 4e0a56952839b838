#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The zlib glue of the image library: whole-buffer inflate (the archive stream's compressed entries) and deflate.

// Inflates a zlib stream into destination (capacity destinationCapacity bytes); returns the number of bytes
// produced, or 0 when zlib reports an error (an output that does not fit is an error).
std::uint32_t UncompressBuffer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t sourceLength,
                               std::uint32_t destinationCapacity);

// Inflates a zlib stream that must decode to exactly decodedSize bytes, which nothing has checked yet: the
// output grows as the stream delivers it (never past decodedSize), so memory follows the real data and not the
// size claimed. Nothing when zlib reports an error or the stream ends short of decodedSize or runs past it.
std::optional<std::vector<std::uint8_t>> InflateExactly(const std::uint8_t* source, std::uint32_t sourceLength,
                                                        std::uint32_t decodedSize);

// Deflates source into destination, whose capacity is taken to be sourceLength; returns the compressed length,
// or 0 when the result does not fit or zlib reports an error. setting is the zlib compression level (0-9; any
// other value gives zlib's default).
std::uint32_t CompressBuffer(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t sourceLength,
                             int setting);
