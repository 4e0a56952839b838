#include "foundation/SipHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The published SipHash-2-4 vectors: key 00 01 ... 0f, message 00 01 ... of each length. The lengths cover an
// empty text, part of a word, one word exactly and more than one.
TEST(SipHashTest, PublishedVectors)
{
    constexpr std::uint64_t kKey0 = 0x0706050403020100ull;
    constexpr std::uint64_t kKey1 = 0x0f0e0d0c0b0a0908ull;
    struct Case {
        std::size_t length;
        std::uint64_t hash;
    };
    for (const Case c : {Case{0, 0x726fdb47dd0e0e31ull}, Case{1, 0x74f839c593dc67fdull},
                         Case{7, 0xab0200f58b01d137ull}, Case{8, 0x93f5f5799a932462ull},
                         Case{15, 0xa129ca6149be45e5ull}, Case{16, 0x3f2acc7f57c29bdbull},
                         Case{63, 0x958a324ceb064572ull}}) {
        std::string message;
        for (std::size_t i = 0; i < c.length; ++i) message.push_back(static_cast<char>(i));
        EXPECT_EQ(SipHash24(message, kKey0, kKey1), c.hash) << c.length;
    }
}

// One key for the whole process: a name hashes the same each time.
TEST(SipHashTest, TheProcessKeyStays)
{
    EXPECT_EQ(SipHashOfProcess("Data\\Cars\\Cobra\\body.bmp"), SipHashOfProcess("Data\\Cars\\Cobra\\body.bmp"));
    EXPECT_NE(SipHashOfProcess("body.bmp"), SipHashOfProcess("Body.bmp"));
}

// A source that cannot be opened gives a key all the same, so that a host without one still runs.
TEST(SipHashTest, AKeyWithoutARandomSource)
{
    EXPECT_NO_THROW(DrawSipHashKey("no such source"));
}

}  // namespace
