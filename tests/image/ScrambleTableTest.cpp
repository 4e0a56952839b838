/*
 * Checks ScrambleTable, a 1024-entry byte table built from a seed text, and its Apply, which
 * combines a buffer with the table. The table comes from the built-in text unless the
 * QUORREL_ARCHIVE_SEED setting exists when it is built, and Seed rebuilds it from a given key.
 * Apply starts at table index 0 on every call and wraps after 1024 bytes, and applying it twice
 * restores the input. The fixture clears the setting before each test so that default tables use
 * the built-in text.
 */
#include "image/archive/ScrambleTable.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

class ScrambleTableTest : public ::testing::Test {
protected:
    // A value left in the environment would otherwise replace the built-in text and change every
    // default table.
    void SetUp() override { unsetenv("QUORREL_ARCHIVE_SEED"); }
};

// The built-in seed text, worked outside the project (tests/data/archive/make_sample.py): the table starts 14 ad ae 9f 87 4f b9
// df (agreeing with an independent working) and ends 61 f0 67 ca 35 18 7d 36.
TEST_F(ScrambleTableTest, DefaultSeedGivesPinnedTable)
{
    const ScrambleTable table;
    const std::uint8_t head[] = {0x14, 0xAD, 0xAE, 0x9F, 0x87, 0x4F, 0xB9, 0xDF};
    const std::uint8_t tail[] = {0x61, 0xF0, 0x67, 0xCA, 0x35, 0x18, 0x7D, 0x36};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.At(i), head[i]);
        // 1016 + i covers the last eight of the 1024 entries.
        EXPECT_EQ(table.At(1016 + i), tail[i]);
    }
}

TEST_F(ScrambleTableTest, SeedSettingReplacesTheBuiltInText)
{
    setenv("QUORREL_ARCHIVE_SEED", "A", 1);
    const ScrambleTable fromSetting;
    // Cleared straight away, so the default table built below uses the built-in text again.
    unsetenv("QUORREL_ARCHIVE_SEED");
    ScrambleTable seeded;
    ASSERT_TRUE(seeded.Seed("A", 1));
    for (int i = 0; i < ScrambleTable::kSize; ++i)
        ASSERT_EQ(fromSetting.At(i), seeded.At(i)) << i;
    // Shows the seeded table really differs from the default one.
    EXPECT_NE(ScrambleTable().At(0), seeded.At(0));
}

// With one key byte both key terms of every step read that byte, as they do for "AA".
TEST_F(ScrambleTableTest, KeyOfLengthOneUsesTheSameByteForBothTerms)
{
    ScrambleTable one;
    ScrambleTable two;
    ASSERT_TRUE(one.Seed("A", 1));
    ASSERT_TRUE(two.Seed("AA", 2));
    for (int i = 0; i < ScrambleTable::kSize; ++i)
        ASSERT_EQ(one.At(i), two.At(i)) << i;
}

TEST_F(ScrambleTableTest, SeedRefusesMissingKey)
{
    ScrambleTable table;
    const std::uint8_t first = table.At(0);
    EXPECT_FALSE(table.Seed(nullptr, 5));
    EXPECT_FALSE(table.Seed("abc", 0));
    // A refused seed leaves the table as it was.
    EXPECT_EQ(table.At(0), first);
}

TEST_F(ScrambleTableTest, ApplyStartsAtIndexZeroAndWrapsAt1024)
{
    const ScrambleTable table;
    const std::vector<std::uint8_t> zeros(1500, 0);
    std::vector<std::uint8_t> out(1500, 0xEE);
    // Zeros in give the table itself out, repeating every 1024 bytes: byte 1499 equals At(475).
    ASSERT_TRUE(table.Apply(zeros.data(), out.data(), 1500));
    for (int n = 0; n < 1500; ++n)
        ASSERT_EQ(out[n], table.At(n % 1024)) << n;

    std::vector<std::uint8_t> first(10);
    std::vector<std::uint8_t> second(10);
    ASSERT_TRUE(table.Apply(zeros.data(), first.data(), 10));
    ASSERT_TRUE(table.Apply(zeros.data(), second.data(), 10));
    // Apply keeps no position between calls; each call starts again at index 0.
    EXPECT_EQ(first, second);
}

TEST_F(ScrambleTableTest, ApplyingTwiceInPlaceGivesTheInputBack)
{
    const ScrambleTable table;
    std::vector<std::uint8_t> bytes(2100);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const auto original = bytes;
    ASSERT_TRUE(table.Apply(bytes.data(), bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_NE(bytes, original);
    // The second pass goes through the const char* overload, so both input types are covered.
    ASSERT_TRUE(table.Apply(reinterpret_cast<const char*>(bytes.data()), bytes.data(),
                            static_cast<int>(bytes.size())));
    EXPECT_EQ(bytes, original);
}

TEST_F(ScrambleTableTest, ApplyRefusesMissingBuffersAndEmptyCounts)
{
    const ScrambleTable table;
    std::uint8_t byte = 1;
    EXPECT_FALSE(table.Apply(static_cast<const std::uint8_t*>(nullptr), &byte, 1));
    EXPECT_FALSE(table.Apply(&byte, nullptr, 1));
    EXPECT_FALSE(table.Apply(&byte, &byte, 0));
    EXPECT_FALSE(table.Apply(&byte, &byte, -4));
    // Refused calls leave the output untouched.
    EXPECT_EQ(byte, 1);
}

} // namespace
