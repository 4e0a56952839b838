/*
 * Checks that HexText writes an unsigned value as lowercase hexadecimal, with no padding or
 * prefix, into one buffer that each call overwrites.
 */
#include "foundation/HexText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HexTextTest, LowerCaseHexadecimal) {
    const struct {
        unsigned value;
        const char* expected;
    } cases[] = {{255, "ff"}, {0, "0"}, {0x1A2B, "1a2b"}, {0xFFFFFFFFu, "ffffffff"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(HexText(c.value), c.expected);
    }
}

TEST(HexTextTest, EachCallOverwritesTheLast) {
    const char* first = HexText(0xABC);
    const std::string kept = first;
    // Both calls return the same pointer, so text from an earlier call must be copied before the
    // next call.
    EXPECT_EQ(HexText(1), first);
    EXPECT_STREQ(first, "1");
    EXPECT_EQ(kept, "abc");
}

}  // namespace
