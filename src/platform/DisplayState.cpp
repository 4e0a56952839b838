/*
 * Holds the display palette, mode word and show mode as file-level statics; each getter returns
 * the stored value unchanged, each setter overwrites it, and ResetDisplayState zeroes all three.
 */
#include "platform/DisplayState.h"

#include <algorithm>
#include <array>

namespace {

std::array<uint8_t, kDisplayPaletteSize> palette{};
int modeWord = 0;
int showMode = 0;

}  // namespace

uint8_t* GetDisplayPalette()
{
    return palette.data();
}

void SetDisplayPalette(const uint8_t* newPalette)
{
    // The source must hold at least kDisplayPaletteSize bytes, since exactly that many are read.
    if (newPalette)
        std::copy_n(newPalette, kDisplayPaletteSize, palette.begin());
}

int GetDisplayMode()
{
    return modeWord;
}

void SetDisplayMode(int mode)
{
    modeWord = mode;
}

void ShowDisplayWindow(int newShowMode)
{
    showMode = newShowMode;
}

int GetDisplayShowMode()
{
    return showMode;
}

void ResetDisplayState()
{
    palette.fill(0);
    modeWord = 0;
    showMode = 0;
}
