/*
 * Checks the shared display state: one palette block of kDisplayPaletteSize bytes, a mode word and
 * a show mode. Each of these is cleared by ResetDisplayState.
 */
#include "platform/DisplayState.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace {

class DisplayStateTest : public ::testing::Test {
protected:
    // Resetting before and after each test keeps the global state from carrying between tests.
    void SetUp() override { ResetDisplayState(); }
    void TearDown() override { ResetDisplayState(); }
};

TEST_F(DisplayStateTest, PaletteIsOneBlockCopiedWhole)
{
    uint8_t* palette = GetDisplayPalette();
    EXPECT_EQ(GetDisplayPalette(), palette);

    std::array<uint8_t, kDisplayPaletteSize> wanted;
    // The values start at 1 so that they differ from the zeros left by a reset.
    std::iota(wanted.begin(), wanted.end(), uint8_t{1});
    SetDisplayPalette(wanted.data());
    EXPECT_TRUE(std::equal(wanted.begin(), wanted.end(), palette));

    // A null source leaves the palette as it was.
    SetDisplayPalette(nullptr);
    EXPECT_TRUE(std::equal(wanted.begin(), wanted.end(), palette));

    // A reset zeroes the same block in place and never moves it.
    ResetDisplayState();
    EXPECT_EQ(GetDisplayPalette(), palette);
    EXPECT_TRUE(std::all_of(palette, palette + kDisplayPaletteSize, [](uint8_t b) { return b == 0; }));
}

TEST_F(DisplayStateTest, ModeWordAndShowMode)
{
    EXPECT_EQ(GetDisplayMode(), 0);
    EXPECT_EQ(GetDisplayShowMode(), 0);
    SetDisplayMode(3);
    EXPECT_EQ(GetDisplayMode(), 3);
    EXPECT_EQ(GetDisplayMode(), 3);
    // The show mode changes without touching the mode word.
    ShowDisplayWindow(1);
    EXPECT_EQ(GetDisplayShowMode(), 1);
    ShowDisplayWindow(0);
    EXPECT_EQ(GetDisplayShowMode(), 0);
    EXPECT_EQ(GetDisplayMode(), 3);

    ResetDisplayState();
    EXPECT_EQ(GetDisplayMode(), 0);
}

}  // namespace
