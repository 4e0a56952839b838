/*
 * Tests the names of temporary files made beside a target: HostTag escapes a host name,
 * TemporaryNamePattern builds a hidden name from the target, a mark, the host tag, the process id
 * and six placeholder characters, and TemporaryMakerOf reads host and process back. Reading back
 * has three outcomes: not a temporary of that target, a temporary whose maker cannot be told, and
 * one whose maker is known. The last test ties them together by filling a pattern and reading it
 * back for every target.
 */
#include "platform/TemporaryName.h"

#include "support/HostAndProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(TemporaryNameTest, HostTagsKeepLettersDigitsDotsAndDashesAndWriteEveryOtherByteInHex)
{
    // Letters, digits, dots and dashes stay; every other byte, '%' and bytes above 127 included,
    // becomes '%' and two upper-case hex digits, so 64 bytes of '_' grow to 64 * 3 = 192.
    const struct {
        std::string host;
        std::string tag;
    } cases[] = {
        {"vm", "vm"},
        {"build-7.example.org", "build-7.example.org"},
        {"a/b", "a%2Fb"},
        {"a_b", "a%5Fb"},
        {"x~1~2", "x%7E1%7E2"},
        {"50%", "50%25"},
        {"sp ace", "sp%20ace"},
        {"\xff\x01", "%FF%01"},
        // No real host gives an empty tag.
        {"", ""},
        {std::string(64, 'h'), std::string(64, 'h')},
        {std::string(64, '_'), [] {
             std::string tag;
             for (int i = 0; i < 64; ++i)
                 tag += "%5F";
             return tag;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(HostTag(c.host), c.tag);
    }
    // ThisHostTag must agree with escaping the current host name.
    EXPECT_EQ(ThisHostTag(), HostTagOf(HostName()));
}

// A name is read back only when written as this tool writes it: anything else with the mark is a name whose maker
// nobody can tell, and a name without the mark of the target's own name part is none of the target's.
TEST(TemporaryNameTest, TheMakerIsReadOnlyFromNamesWrittenAsThisToolWritesThem)
{
    // The mark is a dot, the whole target name and the tool's suffix; host tag, process id and six
    // characters follow, each after a '~'.
    const std::string mark = ".Cobra.car.quorrel-tmp~";
    const std::string longTarget = "MustangShelbyGT500Eleanor1967.car";  // 33 bytes
    // Its first 14 bytes, "~" and the FNV-1a digest of the whole name.
    const std::string longMark = ".MustangShelbyG~b9ce412c87702356.quorrel-tmp~";
    enum class Read { kNone, kUnknown, kKnown };
    // A maker is known only with a host tag in the escaped form (upper-case hex, no bare '_', no
    // stray '%', no escaped letter), a decimal process id from 1 to 2147483647 without sign or
    // leading zero, exactly six letters or digits and no extra '~' field; anything else after a
    // matching mark is unknown. The mark must match the target case for case, and a 33-byte target
    // matches only its shortened mark, while the 30-byte target appears whole.
    const struct {
        std::string name;
        std::string target;
        Read read;
        std::string host;
        pid_t process;
    } cases[] = {
        {mark + "vm~123~aZ09xy", "Cobra.car", Read::kKnown, "vm", 123},
        {mark + "a%2Fb~4194304~000000", "Cobra.car", Read::kKnown, "a%2Fb", 4194304},
        {mark + "~1~abcdef", "Cobra.car", Read::kKnown, "", 1},
        {mark + "vm~2147483647~abcdef", "Cobra.car", Read::kKnown, "vm", 2147483647},
        {longMark + "vm~7~abcdef", longTarget, Read::kKnown, "vm", 7},
        {".ThirtyBytesNameOfTheOutput.car.quorrel-tmp~vm~7~abcdef", "ThirtyBytesNameOfTheOutput.car", Read::kKnown,
         "vm", 7},
        {mark + "vm~0123~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~+123~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~-1~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~0~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~2147483648~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~12a~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "a_b~123~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "a%2fb~123~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "a%61~123~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "a%2~123~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "a%~123~aZ09xy", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~123~aZ09x", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~123~aZ09xyz", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~123~aZ_09x", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm~1~2~abcdef", "Cobra.car", Read::kUnknown, "", 0},
        {mark + "vm123abcdef", "Cobra.car", Read::kUnknown, "", 0},
        {mark, "Cobra.car", Read::kUnknown, "", 0},
        {".Cobra.car.backup", "Cobra.car", Read::kNone, "", 0},
        {".Cobra.car.aZ09xy", "Cobra.car", Read::kNone, "", 0},
        {".cobra.car.quorrel-tmp~vm~123~aZ09xy", "Cobra.car", Read::kNone, "", 0},
        {".Other.car.quorrel-tmp~vm~123~aZ09xy", "Cobra.car", Read::kNone, "", 0},
        {"." + longTarget + ".quorrel-tmp~vm~7~abcdef", longTarget, Read::kNone, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No value means none of the target's; otherwise known tells whether host and process were
        // read.
        const std::optional<TemporaryMaker> maker = TemporaryMakerOf(c.name, c.target);
        // Stopping here on a wrong outcome keeps the field checks below from reading a maker that
        // should not exist.
        ASSERT_EQ(maker.has_value(), c.read != Read::kNone);
        if (!maker)
            continue;
        EXPECT_EQ(maker->known, c.read == Read::kKnown);
        if (maker->known) {
            EXPECT_EQ(maker->hostTag, c.host);
            EXPECT_EQ(maker->process, c.process);
        }
    }
}

// Every target's temporary names leave room for the longest host tag (64 bytes, each written as three) and the
// longest process id (10 digits) within 255 bytes, and each target knows its own names and none of the others'.
TEST(TemporaryNameTest, TemporaryNamesFitAndAreTheirTargetsAlone)
{
    // The lengths of this run's tag and process id are subtracted below, so the size check
    // measures the rest of the name.
    const std::string tag = HostTagOf(HostName());
    const std::string process = std::to_string(::getpid());
    std::vector<std::string> targets = {"a", "Cobra.car", std::string(30, 'x'), std::string(31, 'x'),
                                        std::string(30, 'x') + "y", std::string(200, 'z') + ".car"};
    // Every target length from 1 to 255 is tried, so any length limit inside the pattern is
    // crossed.
    for (size_t length = 1; length <= 255; ++length)
        targets.push_back(std::string(length, 'C'));
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        std::string name = TemporaryNamePattern(target);
        // The pattern ends in six 'X's as mkstemp expects; the test fills them with letters and
        // digits as mkstemp would.
        ASSERT_EQ(name.substr(name.size() - 6), "XXXXXX");
        name.replace(name.size() - 6, 6, "aZ09xy");
        // 255 - 3 * 64 - 10 = 53 bytes are left for the rest, so even the longest host tag and
        // process id keep the name within 255 bytes.
        EXPECT_LE(name.size() - tag.size() - process.size(), 255u - 3 * 64 - 10);
        const std::optional<TemporaryMaker> maker = TemporaryMakerOf(name, target);
        ASSERT_TRUE(maker && maker->known);
        EXPECT_EQ(maker->hostTag, tag);
        EXPECT_EQ(maker->process, ::getpid());
        // Each name must be refused by every other target, including those that share a prefix,
        // such as 30 and 31 'x's or 30 'x's and a 'y'.
        for (const std::string& other : targets) {
            if (other != target) {
                EXPECT_FALSE(TemporaryMakerOf(name, other)) << other;
            }
        }
    }
}

}  // namespace
