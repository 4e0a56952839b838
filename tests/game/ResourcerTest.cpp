/*
 * Tests the static resource table: paths built from the display and sound depth settings, bitmap
 * loading with case-blind lookup and reference counts, fatal logging for missing or broken files,
 * sound lookup, and reset. Each test runs inside its own temporary working folder. Debug output
 * goes into a captured list, so tests can check the log lines and their levels. SetUp clears the
 * list, installs the capture and resets the table. TearDown resets before shutting debug down, so
 * settings a test changes, such as Display8Bit or SoundDepth, do not leak into the next test.
 */
#include "game/Resourcer.h"

#include "foundation/Debug.h"
#include "image/Image.h"
#include "support/BmpWriter.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Filled by Capture in arrival order as (level, text) pairs, shared by every test and emptied in
// SetUp.
std::vector<std::pair<int, std::string>> captured;

void Capture(int level, const char* text)
{
    // The text is copied into a std::string, so the entry outlives the caller's buffer.
    captured.emplace_back(level, text);
}

// A 2 x 1 palette bitmap: index 1 (blue 10, green 20, red 30), then index 0 (black).
std::vector<uint8_t> TwoPixelBmp()
{
    BmpDescription bmp;
    bmp.width = 2;
    bmp.height = 1;
    bmp.bitsPerPixel = 8;
    bmp.palette = {{0, 0, 0, 0}, {10, 20, 30, 0}};
    bmp.rows = {{1, 0}};
    return WriteBmp(bmp);
}

class ResourcerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        captured.clear();
        DebugInit(Capture);
        // Reset also restores the defaults that ResetEmptiesTheTableAndRestoresTheSettings checks:
        // Display8Bit false, SoundDepth 3 and DataDir "Data\\".
        Resourcer::Reset();
    }
    void TearDown() override
    {
        Resourcer::Reset();
        DebugShutdown();
    }

    // folder is declared before inFolder, so it exists before the working folder moves into it.
    // Members are destroyed in reverse order, so the old working folder is restored before the
    // temporary folder is removed.
    TempFolder folder;
    ScopedWorkingFolder inFolder{folder.Path()};
};

TEST_F(ResourcerTest, PathsFollowTheDisplayAndSoundDepth)
{
    // With the default settings, graphics come from the 24-bit folder.
    EXPECT_STREQ(Resourcer::GfxPath("x.png"), "Data\\Gfx24\\x.png");
    Display8Bit = true;
    EXPECT_STREQ(Resourcer::GfxPath("x.png"), "Data\\Gfx8\\x.png");

    // At the default SoundDepth of 3 the name comes back unchanged. Each path is asked for twice
    // to show that a repeated call gives the same text.
    EXPECT_STREQ(Resourcer::SoundPath("misc\\carstart.wav"), "misc\\carstart.wav");
    EXPECT_STREQ(Resourcer::SoundPath("misc\\carstart.wav"), "misc\\carstart.wav");
    SoundDepth = 2;
    EXPECT_STREQ(Resourcer::SoundPath("misc\\carstart.wav"), "Data\\Sound16\\misc\\carstart.wav");
    EXPECT_STREQ(Resourcer::SoundPath("misc\\carstart.wav"), "Data\\Sound16\\misc\\carstart.wav");
    SoundDepth = 1;
    EXPECT_STREQ(Resourcer::SoundPath("a.wav"), "Data\\Sound8\\a.wav");
}

TEST_F(ResourcerTest, LongPathsComeBackWhole)
{
    // A 300-character name checks that the returned path is not cut short at any fixed length.
    const std::string name(300, 'n');
    EXPECT_EQ(std::string(Resourcer::GfxPath(name.c_str())), "Data\\Gfx24\\" + name);
    SoundDepth = 2;
    EXPECT_EQ(std::string(Resourcer::SoundPath(name.c_str())), "Data\\Sound16\\" + name);
}

