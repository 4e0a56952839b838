/*
 * Resolves Windows-form path text, with either separator and any case, to host paths below a
 * temporary folder. ResolveHostPath and HostPathExists find only existing entries.
 * HostPathForWriting picks the path to create or overwrite.
 */
#include "platform/HostPath.h"

#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class HostPathTest : public ::testing::Test {
protected:
    // Twin holds a.txt and A.TXT, so a name that matches neither exactly is ambiguous.
    HostPathTest()
    {
        folder.WriteFile("Data/Cars/Cobra/Cobra.spec", "spec");
        folder.WriteFile("Data/Cars/Cobra/body.bmp", "bmp");
        folder.WriteFile("Data/Decals/P/P.txt", "txt");
        folder.WriteFile("Data/Twin/a.txt", "lower");
        folder.WriteFile("Data/Twin/A.TXT", "upper");
    }

    // The Windows-form text of a path below the folder, the folder itself given in host form.
    std::string Text(const std::string& windowsRelative) const { return folder.Path().string() + "\\" + windowsRelative; }

    TempFolder folder;
};

TEST_F(HostPathTest, ResolvesExistingPaths)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<const char*> expected;  // host path below the folder; nullopt: no match
    };
    // A case variant resolves only when it is the single match, and an exact name always wins. A
    // file used as a folder, or any missing component, gives no path.
    const Case cases[] = {
        {"backslashes", "Data\\Cars\\Cobra\\Cobra.spec", "Data/Cars/Cobra/Cobra.spec"},
        {"mixed separators", "Data\\Decals/P/P.txt", "Data/Decals/P/P.txt"},
        {"case variants in every component", "dATA\\CARS\\cobra\\BODY.BMP", "Data/Cars/Cobra/body.bmp"},
        {"doubled and trailing separators", "Data\\\\Cars//Cobra\\", "Data/Cars/Cobra"},
        {"a folder", "data\\decals", "Data/Decals"},
        {"missing middle folder", "Data\\Trucks\\Cobra\\Cobra.spec", std::nullopt},
        {"missing last component", "Data\\Cars\\Cobra\\Cobra.car", std::nullopt},
        {"file used as a folder", "Data\\Cars\\Cobra\\body.bmp\\x", std::nullopt},
        {"exact name wins over a case variant", "Data\\Twin\\a.txt", "Data/Twin/a.txt"},
        {"two case variants and no exact name", "Data\\Twin\\A.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fs::path> resolved = ResolveHostPath(Text(c.text));
        ASSERT_EQ(resolved.has_value(), c.expected.has_value());
        // HostPathExists agrees with whether ResolveHostPath finds a path.
        EXPECT_EQ(HostPathExists(Text(c.text)), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*resolved, folder.Path() / *c.expected);
        }
    }
}

TEST_F(HostPathTest, EmptyTextIsNoPath)
{
    EXPECT_FALSE(ResolveHostPath("").has_value());
    EXPECT_FALSE(HostPathExists(""));
    // Empty text gives an empty path for writing.
    EXPECT_TRUE(HostPathForWriting("").empty());
}

TEST_F(HostPathTest, ChoosesThePathToWrite)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // host path below the folder
    };
    // Existing components, in any case, take the case found on disk. The first missing component
    // and everything after it are kept as written. For example, "data\Trucks\Rig\Rig.car" becomes
    // "Data/Trucks/Rig/Rig.car".
    const Case cases[] = {
        {"new file in a case-variant folder", "data\\CARS\\cobra\\Cobra.car", "Data/Cars/Cobra/Cobra.car"},
        {"writing over a case variant writes that file", "Data\\Cars\\Cobra\\BODY.BMP", "Data/Cars/Cobra/body.bmp"},
        {"exact existing name", "Data\\Decals/P/P.txt", "Data/Decals/P/P.txt"},
        {"missing middle folder kept as written", "data\\Trucks\\Rig\\Rig.car", "Data/Trucks/Rig/Rig.car"},
        {"ambiguous name taken as written", "Data\\Twin\\A.txt", "Data/Twin/A.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostPathForWriting(Text(c.text)), folder.Path() / c.expected);
    }
}

TEST_F(HostPathTest, RelativeTextsStartAtTheWorkingFolder)
{
    // Changes the working folder for this scope, so the results come back as relative paths.
    const ScopedWorkingFolder inFolder(folder.Path());
    const std::optional<fs::path> resolved = ResolveHostPath("DATA\\cars\\Cobra\\cobra.SPEC");
    const fs::path forWriting = HostPathForWriting("data/Cars\\New.car");

    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(*resolved, fs::path("Data/Cars/Cobra/Cobra.spec"));
    EXPECT_EQ(forWriting, fs::path("Data/Cars/New.car"));
}

}  // namespace
