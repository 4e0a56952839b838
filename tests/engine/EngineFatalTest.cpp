#include "engine/EngineFatal.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

// Torvane points the standard output stream at its log before any engine code runs; the message must reach that
// log whole, flushed, before the process ends.
std::string LogAfterFatal(const std::string& path, const char* name)
{
    EXPECT_EXIT(
        {
            std::ofstream log(path, std::ios::trunc);
            std::cout.rdbuf(log.rdbuf());
            EngineFatal("KOVA: File \"%s\" not found.", name);
        },
        testing::ExitedWithCode(1), "");
    std::ifstream log(path);
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
}

TEST(EngineFatalTest, WritesTheLineToStandardOutputAndExitsWithOne)
{
    const std::string path = testing::TempDir() + "engine_fatal_log.txt";
    EXPECT_EQ(LogAfterFatal(path, "paint.bmp"), "KOVA: File \"paint.bmp\" not found.\n");
}

TEST(EngineFatalTest, CutsLongMessagesTo255Characters)
{
    const std::string path = testing::TempDir() + "engine_fatal_long_log.txt";
    const std::string name(400, 'x');
    // "KOVA: File \"" is 12 characters, so 243 of the name fit.
    EXPECT_EQ(LogAfterFatal(path, name.c_str()), "KOVA: File \"" + std::string(243, 'x') + "\n");
}

} // namespace
