/*
 * Tests Polygon, which holds a corner count, that many vertex pointers, two UV sets reached as uv1
 * and uv2 or by index through Mapping, a material and a normal. ComputeNormal reads the first
 * three corners. ToFixedUV brings one UV set to within half a unit of corner 0, and FixMappingWrap
 * adds whole units to coordinates split across a texture seam.
 */
#include "engine/Polygon.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/Vertex.h"

namespace {

// Writes u of the first corners of the chosen set in order; index 0 reaches uv1 and 1 reaches uv2,
// as the set 1 tests show by checking uv2.
void SetU(Polygon& polygon, int set, std::initializer_list<float> values)
{
    int i = 0;
    for (float value : values)
        polygon.Mapping(set)[i++].u = value;
}

TEST(PolygonTest, NewPolygonsHaveNullCornersZeroMappingAndNormal)
{
    const Polygon triangle;
    ASSERT_EQ(triangle.cornerCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(triangle.corners[i], nullptr);
        EXPECT_EQ(triangle.uv1[i].u, 0.0f);
        EXPECT_EQ(triangle.uv1[i].v, 0.0f);
        EXPECT_EQ(triangle.uv2[i].u, 0.0f);
        EXPECT_EQ(triangle.uv2[i].v, 0.0f);
    }
    EXPECT_EQ(triangle.material, nullptr);
    EXPECT_EQ(triangle.normal, Vector3());

    Polygon quad(4);
    EXPECT_EQ(quad.cornerCount, 4);
    quad.uv2[3].v = 1.0f;
    // Resizing returns true and starts the mapping afresh: the v written at uv2[3] is 0 again and
    // the new corners are null.
    EXPECT_TRUE(quad.Resize(6));
    EXPECT_EQ(quad.cornerCount, 6);
    EXPECT_EQ(quad.uv2[3].v, 0.0f);
    EXPECT_EQ(quad.corners[5], nullptr);
    // A negative count, in the constructor or in Resize, gives zero corners, and Resize still
    // reports true.
    EXPECT_EQ(Polygon(-2).cornerCount, 0);
    EXPECT_TRUE(quad.Resize(-1));
    EXPECT_EQ(quad.cornerCount, 0);
}

TEST(PolygonTest, ComputeNormalUsesTheFirstThreeCornersAndPassesOverIncompleteFaces)
{
    Vertex v[4];
    v[1].position = Vector3(2.0f, 0.0f, 0.0f);
    v[2].position = Vector3(0.0f, 3.0f, 0.0f);
    v[3].position = Vector3(0.0f, 0.0f, 5.0f);
    Polygon quad(4);
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = &v[i];
    // Corners 1 and 2 sit on the x and y axes and the result is +z at unit length; corner 3, at z
    // = 5, plays no part.
    quad.ComputeNormal();
    EXPECT_EQ(quad.normal, Vector3(0.0f, 0.0f, 1.0f));

    Polygon open;
    open.corners[0] = &v[0];
    open.corners[1] = &v[1];
    open.normal = Vector3(1.0f, 0.0f, 0.0f);
    // With corner 2 still null the old normal is left as it was, and a two-corner polygon keeps
    // its zero normal.
    open.ComputeNormal();
    EXPECT_EQ(open.normal, Vector3(1.0f, 0.0f, 0.0f));
    Polygon line(2);
    line.ComputeNormal();
    EXPECT_EQ(line.normal, Vector3());
}

TEST(PolygonTest, ToFixedUVBringsCornersWithinHalfAUnitOfCornerZero)
{
    Polygon polygon;
    SetU(polygon, 0, {0.9f, 0.1f, 0.95f});
    polygon.uv1[0].v = 0.0f;
    polygon.uv1[1].v = 0.75f;
    polygon.uv1[2].v = 0.25f;
    // u of corner 1 is 0.8 below corner 0's 0.9, more than half a unit, so it moves up one to
    // about 1.1; v 0.75 is more than half above 0 and drops to -0.25, while 0.25 stays.
    polygon.ToFixedUV(0);
    EXPECT_EQ(polygon.uv1[0].u, 0.9f);
    // (15099494 + 3355443) / 2^24 rounds to 0x3F8CCCCC.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(polygon.uv1[1].u), 0x3F8CCCCCu);
    EXPECT_EQ(polygon.uv1[2].u, 0.95f);
    EXPECT_EQ(polygon.uv1[1].v, -0.25f);
    EXPECT_EQ(polygon.uv1[2].v, 0.25f);

    // A difference of exactly half a unit reduces to -0.5: 0.7 becomes (3355443 - 8388608) / 2^24 = -0.3f.
    Polygon half;
    SetU(half, 1, {0.2f, 0.7f, 0.2f});
    // Only the set named changes: uv2 wraps while uv1 keeps its zeros.
    half.ToFixedUV(1);
    EXPECT_EQ(half.uv2[1].u, -0.3f);
    EXPECT_EQ(half.uv1[1].u, 0.0f);
}

TEST(PolygonTest, ToFixedUVLeavesCoordinatesItCannotScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Polygon farCorner0;
    SetU(farCorner0, 0, {200.0f, 0.9f, 0.1f});
    // With 200 at corner 0 the other corners keep their values; -128.5 and NaN at later corners
    // also stay as given.
    farCorner0.ToFixedUV(0);
    EXPECT_EQ(farCorner0.uv1[1].u, 0.9f);
    EXPECT_EQ(farCorner0.uv1[2].u, 0.1f);

    Polygon farCorner1;
    SetU(farCorner1, 0, {0.5f, -128.5f, nan});
    farCorner1.ToFixedUV(0);
    EXPECT_EQ(farCorner1.uv1[1].u, -128.5f);
    EXPECT_TRUE(std::isnan(farCorner1.uv1[2].u));

    Polygon other;
    SetU(other, 0, {0.9f, 0.1f, 0.1f});
    // Index 2 names neither set, and uv1 is left alone.
    other.ToFixedUV(2);
    EXPECT_EQ(other.uv1[1].u, 0.1f);
}

TEST(PolygonTest, FixMappingWrap)
{
    Polygon seam;
    SetU(seam, 0, {0.95f, 0.05f, 0.9f});
    seam.uv1[0].v = 0.0f;
    seam.uv1[1].v = 0.9f;
    // The u spread 0.95 - 0.05 = 0.9 is above 0.8, so the one u below 0.5 gains a whole unit; v
    // was not asked for and stays.
    seam.FixMappingWrap(0, 1, 0);
    EXPECT_EQ(seam.uv1[0].u, 0.95f);
    EXPECT_EQ(seam.uv1[1].u, 0.05f + 1.0f);
    EXPECT_EQ(seam.uv1[2].u, 0.9f);
    EXPECT_EQ(seam.uv1[0].v, 0.0f);  // v not asked for

    Polygon narrow;
    SetU(narrow, 1, {0.1f, 0.9f, 0.5f});
    // A spread of 0.9 - 0.1, not above 0.8, leaves the set as it is.
    narrow.FixMappingWrap(1, 1, 1);
    EXPECT_EQ(narrow.uv2[0].u, 0.1f);

    // A spread of 1.5 adds ceil(1.5) = 2 to both coordinates below 0.5.
    Polygon wide;
    wide.uv1[0].v = -0.2f;
    wide.uv1[1].v = 1.3f;
    wide.uv1[2].v = 0.4f;
    wide.FixMappingWrap(0, 0, 1);
    EXPECT_EQ(wide.uv1[0].v, -0.2f + 2.0f);
    EXPECT_EQ(wide.uv1[1].v, 1.3f);
    EXPECT_EQ(wide.uv1[2].v, 0.4f + 2.0f);

    Polygon line(2);
    // Nothing is asserted: on two corners the call only has to return.
    line.FixMappingWrap(0, 1, 1);
}

// The test is "more than 0.8": a spread of exactly 0.8f changes nothing, one a float step above it wraps.
TEST(PolygonTest, FixMappingWrapAtASpreadOfExactlyPointEight)
{
    const float above = std::nextafter(0.8f, 1.0f);
    struct Case {
        const char* name;
        float u[3];
        float expected[3];
    };
    // In the second case 0.0 is below 0.5 and gains a unit, while 0.5 itself is not below it and
    // stays.
    const Case cases[] = {
        {"exactly 0.8", {0.8f, 0.0f, 0.25f}, {0.8f, 0.0f, 0.25f}},
        {"just above", {above, 0.0f, 0.5f}, {above, 1.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon polygon;
        SetU(polygon, 0, {c.u[0], c.u[1], c.u[2]});
        polygon.FixMappingWrap(0, 1, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(polygon.uv1[i].u, c.expected[i]) << i;
    }
}

} // namespace
