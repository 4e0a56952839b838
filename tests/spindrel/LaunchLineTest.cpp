/*
 * Checks how the launch lines for the two tools are built. CarNameOfPath takes the file name up to
 * its first dot. TorvaneLaunch and GameLaunch fill a LaunchLine (program, arguments, working
 * folder) from SpindrelSettings. ToHost turns such a line into a HostLaunch of absolute filesystem
 * paths.
 */
#include "spindrel/model/LaunchLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "spindrel/model/SpindrelSettings.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

namespace {

using Arguments = std::vector<std::string>;

TEST(CarNameOfPath, TakesTheFileNameUpToItsFirstDot)
{
    // Both '\\' and '/' end a folder, and a dot in a folder's name is ignored ("cars.d\\Van" gives
    // "Van"). A file name that starts with its dot, like ".spec", gives an empty car name.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"D:\\Data\\Cars\\Rusty\\Rusty.spec", "Rusty"},
        {"C:\\x\\my.car.spec", "my"},
        {"/home/me/cars/Cobra.spec", "Cobra"},
        {"D:\\Data/Cars\\Mixed/Rig.spec", "Rig"},
        {"Rusty.spec", "Rusty"},
        {"C:\\cars\\NoDot", "NoDot"},
        {"C:\\cars.d\\Van", "Van"},
        {"C:\\cars\\.spec", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CarNameOfPath(c.path), c.name);
    }
}

TEST(TorvaneLaunch, StartsTorvaneInExeDirWithTheCarName)
{
    SpindrelSettings settings;
    settings.ExeDir = "D:\\Game\\";
    // The program is ExeDir followed directly by "torvane" with no separator added, and ExeDir
    // itself is the working folder.
    EXPECT_EQ(TorvaneLaunch(settings, "D:\\Data\\Cars\\Rusty\\Rusty.spec"),
              (LaunchLine{"D:\\Game\\torvane", {"Rusty"}, "D:\\Game\\"}));
    settings.ExeDir = "/opt/quorrel/";
    EXPECT_EQ(TorvaneLaunch(settings, "/cars/my.car.spec"),
              (LaunchLine{"/opt/quorrel/torvane", {"my"}, "/opt/quorrel/"}));
}

TEST(GameLaunch, ArgumentsInTheGamesOrder)
{
    // The skill number is 1 for "Novice", 2 for "Expert", 3 for "God" and 0 for anything else.
    // "-NoSound" and then "-Software" go just before the closing "-MustBeHere".
    const struct {
        const char* skill;
        bool silence;
        bool software;
        Arguments expected;
    } cases[] = {
        {"Novice", true, false, {"-CarID", "12", "-Skill", "1", "-NoSound", "-MustBeHere"}},
        {"Reggie", false, false, {"-CarID", "12", "-Skill", "0", "-MustBeHere"}},
        {"Expert", false, true, {"-CarID", "12", "-Skill", "2", "-Software", "-MustBeHere"}},
        {"God", true, true, {"-CarID", "12", "-Skill", "3", "-NoSound", "-Software", "-MustBeHere"}},
        // The skill names are compared with case.
        {"novice", false, false, {"-CarID", "12", "-Skill", "0", "-MustBeHere"}},
        {"", false, false, {"-CarID", "12", "-Skill", "0", "-MustBeHere"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skill);
        SpindrelSettings settings;
        settings.ExeDir = "D:\\Game\\";
        settings.TestSkill = c.skill;
        settings.TestInSilence = c.silence;
        settings.TestInSoftware = c.software;
        const LaunchLine line = GameLaunch(settings, "12");
        EXPECT_EQ(line.program, "D:\\Game\\qrl");
        EXPECT_EQ(line.workingFolder, "D:\\Game\\");
        EXPECT_EQ(line.arguments, c.expected);
    }
}

TEST(GameLaunch, ACarIdWithBlanksStaysOneArgument)
{
    SpindrelSettings settings;
    // arguments[1] is the slot after "-CarID". The id is passed as one element, so its blanks
    // never split it into further options.
    EXPECT_EQ(GameLaunch(settings, "1 -Skill 3").arguments[1], "1 -Skill 3");
}

// The host form is always an absolute path, so that the start never looks the program up in PATH.
TEST(ToHost, ResolvesExeDirThroughTheHostPathLayer)
{
    // A real Game/torvane file gives the resolution an existing entry to match.
    TempFolder folder;
    folder.WriteFile("Game/torvane", "");
    const std::filesystem::path game = folder.Path() / "Game";

    // "GAME" and "game" with backslash separators both resolve to the existing "Game" folder, so
    // the case and separators of ExeDir need not match the disk.
    const HostLaunch exact = ToHost({(folder.Path() / "GAME").string() + "\\torvane", {"Rig"},
                                     (folder.Path() / "game").string() + "\\"});
    EXPECT_EQ(exact.program, game / "torvane");
    EXPECT_EQ(exact.workingFolder, game);
    EXPECT_EQ(exact.arguments, Arguments{"Rig"});

    // Relative names now resolve against the temporary folder.
    ScopedWorkingFolder inFolder(folder.Path());
    const HostLaunch relative = ToHost({"Game\\torvane", {}, "Game\\"});
    EXPECT_EQ(relative.program, game / "torvane");
    EXPECT_EQ(relative.workingFolder, game);

    // An empty working folder means the current folder, and the bare program name is made absolute
    // within it.
    const HostLaunch empty = ToHost({"torvane", {}, ""});
    EXPECT_TRUE(empty.program.is_absolute());
    EXPECT_EQ(empty.program, folder.Path() / "torvane");
    EXPECT_EQ(empty.workingFolder, folder.Path());
}

}  // namespace
