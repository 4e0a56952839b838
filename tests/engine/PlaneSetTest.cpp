#include "engine/PlaneSet.h"

#include <gtest/gtest.h>

#include "engine/Volume.h"

namespace {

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
    flagged.SetFlag1(8);
    flagged.SetFlag2(9);
    for (const auto* planes : {&flagged.local, &flagged.world}) {
        for (const Plane& plane : *planes) {
            EXPECT_EQ(plane.flag1, 8);
            EXPECT_EQ(plane.flag2, 9);
        }
    }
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
    set.Transform(turn);
    EXPECT_EQ(set.world[1].normal, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(set.world[1].d, 2.0f);
}

TEST(PlaneSetTest, ContainsBoxTestsTheFarthestCornerOfEachPlane)
{
    PlaneSet set(1);
    set.world[0].normal.Set(0.0f, 0.0f, 1.0f);
    set.world[0].d = 1.0f;
    struct Case {
        const char* name;
        BoundingBox box;
        int expected;
    };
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
    EXPECT_EQ(set.ContainsBox(Box({0, 0, 2}, {1, 1, 3})), 0);
    EXPECT_EQ(set.ContainsBox(Box({0, 0, 0.5f}, {1, 1, 3})), 1);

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
    Volume negative(-1);
    ASSERT_NE(negative.Planes(), nullptr);
    EXPECT_EQ(negative.Planes()->Count(), 0);
}

} // namespace
