/*
 * Tests the zlib-backed helpers UncompressBuffer, CompressBuffer and InflateExactly against
 * streams made with zlib's own compress. The checks pin down how each reports its result: the
 * decoded or packed length on success, and zero or an empty optional when sizes disagree, the
 * stream is cut or damaged, or the output does not fit.
 */
#include "image/Compression.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Values 0 to 16 repeat, so the 5000 bytes compress well; 5000 is the exact size the length checks
// below rely on.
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
    // compressBound gives the worst-case room, and compress then lowers packedSize to the stream's
    // real length.
    uLongf packedSize = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, plain.data(), static_cast<uLong>(plain.size())), Z_OK);

    std::vector<std::uint8_t> out(plain.size());
    const auto packedLength = static_cast<std::uint32_t>(packedSize);
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength, 5000), 5000u);
    EXPECT_EQ(out, plain);

    std::vector<std::uint8_t> roomy(6000);
    // Spare output room is accepted, and the result is still the true decoded length, 5000, not
    // the capacity 6000.
    EXPECT_EQ(UncompressBuffer(packed.data(), roomy.data(), packedLength, 6000), 5000u);
    // One byte too little room gives 0, not a partial length.
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength, 4999), 0u);
    // Dropping the final byte cuts the stream's trailing Adler-32 checksum, so the stream is
    // incomplete.
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength - 1, 5000), 0u);
    // Byte 2 lies just past the two-byte zlib header, so this damages the deflate data itself.
    packed[2] ^= 0xFF;
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), packedLength, 5000), 0u);
}

TEST(CompressionTest, CompressRoundTripsAndFailsWhenItDoesNotFit)
{
    const auto plain = Sample();
    std::vector<std::uint8_t> packed(plain.size());
    // The output room equals the input length, and 9 is the compression level.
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

// Trims the vector to the real stream length, so callers can pass size() as the packed length.
std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> packed(size);
    EXPECT_EQ(compress(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
    packed.resize(size);
    return packed;
}

// The decoded size is a promise to check: the stream must deliver exactly that many bytes. 5 MB of a short
// pattern pack into a few kilobytes, so the output grows several times on the way.
TEST(CompressionTest, InflateExactlyHoldsTheStreamToItsSize)
{
    // 5 << 20 is 5,242,880 bytes of a period-251 pattern.
    std::vector<std::uint8_t> large(5 << 20);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i % 251);
    const auto small = Sample();
    const auto packedLarge = Packed(large);
    const auto packedSmall = Packed(small);
    auto cut = packedSmall;
    // Five bytes are more than the 4-byte checksum, so the cut reaches into the compressed data.
    cut.resize(cut.size() - 5);
    auto damaged = packedSmall;
    damaged[2] ^= 0xFF;
    auto trailed = packedSmall;
    trailed.push_back(0x55);

    const struct {
        const char* name;
        // A reference avoids copying the 5 MB stream into each case.
        const std::vector<std::uint8_t>& packed;
        std::uint32_t decodedSize;
        const std::vector<std::uint8_t>* expected;
    } cases[] = {
        {"exact", packedSmall, 5000, &small},
        {"exact, grown on the way", packedLarge, 5 << 20, &large},
        {"stream ends short of the size", packedSmall, 5001, nullptr},
        {"stream ends short of a large size", packedSmall, 0x7FFFFFFF, nullptr},
        {"stream runs past the size", packedSmall, 4999, nullptr},
        {"stream runs one byte past a grown size", packedLarge, (5 << 20) - 1, nullptr},
        {"stream cut before its end", cut, 5000, nullptr},
        {"damaged stream", damaged, 5000, nullptr},
        {"bytes after the stream's end", trailed, 5000, &small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded =
            InflateExactly(c.packed.data(), static_cast<std::uint32_t>(c.packed.size()), c.decodedSize);
        ASSERT_EQ(decoded.has_value(), c.expected != nullptr);
        if (decoded) {
            // Comparing with == inside EXPECT_TRUE keeps a failure from printing the vectors,
            // which for the large case hold millions of bytes.
            EXPECT_TRUE(*decoded == *c.expected);
        }
    }
}

} // namespace
