#include "image/Compression.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

std::vector<std::uint8_t> Sample()
{
    std::vector<std::uint8_t> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 17);
    return bytes;
}

TEST(CompressionTest, UncompressReturnsTheDecodedLengthOrZero)
{
    const auto plain = Sample();
    uLongf packedSize = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, plain.data(), static_cast<uLong>(plain.size())), Z_OK);

    std::vector<std::uint8_t> out(plain.size());
    const auto packedLength = static_cast<std::uint32_t>(packedSize);
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength, 5000), 5000u);
    EXPECT_EQ(out, plain);

    std::vector<std::uint8_t> roomy(6000);
    EXPECT_EQ(UncompressBuffer(packed.data(), roomy.data(), packedLength, 6000), 5000u);
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength, 4999), 0u);
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength - 1, 5000), 0u);
    packed[2] ^= 0xFF;
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength, 5000), 0u);
}

TEST(CompressionTest, CompressRoundTripsAndFailsWhenItDoesNotFit)
{
    const auto plain = Sample();
    std::vector<std::uint8_t> packed(plain.size());
    const std::uint32_t length = CompressBuffer(plain.data(), packed.data(), 5000, 9);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, 5000u);
    std::vector<std::uint8_t> back(plain.size());
    EXPECT_EQ(UncompressBuffer(packed.data(), back.data(), length, 5000), 5000u);
    EXPECT_EQ(back, plain);

    // Bytes without repetition cannot shrink, so they do not fit in their own length.
    std::vector<std::uint8_t> noise(64);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 151 + 7);
    std::vector<std::uint8_t> small(noise.size());
    EXPECT_EQ(CompressBuffer(noise.data(), small.data(), 64, 6), 0u);
}

} // namespace
