#pragma once

#include <cstdint>
#include <vector>

// The pictures of the sample packs in examples/Data/Decals/Stickers and examples/Data/Jobs/Jobs, made by the
// project itself with the tests' BMP and PNG writers: small patterns, so every pixel is known.

// star.bmp: 16 x 16 pixels, 24 bits, a yellow diamond on blue.
std::vector<uint8_t> StickerStarBmp();
// flame.png: 12 x 16 pixels, 8-bit palette of four colours, a flame shape.
std::vector<uint8_t> StickerFlamePng();
// face.bmp: 20 x 20 pixels, 24 bits, a customer's face (shared by both sample jobs).
std::vector<uint8_t> JobFaceBmp();
// nag.png: 24 x 24 pixels, 8-bit palette of three colours, an impatient face.
std::vector<uint8_t> JobNagPng();
// car.bmp: 32 x 16 pixels, 8-bit palette of four colours, a car in profile.
std::vector<uint8_t> JobCarBmp();
