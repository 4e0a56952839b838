#include "torvane/JobData.h"

#include <gtest/gtest.h>

namespace {

// The only test of its executable, so the runtime generator is as a fresh process leaves it (first seed 1):
// the jobs draw 41, 18467, 6334, then 26500, 19169, 15724 for z, y and x, each n / 32767.0 * 0.99 rounded once.
TEST(JobColourTest, SecondJobOfAFreshProcess)
{
    const DevJob first("Jobs");
    const DevJob second("Jobs");
    EXPECT_EQ(second.carColour.x, 0.47507432f);
    EXPECT_EQ(second.carColour.y, 0.5791592f);
    EXPECT_EQ(second.carColour.z, 0.8006531f);
    EXPECT_EQ(first.carColour.z, 0.0012387463f);
}

}  // namespace
