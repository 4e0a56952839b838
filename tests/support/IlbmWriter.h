#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// IFF files built chunk by chunk: "FORM", the length, the form type, then each chunk's id, big-endian length,
// data and a pad byte after odd lengths. Any chunk may be given wrong data.
struct IffChunk {
    std::string id;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> WriteIff(const std::string& formType, const std::vector<IffChunk>& chunks);

// A 20-byte BMHD: width, height, x and y origin 0, planes, masking, compression, pad, transparent colour 0, aspect
// 10:11, page size = the picture size.
IffChunk IlbmBitmapHeader(uint16_t width, uint16_t height, uint8_t planes, uint8_t masking = 0,
                          uint8_t compression = 0);
// A CMAP of the given red, green, blue triples.
IffChunk IlbmColourMap(const std::vector<uint8_t>& rgb);
// A CAMG holding the viewport mode word.
IffChunk IlbmViewportMode(uint32_t mode);

// Interleaved plane rows of pixel values (row after row, width values each): each row holds plane 0's row, plane
// 1's, ..., each ((width + 15) / 16) x 2 bytes with bit p of the values, the leftmost pixel in the top bit. With
// `maskPlane` a row of 0xFF bytes follows the planes of every row.
std::vector<uint8_t> IlbmPlaneRows(const std::vector<uint32_t>& values, int width, int height, int planes,
                                   bool maskPlane = false);

// ByteRun1: runs of 3 to 128 equal bytes as (257 - count, value), other bytes in literal groups of up to 128.
std::vector<uint8_t> ByteRun1(std::span<const uint8_t> bytes);
