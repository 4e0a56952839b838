#include "platform/FileSearch.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class FileSearchTest : public ::testing::Test {
protected:
    FileSearchTest()
    {
        for (const char* name : {"Zeta.car", "alpha.car", "_x.car", "Beta.CAR", "b_c.car", "Ab.car", "note.txt", "x.carx"})
            folder.WriteFile(std::string("Data/Cars/") + name, name);
        folder.MakeFolder("Data/Cars/dir.car");
    }

    std::string Text(const std::string& windowsRelative) const { return folder.Path().string() + "\\" + windowsRelative; }

    TempFolder folder;
};

TEST_F(FileSearchTest, ListsMatchingRegularFilesInFoldedOrder)
{
    // Upper-case forms: AB.CAR < ALPHA.CAR < BETA.CAR < B_C.CAR ('E' 0x45 < '_' 0x5F) < ZETA.CAR < _X.CAR
    // ('Z' 0x5A < '_'). The folder dir.car and x.carx do not match.
    const std::vector<std::string> expected = {"Ab.car", "alpha.car", "Beta.CAR", "b_c.car", "Zeta.car", "_x.car"};
    EXPECT_EQ(FindFiles(Text("Data\\Cars\\*.car")), expected);
}

TEST_F(FileSearchTest, MatchesWildcardsWithoutRegardToCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"case-variant folder and pattern", "data/CARS\\*.CAR",
         {"Ab.car", "alpha.car", "Beta.CAR", "b_c.car", "Zeta.car", "_x.car"}},
        {"question mark is one character", "Data\\Cars\\?eta.car", {"Beta.CAR", "Zeta.car"}},
        {"stars on both sides", "Data\\Cars\\*_*", {"b_c.car", "_x.car"}},
        {"star backtracks over repeated text", "Data\\Cars\\*.car?", {"x.carx"}},
        {"exact name", "Data\\Cars\\NOTE.TXT", {"note.txt"}},
        {"no match", "Data\\Cars\\*.job", {}},
        {"missing folder", "Data\\Jobs\\Pack\\*.job", {}},
        {"empty pattern", "Data\\Cars\\", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindFiles(Text(c.pattern)), c.expected);
    }
}

// Folders, and links to folders, are passed over; every other entry is listed for the caller to open, and to name
// when it cannot be read: a FIFO, a link that leads nowhere or in a loop.
TEST_F(FileSearchTest, ListsEveryEntryButFolders)
{
    const std::filesystem::path cars = folder.Path() / "Data/Cars";
    ASSERT_EQ(::mkfifo((cars / "pipe.car").c_str(), 0600), 0);
    std::filesystem::create_symlink("gone.car", cars / "nowhere.car");
    std::filesystem::create_symlink("loop.car", cars / "loop.car");
    std::filesystem::create_symlink("dir.car", cars / "linked.car");
    const std::vector<std::string> expected = {"Ab.car",      "alpha.car", "Beta.CAR", "b_c.car",
                                               "loop.car",    "nowhere.car", "pipe.car", "Zeta.car", "_x.car"};
    EXPECT_EQ(FindFiles(Text("Data\\Cars\\*.car")), expected);
}

}  // namespace
