#pragma once

#include <cstdint>

class Image;

// The two conversions to the palettised formats.
//
// QuantizeTo8Bit: pixel format 8 with 256 colours of the image's own, chosen by NeuQuant. False, with the image
// unchanged or carrying its error code, when it cannot be done.
bool QuantizeTo8Bit(Image& image);

// RemapToPalette: pixel format 11, indices into `palette` (768 bytes, red, green, blue), for the image and the
// smaller mip levels stored after it. A pixel whose alpha loses against a random draw becomes index 255. With
// carryError set, the difference to the chosen colour is carried along the row. Nothing happens for a null
// image or palette.
void RemapToPalette(Image* image, const uint8_t* palette, int carryError);

// Seeds the remap's random generator (seed x 214013 + 2531011, bits 16-30); the seed starts at 1.
void SeedRandom(uint32_t seed);
int RemapRandom();
