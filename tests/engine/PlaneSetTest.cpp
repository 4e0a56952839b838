/*
 * Tests PlaneSet, which holds each plane twice: in a local array the caller fills, and in a world
 * array that Transform rebuilds from it under a matrix. Construction and the flag setters write
 * both arrays alike, and ContainsBox is checked against the world array. A Volume built with a
 * count owns a set of that many planes.
 */
#include "engine/PlaneSet.h"

#include <gtest/gtest.h>

#include "engine/Volume.h"

namespace {

// Builds a box from its two corners as given; nothing sorts them, so each caller passes the
// minimum first.
BoundingBox Box(const Vector3& min, const Vector3& max)
{
    BoundingBox box;
    box.min = min;
    box.max = max;
    return box;
}

TEST(PlaneSetTest, ConstructionSetsTheFlagWordsOfBothArrays)
{
    PlaneSet empty;
    EXPECT_EQ(empty.Count(), 0);
    // Without flag arguments each plane gets flag1 = 1 and flag2 = 0, as the loop over the local
    // array checks.
    PlaneSet three(3);
    EXPECT_EQ(three.Count(), 3);
    ASSERT_EQ(three.world.size(), 3u);
    for (const Plane& plane : three.local) {
        EXPECT_EQ(plane.flag1, 1);
        EXPECT_EQ(plane.flag2, 0);
    }
    PlaneSet flagged(2, 5, 7);
    EXPECT_EQ(flagged.world[1].flag1, 5);
    EXPECT_EQ(flagged.world[1].flag2, 7);
    // The setters rewrite every plane of both arrays, which the loop over the two array addresses
    // checks.
    flagged.SetFlag1(8);
    flagged.SetFlag2(9);
    for (const auto* planes : {&flagged.local, &flagged.world}) {
        for (const Plane& plane : *planes) {
            EXPECT_EQ(plane.flag1, 8);
            EXPECT_EQ(plane.flag2, 9);
        }
    }
    // A negative count leaves the set empty rather than failing.
    PlaneSet negative(-4);
    EXPECT_EQ(negative.Count(), 0);
    EXPECT_TRUE(negative.world.empty());
}

TEST(PlaneSetTest, TransformMovesThePlanesToWorldSpace)
{
    PlaneSet set(2);
    set.local[0].normal.Set(0.0f, 0.0f, 1.0f);
    set.local[0].d = 1.0f;
    set.local[1].normal.Set(1.0f, 0.0f, 0.0f);
    set.local[1].d = 2.0f;

    Matrix shift;
    shift.SetIdentity();
    // Row 3 holds the translation: the plane z = 1 (normal . p = d) shifted 5 along z gives d = 1
    // + 5 = 6, while the x plane, parallel to the shift, keeps d = 2.
    shift[3].Set(0.0f, 0.0f, 5.0f);
    set.Transform(shift);
    EXPECT_EQ(set.world[0].normal, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(set.world[0].d, 6.0f);
    EXPECT_EQ(set.world[1].d, 2.0f);

    // A quarter turn about z takes x to y.
    Matrix turn;
    turn.SetIdentity();
    turn[0].Set(0.0f, 1.0f, 0.0f);
    turn[1].Set(-1.0f, 0.0f, 0.0f);
    // Rows 0 and 1 are the images of x and y, and with no translation the d of the x plane stays
    // 2.
    set.Transform(turn);
    EXPECT_EQ(set.world[1].normal, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(set.world[1].d, 2.0f);
}

// The 3x3 part scales the normal and it stays so: normal (0, 0, 1), d 2.5 under a scale of 2 has its point
// (0, 0, 2.5) moved to (0, 0, 5) and its normal to (0, 0, 2), so d = (0, 0, 2) . (0, 0, 5) = 10.
TEST(PlaneSetTest, TransformUnderAScaleKeepsTheScaledNormal)
{
    PlaneSet set(2);
    set.local[0].normal.Set(0.0f, 0.0f, 1.0f);
    set.local[0].d = 2.5f;
    set.local[1].normal.Set(0.0f, 1.0f, 0.0f);
    set.local[1].d = -1.0f;
    Matrix scale = ScaleMatrix(2.0f, 2.0f, 2.0f);
    set.Transform(scale);
    EXPECT_EQ(set.world[0].normal, Vector3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(set.world[0].d, 10.0f);
    // (0, -1, 0) goes to (0, -2, 0) and d = (0, 2, 0) . (0, -2, 0) = -4.
    EXPECT_EQ(set.world[1].normal, Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(set.world[1].d, -4.0f);

    // With a translation (0, 0, 3) as well the point lands at (0, 0, 8): d = 16.
    scale[3].Set(0.0f, 0.0f, 3.0f);
    // d = 16 follows only from the local plane, 2.5 scaled and shifted; working from the world
    // plane of the first call (normal (0, 0, 2), d 10) would not give it, and the local values
    // stay as set.
    set.Transform(scale);
    EXPECT_EQ(set.world[0].normal, Vector3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(set.world[0].d, 16.0f);
    EXPECT_EQ(set.local[0].normal, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(set.local[0].d, 2.5f);
}

TEST(PlaneSetTest, ContainsBoxTestsTheFarthestCornerOfEachPlane)
{
    // The world array is written directly, with no Transform, and that is what ContainsBox is
    // checked against.
    PlaneSet set(1);
    set.world[0].normal.Set(0.0f, 0.0f, 1.0f);
    set.world[0].d = 1.0f;
    struct Case {
        const char* name;
        BoundingBox box;
        int expected;
    };
    // With normal (0, 0, 1) and d = 1 a box passes when its top corner has z >= 1: 0.5 fails, 2
    // passes, and 1, exactly on the plane, still passes.
    const Case cases[] = {
        {"outside", Box({0, 0, 0}, {1, 1, 0.5f}), 0},
        {"across", Box({0, 0, 0}, {1, 1, 2}), 1},
        {"touching", Box({0, 0, 0}, {1, 1, 1}), 1},
        {"inside", Box({0, 0, 3}, {1, 1, 4}), 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(set.ContainsBox(test.box), test.expected);
    }

    // Against a normal pointing down the minimum is the farthest corner.
    set.world[0].normal.Set(0.0f, 0.0f, -1.0f);
    set.world[0].d = -1.0f; // inside is z <= 1
    // For a -z normal the corner farthest along it is the bottom one: -2 >= -1 fails, -0.5 >= -1
    // passes.
    EXPECT_EQ(set.ContainsBox(Box({0, 0, 2}, {1, 1, 3})), 0);
    EXPECT_EQ(set.ContainsBox(Box({0, 0, 0.5f}, {1, 1, 3})), 1);

    // A set with no planes has nothing to fail, so the box passes.
    EXPECT_EQ(PlaneSet().ContainsBox(Box({0, 0, 0}, {1, 1, 1})), 1);
}

TEST(PlaneSetTest, VolumesOwnTheirPlaneSet)
{
    Volume plain;
    EXPECT_EQ(plain.Type(), Object3D::kVolume);
    EXPECT_EQ(plain.Planes(), nullptr);
    Volume four(4);
    ASSERT_NE(four.Planes(), nullptr);
    EXPECT_EQ(four.Planes()->Count(), 4);
    // A negative count still creates a set, an empty one, as PlaneSet(-4) does.
    Volume negative(-1);
    ASSERT_NE(negative.Planes(), nullptr);
    EXPECT_EQ(negative.Planes()->Count(), 0);
}

} // namespace
