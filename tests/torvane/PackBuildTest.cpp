/*
 * Checks that decal and job lists are built from the text files of a pack folder written into the
 * fixture's temporary data folder, and that failures end in the expected fatal message. Each test
 * writes small pictures and texts with the support writers, calls BuildDecalList or BuildJobList
 * with a pack name, and then inspects DecalList, JobList or the messages. Fatals comes from
 * PackFixture and drops the "(file:line) " prefix, so the expected texts are compared from the
 * reason onwards. Tests that loop over cases clear the messages and reset the lists before every
 * case, because all the cases share one folder.
 */
#include "torvane/DecalPack.h"
#include "torvane/JobPack.h"

#include "PackFixture.h"
#include "support/BmpWriter.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 2 x 1 palette bitmap: index 1 (blue 10, green 20, red 30), then index 0 (black).
std::vector<uint8_t> PaletteBmp()
{
    BmpDescription bmp;
    bmp.width = 2;
    bmp.height = 1;
    bmp.bitsPerPixel = 8;
    // Four bytes per palette entry, so index 1 holds 10, 20, 30 and its fourth byte is 0.
    bmp.palette = {{0, 0, 0, 0}, {10, 20, 30, 0}};
    // One row with pixel indices 1 then 0, so the blue entry comes first.
    bmp.rows = {{1, 0}};
    return WriteBmp(bmp);
}

// A 1 x 2 palette PNG.
std::vector<uint8_t> PalettePng()
{
    PngPicture png;
    png.width = 1;
    png.height = 2;
    // Colour type 3 is the PNG indexed-colour type; sample 1 selects the second palette entry for
    // the top pixel.
    png.colourType = 3;
    png.palette = {{1, 2, 3}, {200, 100, 50}};
    png.samples = {1, 0};
    return WritePng(png);
}

std::vector<uint8_t> PixelsOf(const Image& image)
{
    // Copies PixelBytes bytes from the start of the pixel buffer, so two images can be compared as
    // plain byte vectors.
    return std::vector<uint8_t>(image.Pixels(), image.Pixels() + image.PixelBytes());
}

using PackBuildTest = PackFixture;

TEST_F(PackBuildTest, DecalImagesAreLoadedFromThePackFolderInTwentyFourBits)
{
    temp_.WriteFile("Data/Decals/Stickers/star.bmp", PaletteBmp());
    temp_.WriteFile("Data/Decals/Stickers/Ring.png", PalettePng());
    // ID 1 spells the file STAR.BMP and ID 3 spells it star.bmp, but only the lowercase file
    // exists, so both spellings must resolve to it.
    temp_.WriteFile("Data/Decals/Stickers/Stickers.txt",
                    "ID: 1\nName: \"Star\"\nFile: STAR.BMP\n"
                    "ID: 2\nFile: Ring.png\nColor: key\n"
                    "ID: 3\nFile: star.bmp\n");
    ASSERT_TRUE(BuildDecalList("Stickers"));
    ASSERT_EQ(DecalList.Count(), 3u);
    // The palette bitmap and the palette PNG must both arrive converted to format 24.
    for (unsigned i = 0; i < DecalList.Count(); ++i)
        EXPECT_EQ(DecalList[i]->image->Format(), 24);
    // Each 8-bit index is expanded through the palette: index 1 becomes 10, 20, 30 and index 0
    // becomes 0, 0, 0, which gives six bytes for the two pixels.
    EXPECT_EQ(PixelsOf(*DecalList[0]->image), (std::vector<uint8_t>{10, 20, 30, 0, 0, 0}));
    EXPECT_EQ(DecalList[1]->image->Width(), 1);
    EXPECT_EQ(DecalList[1]->image->Height(), 2);
    // The loader's table ignores case: the same picture for both spellings.
    EXPECT_EQ(DecalList[2]->image, DecalList[0]->image);
    // Any fatal message would fail the test, even though the build reported success.
    EXPECT_EQ(Fatals(), std::vector<std::string>{});
}

