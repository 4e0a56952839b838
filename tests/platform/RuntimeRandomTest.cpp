/*
 * Checks that RuntimeRand follows a linear congruential sequence that starts as if seeded with 1,
 * and that RuntimeSrand restarts it from any 32-bit seed. The tests share the generator's state,
 * so the first test relies on running before any other call in the process.
 */
#include "platform/RuntimeRandom.h"

#include <gtest/gtest.h>

namespace {

// The original runtime's sequence from seed 1: 1 * 214013 + 2531011 = 2745024, 2745024 >> 16 = 41; the next
// seeds wrap modulo 2^32.
constexpr int kFirstValues[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};

TEST(RuntimeRandomTest, FreshProcessStartsFromSeedOne)
{
    for (int expected : kFirstValues)
        EXPECT_EQ(RuntimeRand(), expected);
}

TEST(RuntimeRandomTest, ReseedRestartsTheSequence)
{
    RuntimeSrand(1);
    // The two draws move the state on, so the second reseed must really reset it for the sequence
    // to match again.
    RuntimeRand();
    RuntimeRand();
    RuntimeSrand(1);
    for (int expected : kFirstValues)
        EXPECT_EQ(RuntimeRand(), expected);
}

TEST(RuntimeRandomTest, OtherSeeds)
{
    // Seed 0: 2531011 >> 16 = 38. Seed 0xFFFFFFFF: (2531011 - 214013) mod 2^32 = 2316998, >> 16 = 35.
    RuntimeSrand(0);
    EXPECT_EQ(RuntimeRand(), 38);
    RuntimeSrand(0xFFFFFFFFu);
    EXPECT_EQ(RuntimeRand(), 35);
}

}  // namespace
