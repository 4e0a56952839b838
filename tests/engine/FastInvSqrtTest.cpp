#include "engine/FastInvSqrt.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

TEST(FastInvSqrtTest, ListedValuesBitForBit)
{
    struct Case {
        const char* name;
        std::uint32_t input;
        std::uint32_t expected;
    };
    // Exponent part (0x5F000000 - ((b >> 1) & 0x3FC00000)) & 0xFF800000, index (b & 0xFFF800) >> 11.
    const Case cases[] = {
        // Index 4096, the entry set to 0x7FF800 in place of 1.0's zero mantissa; exponent of 0.5.
        {"1.0", 0x3F800000u, 0x3F7FF800u},
        {"4.0", 0x40800000u, 0x3EFFF800u},
        {"0.25", 0x3E800000u, 0x3FFFF800u},
        // Index 0: 1/sqrt(0.5) = 1.41421 has bits 0x3FB504F3; (+ 0x200) & 0x7FF800 = 0x350000; exponent of 1.0.
        {"0.5", 0x3F000000u, 0x3FB50000u},
        // Index 0 again with the exponent of 0.5: 0.70703125.
        {"2.0", 0x40000000u, 0x3F350000u},
        // Index 4095: 1/sqrt(0.99987793) = 1.0000610 rounds its 12 mantissa bits up to 1.0's zero mantissa.
        {"just under 1.0", 0x3F7FFFFFu, 0x3F800000u},
        {"0.99987793", 0x3F7FF800u, 0x3F800000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(FastInvSqrt(std::bit_cast<float>(c.input))), c.expected);
    }
    EXPECT_EQ(FastInvSqrt(2.0f), 0.70703125f);
    EXPECT_EQ(FastInvSqrt(0.5f), 1.4140625f);
}

TEST(FastInvSqrtTest, StaysWithinTheTablePrecisionOverManyOctaves)
{
    // The index drops the input's 11 low mantissa bits and each entry keeps 12 mantissa bits after adding a
    // quarter step: well within 2^-11 of the true value, for odd and even exponents alike.
    for (float x = 1e-30f; x < 1e30f; x *= 1.37f) {
        const float expected = 1.0f / std::sqrt(x);
        EXPECT_NEAR(FastInvSqrt(x) / expected, 1.0f, 1.0f / 2048.0f) << x;
    }
}

} // namespace
