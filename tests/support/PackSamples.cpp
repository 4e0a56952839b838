/*
 * Builds the sample pack pictures pixel by pixel: the BMP ones give WriteBmp bottom-up rows of
 * blue, green, red values or palette indices, and the PNG ones give WritePng palette indices row
 * by row, each shape drawn from distances to the picture's centre.
 */
#include "support/PackSamples.h"

#include "support/BmpWriter.h"
#include "support/PngWriter.h"

#include <cstdlib>

namespace {

// Rows of a 24-bit bitmap from a function giving blue, green, red for (x, y); rows are written bottom-up.
template <typename Colour>
std::vector<uint8_t> Bmp24(int width, int height, Colour colour)
{
    BmpDescription bmp;
    bmp.width = width;
    bmp.height = height;
    // Rows are collected from the last y to the first, so colour is asked with y counted from the
    // top while the file stores the bottom row first.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> bgr = colour(x, y);
            row.insert(row.end(), bgr.begin(), bgr.end());
        }
        bmp.rows.push_back(row);
    }
    return WriteBmp(bmp);
}

}  // namespace

std::vector<uint8_t> StickerStarBmp()
{
    return Bmp24(16, 16, [](int x, int y) -> std::array<uint8_t, 3> {
        // Distances are doubled so the centre 7.5 becomes whole: (7, 7) gives 1 + 1 = 2, inside;
        // (0, 0) gives 30, outside.
        const int distance = std::abs(2 * x - 15) + std::abs(2 * y - 15);
        return distance <= 14 ? std::array<uint8_t, 3>{20, 210, 250} : std::array<uint8_t, 3>{160, 40, 10};
    });
}

std::vector<uint8_t> StickerFlamePng()
{
    PngPicture png;
    png.width = 12;
    png.height = 16;
    png.colourType = 3;
    png.palette = {{0, 0, 0}, {200, 30, 10}, {250, 140, 0}, {255, 240, 120}};
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            // A flame narrowing towards the top: outer red, then orange, then a yellow core.
            const int half = y / 3 + 1;
            // At y = 15 half is 6, so offset 5 is red, 4 is orange and 0 to 3 are yellow; at y = 0
            // half is 1, and only offset 0 is drawn, in red.
            const int offset = std::abs(2 * x - 11) / 2;
            png.samples.push_back(offset >= half ? 0 : offset >= half - 1 ? 1 : offset >= half - 2 ? 2 : 3);
        }
    }
    return WritePng(png);
}

std::vector<uint8_t> JobFaceBmp()
{
    return Bmp24(20, 20, [](int x, int y) -> std::array<uint8_t, 3> {
        const int dx = 2 * x - 19;
        const int dy = 2 * y - 19;
        const bool eye = (y == 7 || y == 8) && (x == 6 || x == 13);
        const bool mouth = y == 14 && x >= 6 && x <= 13;
        if (eye || mouth)
            return {30, 30, 30};
        // Doubled coordinates put the centre at 9.5; the disc has a radius of 9 pixels, which is
        // 18 in these units.
        if (dx * dx + dy * dy <= 18 * 18)
            return {140, 190, 240};
        return {250, 250, 250};
    });
}

std::vector<uint8_t> JobNagPng()
{
    PngPicture png;
    png.width = 24;
    png.height = 24;
    png.colourType = 3;
    png.palette = {{255, 255, 255}, {240, 90, 60}, {20, 20, 20}};
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const int dx = 2 * x - 23;
            const int dy = 2 * y - 23;
            const bool feature = ((y == 8) && (x == 7 || x == 16)) || (y == 17 && x >= 8 && x <= 15);
            // Features take priority over the disc of radius 11 (22 doubled) around the centre
            // 11.5.
            png.samples.push_back(feature ? 2 : dx * dx + dy * dy <= 22 * 22 ? 1 : 0);
        }
    }
    return WritePng(png);
}

std::vector<uint8_t> JobCarBmp()
{
    BmpDescription bmp;
    bmp.width = 32;
    bmp.height = 16;
    bmp.bitsPerPixel = 8;
    // Blue, green, red, reserved: sky, body, window, tyre.
    bmp.palette = {{230, 200, 160, 0}, {30, 30, 200, 0}, {240, 220, 200, 0}, {20, 20, 20, 0}};
    // Rows go from the last y to the first, as in Bmp24, so y = 0 is the top of the car.
    for (int y = bmp.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < bmp.width; ++x) {
            const bool tyre = y >= 12 && ((x >= 5 && x <= 9) || (x >= 22 && x <= 26));
            const bool window = y >= 4 && y <= 6 && x >= 11 && x <= 20;
            const bool body = (y >= 7 && y <= 11 && x >= 2 && x <= 29) || (y >= 3 && y <= 6 && x >= 9 && x <= 22);
            // Where shapes overlap, tyre takes priority over window and window over body.
            row.push_back(tyre ? 3 : window ? 2 : body ? 1 : 0);
        }
        bmp.rows.push_back(row);
    }
    return WriteBmp(bmp);
}
