#include "engine/RandomFloat.h"

#include <gtest/gtest.h>

#include "platform/RuntimeRandom.h"

namespace {

TEST(RandomFloatTest, DrawsTheRuntimeSequence)
{
    // From seed 1 the runtime generator gives 41, 18467, 6334, 26500; with max 32767 each value comes back
    // whole (the double quotient's error is far below half a float step).
    RuntimeSrand(1);
    const float expected[] = {41.0f, 18467.0f, 6334.0f, 26500.0f};
    for (float value : expected)
        EXPECT_EQ(RandomFloat(32767.0f), value);
}

TEST(RandomFloatTest, ReachesBothEndsOfTheRange)
{
    struct Case {
        const char* name;
        unsigned seed;  // chosen so that the next seed is the one named
        float max;
        float expected;
    };
    // 2708534849 x 214013 + 2531011 = 0 (mod 2^32): rand 0. 4028364353 steps to 0x7FFF0000: rand 32767, and
    // 32767 / 32767.0 is exactly 1, so the result is max itself.
    const Case cases[] = {
        {"zero", 2708534849u, 1.0f, 0.0f},
        {"one", 4028364353u, 1.0f, 1.0f},
        {"max 0.99", 4028364353u, 0.99f, 0.99f},
        {"max 99999", 4028364353u, 99999.0f, 99999.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeSrand(c.seed);
        EXPECT_EQ(RandomFloat(c.max), c.expected);
    }
}

TEST(RandomFloatTest, StaysWithinZeroAndMax)
{
    RuntimeSrand(1);
    for (int i = 0; i < 100000; ++i) {
        const float value = RandomFloat(1.0f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

} // namespace
