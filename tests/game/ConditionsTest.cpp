#include "game/Conditions.h"

#include <gtest/gtest.h>

namespace {

TEST(ConditionsTest, FourConditionsWithTheirMaterials)
{
    const char* const names[] = {"Scrap", "Barely", "Worn", "Perfect"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ConditionInfo* info = GetCondition(i);
        EXPECT_EQ(info->index, i);
        EXPECT_STREQ(info->name.c_str(), names[i]);
        // Blend 1 over 1 needs blending (bit 0); every material carries flag 2.
        EXPECT_EQ(info->materials[0].blendSrc, 1);
        EXPECT_EQ(info->materials[0].blendDst, 1);
        EXPECT_EQ(info->materials[0].alphaMode, 2);
        EXPECT_EQ(info->materials[0].shadeMode, 2);
        EXPECT_EQ(info->materials[0].flags, 3u);
        EXPECT_EQ(info->materials[1].shadeMode, 1);
        EXPECT_EQ(info->materials[1].flags, 2u);
        EXPECT_EQ(info->materials[2].shadeMode, 2);
        EXPECT_EQ(info->materials[2].flags, 2u);
    }
}

TEST(ConditionsTest, ColoursForTrueColourDisplays)
{
    SetupConditionMaterials();
    const ConditionInfo* barely = GetCondition(1);
    EXPECT_EQ(barely->colour, Vector3(0.75f, 0.05f, 0.05f));
    EXPECT_EQ(barely->materials[0].colour, Vector3(0.75f, 0.05f, 0.05f));
    EXPECT_EQ(barely->materials[1].colour, Vector3(0.75f, 0.05f, 0.05f));
    EXPECT_EQ(barely->materials[2].colour, Vector3(85.0f / 255.0f, 78.0f / 255.0f, 67.0f / 255.0f));
    EXPECT_EQ(GetCondition(3)->materials[2].colour, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(GetCondition(0)->colour, Vector3(0.25f, 0.25f, 0.25f));
    ResetConditions();
    EXPECT_EQ(GetCondition(1)->colour, Vector3());
}

TEST(ConditionsTest, ConditionsOutsideTheTableAreBroughtIntoIt)
{
    EXPECT_EQ(ClampCondition(-4), 0);
    EXPECT_EQ(ClampCondition(2), 2);
    EXPECT_EQ(ClampCondition(5), 3);
    EXPECT_EQ(GetCondition(7), GetCondition(3));
}

}  // namespace
