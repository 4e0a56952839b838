/*
 * Tests CommandTailOf, which joins the arguments after the program name with single blanks and
 * skips leading characters with codes 1 to 32; trailing and inner blanks are kept.
 */
#include "torvane/CommandTail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandTailTest, JoinsArgumentsAndSkipsLeadingControlsAndBlanks)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments;  // after the program name
        std::string expected;
    };
    const Case cases[] = {
        {"no argument", {}, ""},
        {"one name", {"Cobra"}, "Cobra"},
        {"arguments joined by single blanks", {"my", "car"}, "my car"},
        {"codes 1 to 32 skipped at the start", {" \t\x01\x1F Cobra"}, "Cobra"},
        {"empty first argument leaves only a blank to skip", {"", "Cobra"}, "Cobra"},
        {"trailing blanks kept", {"Cobra  "}, "Cobra  "},
        {"blanks inside kept", {"a  b"}, "a  b"},
        {"code 33 is not skipped", {"!x"}, "!x"},
        {"codes above 127 are not skipped", {"\xE9t\xE9"}, "\xE9t\xE9"},
        {"nothing but blanks", {"  ", " "}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // argv[0] stands for the program name and is left out of the tail; an empty first argument
        // still adds a joining blank, which is then skipped like any leading code 32.
        std::vector<const char*> argv = {"torvane"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(CommandTailOf(static_cast<int>(argv.size()), argv.data()), c.expected);
    }
}

}  // namespace
