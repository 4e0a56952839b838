#pragma once

#include <cstddef>
#include <cstdint>

// The process-wide display settings that the original held in a hidden window: the display palette (256 entries
// of red, green, blue), the display mode word (RemapToPalette's error-carry switch) and the show mode. No window
// exists on this platform; the state lives for the whole process and starts zeroed.

constexpr size_t kDisplayPaletteSize = 768;

// The one 768-byte display palette; the same address on every call.
uint8_t* GetDisplayPalette();

// Copies 768 bytes into the display palette; a null palette changes nothing.
void SetDisplayPalette(const uint8_t* palette);

int GetDisplayMode();
void SetDisplayMode(int mode);

// 0 hidden, 1 full screen in front of everything, other values shown.
void ShowDisplayWindow(int showMode);
int GetDisplayShowMode();

// Back to the start state (palette zeroed, mode word 0, hidden), for tests.
void ResetDisplayState();
