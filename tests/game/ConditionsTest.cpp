/*
 * Tests the global four-entry condition table. It checks each entry's index and name, the modes
 * and flags of its three materials, the colours SetupConditionMaterials fills in for true-colour
 * and palette displays, and how condition numbers outside the table are clamped. The table is
 * shared state: setup writes colours into it, and also modes under Display8Bit. ResetConditions
 * puts back zero colours and the default modes, so each test that runs setup ends with a reset.
 */
#include "game/Conditions.h"

#include "game/Resourcer.h"

#include <gtest/gtest.h>

namespace {

TEST(ConditionsTest, FourConditionsWithTheirMaterials)
{
    // Expected names by condition index, from 0 up to 3.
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
    // Colours are zero until this runs, as the reset at the end shows; Display8Bit is false here,
    // so the true-colour values are chosen.
    SetupConditionMaterials();
    const ConditionInfo* barely = GetCondition(1);
    EXPECT_EQ(barely->colour, Vector3(0.75f, 0.05f, 0.05f));
    EXPECT_EQ(barely->materials[0].colour, Vector3(0.75f, 0.05f, 0.05f));
    EXPECT_EQ(barely->materials[1].colour, Vector3(0.75f, 0.05f, 0.05f));
    // The third material gets its own colour, given as bytes over 255 (here 85, 78, 67), rather
    // than the condition colour.
    EXPECT_EQ(barely->materials[2].colour, Vector3(85.0f / 255.0f, 78.0f / 255.0f, 67.0f / 255.0f));
    EXPECT_EQ(GetCondition(3)->materials[2].colour, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(GetCondition(0)->colour, Vector3(0.25f, 0.25f, 0.25f));
    const ConditionInfo* worn = GetCondition(2);
    EXPECT_EQ(worn->colour, Vector3(0.75f, 0.75f, 0.05f));
    EXPECT_EQ(worn->materials[1].colour, Vector3(0.75f, 0.75f, 0.05f));
    EXPECT_EQ(worn->materials[2].colour, Vector3(153.0f / 255.0f, 134.0f / 255.0f, 128.0f / 255.0f));
    EXPECT_EQ(worn->materials[0].alphaMode, 2) << "true colour keeps the modes";
    ResetConditions();
    EXPECT_EQ(GetCondition(1)->colour, Vector3());
}

TEST(ConditionsTest, PaletteDisplaysTakeOpaqueModesAndTheirOwnColours)
{
    // Display8Bit is only read while setup runs, so it is cleared at once and later tests see true
    // colour; the palette values stay in the table until ResetConditions.
    Display8Bit = true;
    SetupConditionMaterials();
    Display8Bit = false;
    const Vector3 c[4] = {{0.45f, 0.45f, 0.45f}, {0.9f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.1f}, {0.2f, 0.9f, 0.2f}};
    const Vector3 c255[4] = {{71, 49, 38}, {85, 78, 67}, {153, 134, 128}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ConditionInfo* info = GetCondition(i);
        EXPECT_EQ(info->colour, c[i]);
        EXPECT_EQ(info->materials[0].colour, c[i]);
        EXPECT_EQ(info->materials[1].colour, c[i]);
        EXPECT_EQ(info->materials[2].colour, Vector3(c255[i].x / 255.0f, c255[i].y / 255.0f, c255[i].z / 255.0f));
        EXPECT_EQ(info->materials[0].shadeMode, 0);
        EXPECT_EQ(info->materials[0].alphaMode, 0);
        EXPECT_EQ(info->materials[1].alphaMode, 0);
        EXPECT_EQ(info->materials[1].shadeMode, 1) << "only the first material changes its shading";
        EXPECT_EQ(info->materials[2].shadeMode, 2);
        EXPECT_EQ(info->materials[2].alphaMode, 0);
        // Blend 1 over 1 still needs blending without alpha; the second material is opaque.
        EXPECT_EQ(info->materials[0].flags, 3u);
        EXPECT_EQ(info->materials[1].flags, 2u);
    }
    ResetConditions();
    // The reset also restores the alpha mode 2 that the palette setup had set to 0.
    EXPECT_EQ(GetCondition(0)->materials[0].alphaMode, 2);
}

TEST(ConditionsTest, ConditionsOutsideTheTableAreBroughtIntoIt)
{
    // Clamping to 0 through 3: -4 becomes 0, 5 becomes 3, and GetCondition(7) returns the same
    // entry as 3.
    EXPECT_EQ(ClampCondition(-4), 0);
    EXPECT_EQ(ClampCondition(2), 2);
    EXPECT_EQ(ClampCondition(5), 3);
    EXPECT_EQ(GetCondition(7), GetCondition(3));
}

}  // namespace
