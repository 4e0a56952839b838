#pragma once

#include <cstddef>
#include <cstdint>

// Row converters between the palettised, 15-, 16-, 24- and 32-bit pixel layouts of Image. Each writes the
// destination pixels for the source pixels front to back into a separate buffer. `length` is the source's size
// in bytes, except for the palette converters, where it is the pixel count and the 768-byte RGB palette comes
// fourth. Narrowing keeps the top bits of each channel; widening fills the low bits with 0.
//
// Image::ConvertFormat runs one of these over the whole pixel buffer at once.

using RowConverter = void (*)(uint8_t* destination, const uint8_t* source, size_t length);
using PaletteRowConverter = void (*)(uint8_t* destination, const uint8_t* source, size_t length,
                                     const uint8_t* palette);

void ConvertRow8To15(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette);
void ConvertRow8To16(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette);
void ConvertRow8To24(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette);
void ConvertRow8To32(uint8_t* destination, const uint8_t* source, size_t length, const uint8_t* palette);

void ConvertRow15To16(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow15To24(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow15To32(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow16To15(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow16To24(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow16To32(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow24To15(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow24To16(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow24To32(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow32To15(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow32To16(uint8_t* destination, const uint8_t* source, size_t length);
void ConvertRow32To24(uint8_t* destination, const uint8_t* source, size_t length);

// The converter from format `source` (15, 16, 24, 32) to `target` (15, 16, 24, 32); null for any other pair.
RowConverter FindRowConverter(int source, int target);
// The converter from a palettised source (8 or 11) to `target` (15, 16, 24, 32); null for any other target.
PaletteRowConverter FindPaletteRowConverter(int target);

// Copies count bytes and returns count.
size_t CopyBytes(uint8_t* destination, const uint8_t* source, size_t count);
// Write every source pixel twice in a row, doubling a row's width; length is the source's size in bytes.
void DoubleRow8(uint8_t* destination, const uint8_t* source, size_t length);
void DoubleRow16(uint8_t* destination, const uint8_t* source, size_t length);
void DoubleRow32(uint8_t* destination, const uint8_t* source, size_t length);
