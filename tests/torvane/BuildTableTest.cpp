/*
 * Checks that ChooseBuild, given an argument and the TorvaneBuilds table, picks a build by the
 * text after the argument's first dot. With no dot, or nothing after it, it picks the car build. A
 * known pack extension, matched without regard to case, picks that pack. Any other text picks no
 * build. Each hit also checks the build name taken from the argument.
 */
#include "torvane/BuildTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(BuildTableTest, ArgumentSelectsTheBuildByTheTextAfterItsFirstDot)
{
    struct Case {
        const char* name;
        const char* argument;
        std::optional<std::string> fileExtension;  // of the selected build; nullopt: no build
        std::string buildName;
    };
    const Case cases[] = {
        {"no dot builds the car", "Cobra", ".car", "Cobra"},
        {"decal pack", "Decals1.dpk", ".dpk", "Decals1"},
        {"extension compared without regard to case", "Decals1.DPK", ".dpk", "Decals1"},
        {"jobs pack", "Jobs.jpk", ".jpk", "Jobs"},
        {"mixed-case jobs extension", "Jobs.JpK", ".jpk", "Jobs"},
        {"trailing dot is part of the car name", "Cobra.", ".car", "Cobra."},
        {"the first dot decides: pack.dpk", "my.pack.dpk", std::nullopt, ""},
        {"unknown extension", "x.dp", std::nullopt, ""},
        {"the car's own extension is unknown", "Cobra.car", std::nullopt, ""},
        {"pack of the empty name", ".dpk", ".dpk", ""},
        {"trailing blanks stay in the car name", "Cobra  ", ".car", "Cobra  "},
        {"a trailing blank after the extension makes it unknown", "Decals1.dpk ", std::nullopt, ""},
        {"empty argument", "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first dot counts: for "my.pack.dpk" the text after it is "pack.dpk", which no
        // build has, so the result is empty.
        const std::optional<BuildChoice> choice = ChooseBuild(QenStr(c.argument), TorvaneBuilds());
        // Asserted rather than expected, so the dereference of c.fileExtension below only runs
        // when the case names a build.
        ASSERT_EQ(choice.has_value(), c.fileExtension.has_value());
        if (choice) {
            EXPECT_EQ(choice->build->fileExtension, *c.fileExtension);
            EXPECT_STREQ(choice->name.c_str(), c.buildName.c_str());
        }
    }
}

}  // namespace