TEST_F(PackBuildTest, DecalBuildFatalMessages)
{
    struct Case {
        const char* name;
        const char* text;  // null: no text at all
        std::string fatal;
    };
    // The expected paths write a backslash after Data and forward slashes after that, so changing
    // how decal paths are joined changes these strings.
    const Case cases[] = {
        {"no text", nullptr, "Couldn't open decaldata file: Data\\Decals/P/P.txt"},
        {"a decal without image", "ID: 1\nFile: star.bmp\nID: 2\nName: Moon\n", "No Image for Decal: Moon"},
        {"an image that cannot be loaded", "ID: 1\nFile: missing.bmp\n",
         "Error loading bitmap resource. Data\\Decals/P/missing.bmp"},
        {"a file outside the data folder", "ID: 1\nFile: ../../../star.bmp\n",
         "File outside the data folder: Data\\Decals/P/../../../star.bmp"},
    };
    temp_.WriteFile("Data/Decals/P/star.bmp", PaletteBmp());
    // A real star.bmp three levels up means the "../../../" case fails only because it lies
    // outside the data folder, not because the file is missing.
    temp_.WriteFile("star.bmp", PaletteBmp());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages().clear();
        ResetDecalList();
        // Removes the text left by the previous case, so the null case really finds no P.txt.
        std::filesystem::remove(temp_.Path() / "Data/Decals/P/P.txt");
        if (c.text != nullptr)
            temp_.WriteFile("Data/Decals/P/P.txt", c.text);
        // Every case must both return false and log a fatal; only the first fatal is compared.
        EXPECT_FALSE(BuildDecalList("P"));
        ASSERT_FALSE(Fatals().empty());
        EXPECT_EQ(Fatals().front(), c.fatal);
    }
}

TEST_F(PackBuildTest, JobTextsAreReadInSortedOrderAndFolderEntriesPassedOver)
{
    temp_.WriteFile("Data/Jobs/P/b.job", "JobID: 3\n");
    temp_.WriteFile("Data/Jobs/P/a_x.job", "JobID: 2\n");
    temp_.WriteFile("Data/Jobs/P/A.job", "JobID: 1\n");
    temp_.WriteFile("Data/Jobs/P/notes.txt", "JobID: 9\n");
    // A folder whose name ends in .job must be skipped, not read as a job text.
    temp_.MakeFolder("Data/Jobs/P/folder.job");
    ASSERT_TRUE(BuildJobList("P"));
    std::vector<int> ids;
    for (unsigned i = 0; i < JobList.Count(); ++i)
        ids.push_back(JobList[i]->id);
    // notes.txt does not end in .job, so ID 9 must not appear; the rest follow the sorted file
    // names A.job, a_x.job, b.job.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

TEST_F(PackBuildTest, PackWithoutJobTextsStopsAfterTheSearch)
{
    temp_.WriteFile("Data/Jobs/P/readme.txt", "JobID: 1\n");
    ASSERT_TRUE(BuildJobList("P"));
    // A pack folder that does not exist also counts as success and leaves the list empty.
    ASSERT_TRUE(BuildJobList("Missing"));
    EXPECT_EQ(JobList.Count(), 0u);
    // The car models are not even looked at.
    EXPECT_FALSE(HasLine("Initing all AutoData.."));
}

TEST_F(PackBuildTest, JobBuildFatalMessagesNameTheFile)
{
    struct Case {
        const char* name;
        const char* text;
        std::string fatal;
    };
    // Every text is written to cut.job, but only the first case's fatal names that file; the
    // others name the picture or the car instead. Job paths use backslashes throughout.
    const Case cases[] = {
        {"a block cut by the end of the text", "JobID: 1\nPhase {\n  Text: \"cut\"\n",
         "Job file ends inside a Phase block: Data\\Jobs\\P\\cut.job"},
        {"a picture that cannot be loaded", "JobID: 1\nPhase { Image: gone.bmp }\n",
         "Error loading bitmap resource. Data\\Jobs\\P\\gone.bmp"},
        {"a derived fee for a car that is not there", "JobID: 1\nCarID: 4\nFee: AUTO\n",
         "Couldn't find Auto with ModelNumber == 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages().clear();
        ResetJobLists();
        // With the registry emptied, no car has model number 4, so Fee: AUTO cannot be derived
        // from one.
        ResetAutoRegistry();
        temp_.WriteFile("Data/Jobs/P/cut.job", c.text);
        EXPECT_FALSE(BuildJobList("P"));
        ASSERT_FALSE(Fatals().empty());
        EXPECT_EQ(Fatals().front(), c.fatal);
    }
}

}  // namespace
