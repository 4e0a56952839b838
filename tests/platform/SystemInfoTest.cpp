/*
 * Tests the platform's system helpers: splitting a command line into arguments headed by the
 * executable's path, measuring one token, reading that path, the fields a default SystemInfo takes
 * on this machine, the memory figures and the console title writer. SplitCommandLine returns
 * strings the caller owns and reports their count through a pointer that may be null.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

TEST(SystemInfo, SplitsCommandLinesAtBlanks)
{
    // Every expected result starts with this path, so the cases below list only what follows it.
    const std::string module = ModuleFileName();
    ASSERT_FALSE(module.empty());
    struct Case {
        const char* name;
        const char* line;
        Arguments arguments; // after the module name
    };
    // Only a space separates: spaces after a token are swallowed by it, leading spaces make one
    // empty argument, and tabs and quotes are ordinary characters.
    const Case cases[] = {
        {"two tokens", "a b", {"a", "b"}},
        {"empty line", "", {}},
        {"null line", nullptr, {}},
        {"blanks belong to the token before", "a  b", {"a", "b"}},
        {"leading blanks give an empty argument", "  a", {"", "a"}},
        {"trailing blanks", "ab   ", {"ab"}},
        {"only blanks", "   ", {""}},
        {"a tab is no blank", "a\tb c", {"a\tb", "c"}},
        {"quotes are kept", "\"a b\" c", {"\"a", "b\"", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No split gives a count of -1, so a passing check shows the count was written.
        int argc = -1;
        const Arguments result = SplitCommandLine(&argc, c.line);
        Arguments expected{module};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(result, expected);
        EXPECT_EQ(argc, static_cast<int>(expected.size()));
    }
}

// Each result owns its strings: a later split leaves an earlier one as it was.
TEST(SystemInfo, SecondSplitKeepsTheFirstResult)
{
    int argc = 0;
    const Arguments first = SplitCommandLine(&argc, "one two");
    const Arguments second = SplitCommandLine(&argc, "three");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1], "one");
    EXPECT_EQ(first[2], "two");
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(argc, 2);
    // A null count pointer is accepted, and the result still holds the path plus the one argument.
    EXPECT_EQ(SplitCommandLine(nullptr, "x").size(), 2u);
}

TEST(SystemInfo, CommandTokenLength)
{
    struct Case {
        const char* text;
        int length;
    };
    // The length covers the token and the spaces after it: "ab  cd" gives 2 + 2 = 4, "  x" gives 2
    // for the empty token of leading spaces, and a tab is part of the token.
    const Case cases[] = {{"", 0}, {"abc", 3}, {"ab  cd", 4}, {"  x", 2}, {"a\tb c", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommandTokenLength(c.text), c.length);
    }
}

TEST(SystemInfo, ModuleNameIsTheWholeExecutablePath)
{
    const std::string module = ModuleFileName();
    EXPECT_TRUE(std::filesystem::path(module).is_absolute()) << module;
    // equivalent compares the files themselves, so the path matches even if it differs in spelling
    // from the link's target.
    EXPECT_TRUE(std::filesystem::equivalent(module, "/proc/self/exe"));
    EXPECT_NE(module.find("test_platform_SystemInfo"), std::string::npos) << module;
}

TEST(SystemInfo, DescribesThisMachine)
{
    // A default SystemInfo leaves the OS kind, name, DirectX level, count, block and spare empty,
    // while cpuKind and osVersion come from this machine.
    const SystemInfo info;
    EXPECT_EQ(info.osKind, SystemInfo::kOsUnknown);
    EXPECT_EQ(info.osName, nullptr);
    EXPECT_EQ(info.directXLevel, 0);
    // Even for an NT kind the probe reports level 0 on this platform.
    EXPECT_EQ(ProbeDirectXVersion(SystemInfo::kOsWindowsNt, 0x400), 0);
    EXPECT_EQ(info.count, 0);
    EXPECT_EQ(info.block, nullptr);
    EXPECT_EQ(info.spare, 0);
#if defined(__x86_64__)
    // Every x86-64 processor has MMX.
    EXPECT_EQ(HasMmx(), 1);
    EXPECT_EQ(info.cpuKind, SystemInfo::kCpuPentiumMmx);
#else
    EXPECT_EQ(info.cpuKind, HasMmx() ? SystemInfo::kCpuPentiumMmx : SystemInfo::kCpuOther);
#endif
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    // stoi reads only the leading digits, so a release such as "6.1.0" gives 6 and osVersion's
    // high byte must be 6.
    const int major = std::stoi(name.release);
    EXPECT_EQ(info.osVersion >> 8, major & 255);
}

TEST(SystemInfo, MemoryFigures)
{
    const uint64_t total = GetTotalPhysicalMemory();
    // 1 << 24 bytes is 16 MiB.
    EXPECT_GT(total, uint64_t{1} << 24);
    EXPECT_GT(GetAvailablePhysicalMemory(), 0u);
    EXPECT_LE(GetAvailablePhysicalMemory(), total);
    EXPECT_GT(GetTotalVirtualMemory(), GetAvailableVirtualMemory());
    EXPECT_GT(GetAvailableVirtualMemory(), 0u);
}

// The title goes to a terminal only; redirected output stays clean.
TEST(SystemInfo, ConsoleTitleOnlyOnATerminal)
{
    // A null title gives 0 whether or not output is a terminal, so it is checked before the skip.
    EXPECT_EQ(SetConsoleTitleText(nullptr), 0);
    if (isatty(STDOUT_FILENO) != 0) GTEST_SKIP() << "standard output is a terminal";
    std::ostringstream captured;
    // Standard output goes to a string buffer and is restored before any expectation, so whatever
    // both calls write lands in captured.
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    const int result = SetConsoleTitleText("title");
    SetConsoleTitleToVersion();
    std::cout.rdbuf(previous);
    // Off a terminal the call reports 1, success, yet writes nothing.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(captured.str(), "");
}

} // namespace