TEST_F(ResourcerTest, BitmapIsLoadedOnceConvertedAndCountedCaseBlind)
{
    folder.WriteFile("a.bmp", TwoPixelBmp());
    Image* first = Resourcer::LoadBitmap("a.bmp", false);
    ASSERT_NE(first, nullptr);
    // Each load of a name already in the table returns the same Image and adds one to its count,
    // so three loads leave refCount 3. The upper-case name finds the same entry.
    EXPECT_EQ(Resourcer::LoadBitmap("a.bmp", false), first);
    EXPECT_EQ(Resourcer::LoadBitmap("A.BMP", false), first);
    EXPECT_EQ(Resourcer::Count(), 1);
    ResourceEntry* entry = Resourcer::FindByName("A.bmp");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->refCount, 3);
    EXPECT_EQ(entry->kind, 0);
    // The stored name keeps the case of the first load, not the case of later lookups.
    EXPECT_STREQ(entry->name.c_str(), "a.bmp");
    EXPECT_EQ(Resourcer::FindByData(first), entry);

    ASSERT_EQ(first->Format(), 24);
    ASSERT_EQ(first->Width(), 2);
    // 2 pixels × 3 bytes gives 6 bytes: palette index 1 becomes blue 10, green 20, red 30, and
    // index 0 becomes black.
    const std::vector<uint8_t> pixels(first->Pixels(), first->Pixels() + 6);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{10, 20, 30, 0, 0, 0}));

    // One progress line for the one load.
    ASSERT_EQ(captured.size(), 1u);
    // Level 0 marks a progress line.
    EXPECT_EQ(captured[0], std::make_pair(0, std::string("Loading Resource: a.bmp")));

    // Release compares exactly, and a count never goes below 0.
    EXPECT_FALSE(Resourcer::ReleaseByName("A.BMP"));
    // The count goes 3 → 2 → 1 → 0 across these three releases, mixing release by name and by
    // handle.
    EXPECT_TRUE(Resourcer::ReleaseByName("a.bmp"));
    EXPECT_TRUE(Resourcer::ReleaseByHandle(first));
    EXPECT_TRUE(Resourcer::ReleaseByName("a.bmp"));
    EXPECT_EQ(entry->refCount, 0);
    EXPECT_FALSE(Resourcer::ReleaseByName("a.bmp"));
    EXPECT_FALSE(Resourcer::ReleaseByHandle(first));
    EXPECT_EQ(entry->refCount, 0);
    EXPECT_FALSE(Resourcer::ReleaseByHandle(nullptr));
    EXPECT_FALSE(Resourcer::ReleaseByName("b.bmp"));

    // Reloading reuses the same entry and raises its count to 1. ResetRefCounts zeroes the count
    // but keeps the entry, so entry is still valid.
    EXPECT_EQ(Resourcer::LoadBitmap("a.bmp", false), first);
    Resourcer::ResetRefCounts();
    EXPECT_EQ(entry->refCount, 0);
}

TEST_F(ResourcerTest, BitmapsUnderTheDataFolderKeepTheirWindowsPath)
{
    // On disk the file uses forward-slash folders and different case. The load still succeeds, and
    // both the entry and the log line use the backslash path built from the requested name.
    folder.WriteFile("Data/Gfx24/Dash.bmp", TwoPixelBmp());
    Image* image = Resourcer::LoadBitmap("dash.BMP", true);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(Resourcer::FindByName("Data\\Gfx24\\dash.BMP"), nullptr);
    EXPECT_EQ(captured.back().second, "Loading Resource: Data\\Gfx24\\dash.BMP");
}

TEST_F(ResourcerTest, MissingOrBrokenBitmapIsFatalNamingThePath)
{
    // The file begins with the BM signature but holds no valid bitmap after it.
    folder.WriteFile("Data/Gfx24/broken.bmp", std::string("BM not a bitmap"));
    for (const char* name : {"missing.bmp", "broken.bmp"}) {
        SCOPED_TRACE(name);
        captured.clear();
        EXPECT_EQ(Resourcer::LoadBitmap(name, true), nullptr);
        // Each failure logs the progress line first, then a level 1 error that names the full data
        // path.
        ASSERT_EQ(captured.size(), 2u);
        EXPECT_EQ(captured[1].first, 1);
        EXPECT_NE(captured[1].second.find(std::string("Error loading bitmap resource. Data\\Gfx24\\") + name),
                  std::string::npos)
            << captured[1].second;
    }
    // Failed loads leave no entry behind.
    EXPECT_EQ(Resourcer::Count(), 0);
}

TEST_F(ResourcerTest, SoundsAreOnlyLookedUp)
{
    int handle = 0;
    // With the table empty, a sound lookup finds nothing.
    EXPECT_EQ(Resourcer::LoadSound("misc\\carstart.wav", true, true), nullptr);
    // AddSound registers the handle under its full path with a count of 0.
    ResourceEntry* entry = Resourcer::AddSound("Data\\Sound16\\misc\\carstart.wav", &handle);
    SoundDepth = 2;
    // The path matches at SoundDepth 2, but with the last argument false the lookup returns null
    // and leaves the count unchanged.
    EXPECT_EQ(Resourcer::LoadSound("misc\\carstart.wav", true, false), nullptr);
    EXPECT_EQ(entry->refCount, 0);
    // With true, the lookup matches case-blind and adds one to the count.
    EXPECT_EQ(Resourcer::LoadSound("MISC\\carstart.wav", true, true), &handle);
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_TRUE(Resourcer::ReleaseByHandle(&handle));

    captured.clear();
    // ListSounds logs a header and then one line per sound, each prefixed with a space.
    Resourcer::ListSounds();
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].second, "Loaded Sounds:");
    EXPECT_EQ(captured[1].second, " Data\\Sound16\\misc\\carstart.wav");
}

TEST_F(ResourcerTest, ResetEmptiesTheTableAndRestoresTheSettings)
{
    folder.WriteFile("a.bmp", TwoPixelBmp());
    ASSERT_NE(Resourcer::LoadBitmap("a.bmp", false), nullptr);
    Display8Bit = true;
    SoundDepth = 1;
    // DataDir is changed as well, to show that Reset restores it too.
    DataDir = "Elsewhere\\";
    Resourcer::Reset();
    EXPECT_EQ(Resourcer::Count(), 0);
    EXPECT_EQ(Resourcer::FindByName("a.bmp"), nullptr);
    EXPECT_FALSE(Display8Bit);
    EXPECT_EQ(SoundDepth, 3);
    EXPECT_STREQ(DataDir.c_str(), "Data\\");
}

}  // namespace
