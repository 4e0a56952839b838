#include "engine/FastInvSqrt.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kTableSize = 8192;

// Entry i: the 12 leading mantissa bits, rounded, of 1 / sqrt(x) for the float x with bits
// 0x3F000000 | (i << 11), so x runs from 0.5 (i = 0) to just under 2.0; entries 4096 up cover [1.0, 2.0).
std::array<std::uint32_t, kTableSize> BuildTable()
{
    std::array<std::uint32_t, kTableSize> table{};
    for (int i = 0; i < kTableSize; ++i) {
        const float x = std::bit_cast<float>(0x3F000000u | (static_cast<std::uint32_t>(i) << 11));
        const float r = static_cast<float>(1.0 / std::sqrt(static_cast<double>(x)));
        table[i] = (std::bit_cast<std::uint32_t>(r) + 512u) & 0x7FF800u;
    }
    // 1 / sqrt(1.0) is 1.0, whose mantissa is 0 at the next exponent up; the lookup always takes the exponent of
    // [0.5, 1.0) for this index, so the entry holds the largest mantissa instead.
    table[4096] = 0x7FF800u;
    return table;
}

const std::array<std::uint32_t, kTableSize> kTable = BuildTable();

} // namespace

float FastInvSqrt(float x)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t exponent = (0x5F000000u - ((bits >> 1) & 0x3FC00000u)) & 0xFF800000u;
    const std::uint32_t index = (bits & 0xFFF800u) >> 11;
    return std::bit_cast<float>(exponent | kTable[index]);
}
