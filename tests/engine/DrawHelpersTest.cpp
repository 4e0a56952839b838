/*
 * Tests the debug drawing helpers against a RecordingDevice, which keeps each call together with
 * its vertices. The cases are a bounding box's edges, its three radius circles, object and pivot
 * axes, the screen test of a box's projected corners, and a geometry's vertex and face normals.
 * Each drawing is expected to open with one material call naming the device's default material;
 * Batches checks that call, then hands back only the draw calls.
 */
#include "engine/DrawHelpers.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Object3D.h"
#include "engine/RecordingDevice.h"

namespace {

using Op = RecordingDevice::Op;

// Radius defaults to 0 because only the circles test reads it.
BoundingBox Box(const Vector3& min, const Vector3& max, float radius = 0.0f)
{
    BoundingBox box;
    box.min = min;
    box.max = max;
    box.radius = radius;
    return box;
}

// The material call comes first and names the device's default material; the batches follow.
std::vector<RecordingDevice::Call> Batches(const RecordingDevice& device)
{
    const auto& calls = device.Calls();
    EXPECT_FALSE(calls.empty());
    // After the failed expectation it returns an empty list, so a caller's size assertion fails
    // instead of indexing past the end.
    if (calls.empty())
        return {};
    EXPECT_EQ(calls[0].op, Op::kSetMaterial);
    EXPECT_EQ(calls[0].material, const_cast<RecordingDevice&>(device).DefaultMaterial());
    return device.CallsOf(Op::kDrawPrimitives);
}

// Keeps only the positions, in call order, so that a batch compares against one expected vector.
std::vector<Vector3> Positions(const RecordingDevice::Call& call)
{
    std::vector<Vector3> result;
    for (const RenderVertex& vertex : call.vertices)
        result.push_back(vertex.position);
    return result;
}

TEST(DrawHelpersTest, BoundsBoxDrawsTwelveWhiteEdges)
{
    RecordingDevice device;
    DrawBoundsBox(Box({1, 2, 3}, {4, 5, 6}), &device);
    const auto batches = Batches(device);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].type, RenderDevice::kLines);
    // Corners 0-7: (1,2,3) (4,2,3) (4,5,3) (1,5,3) (1,2,6) (4,2,6) (4,5,6) (1,5,6); edges 0-1 1-2 2-3 3-0,
    // 4-5 5-6 6-7 7-4, 0-4 1-5 2-6 3-7.
    const std::vector<Vector3> expected = {
        {1, 2, 3}, {4, 2, 3}, {4, 2, 3}, {4, 5, 3}, {4, 5, 3}, {1, 5, 3}, {1, 5, 3}, {1, 2, 3},
        {1, 2, 6}, {4, 2, 6}, {4, 2, 6}, {4, 5, 6}, {4, 5, 6}, {1, 5, 6}, {1, 5, 6}, {1, 2, 6},
        {1, 2, 3}, {1, 2, 6}, {4, 2, 3}, {4, 2, 6}, {4, 5, 3}, {4, 5, 6}, {1, 5, 3}, {1, 5, 6},
    };
    EXPECT_EQ(Positions(batches[0]), expected);
    for (const RenderVertex& vertex : batches[0].vertices)
        EXPECT_EQ(vertex.colour, Vector3(1.0f, 1.0f, 1.0f));
}

TEST(DrawHelpersTest, BoundsCirclesAreThreeClosedStripsOfTheRadius)
{
    RecordingDevice device;
    // Corners at the origin and radius 2, so every point should lie exactly 2 from the origin.
    DrawBoundsCircles(Box({0, 0, 0}, {0, 0, 0}, 2.0f), &device);
    const auto batches = Batches(device);
    ASSERT_EQ(batches.size(), 3u);
    for (int plane = 0; plane < 3; ++plane) {
        SCOPED_TRACE(plane);
        EXPECT_EQ(batches[plane].type, RenderDevice::kLineStrip);
        // 33 points close a circle of 32 segments, the last repeating the first; point 8 is a
        // quarter of the way round.
        ASSERT_EQ(batches[plane].count, 33);
        const std::vector<Vector3> points = Positions(batches[plane]);
        // Each circle lies in its own axis plane, the one axis it leaves out staying exactly 0.
        const int flat = plane == 0 ? 2 : (plane == 1 ? 0 : 1);
        for (const Vector3& point : points) {
            EXPECT_EQ(point[flat], 0.0f);
            EXPECT_NEAR(point.Length(), 2.0f, 1e-5f);
        }
        EXPECT_NEAR((points[0] - points[32]).Length(), 0.0f, 1e-5f);
        // A quarter of the way round is a quarter turn from the start.
        EXPECT_NEAR(points[0].Dot(points[8]), 0.0f, 1e-5f);
    }
}

TEST(DrawHelpersTest, AxesRunRedGreenBlueFromTheOriginOrThePivot)
{
    Object3D object;
    // The pivot at (1, 2, 3) moves only where DrawPivotAxes starts; DrawAxes still starts at the
    // origin.
    object.pivot.Set(1.0f, 2.0f, 3.0f);
    struct Case {
        const char* name;
        bool atPivot;
        Vector3 origin;
    };
    const Case cases[] = {{"origin", false, {0, 0, 0}}, {"pivot", true, {1, 2, 3}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingDevice device;
        if (test.atPivot)
            DrawPivotAxes(object, &device, 3.0f);
        else
            DrawAxes(object, &device, 3.0f);
        const auto batches = Batches(device);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0].type, RenderDevice::kLines);
        const Vector3 o = test.origin;
        // Each axis is one pair from the start point out to length 3, in the order x, y, z, and
        // each pair is coloured red, green, then blue (colour index i / 2).
        EXPECT_EQ(Positions(batches[0]), (std::vector<Vector3>{o, o + Vector3(3, 0, 0), o, o + Vector3(0, 3, 0), o,
                                                               o + Vector3(0, 0, 3)}));
        const Vector3 colours[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(batches[0].vertices[i].colour, colours[i / 2]);
    }
}

TEST(DrawHelpersTest, HelpersDoNothingWithoutADevice)
{
    Object3D object;
    Camera camera;
    // Each helper returns on a null device without drawing, and those with a result return 0.
    DrawBoundsBox(BoundingBox(), nullptr);
    DrawBoundsCircles(BoundingBox(), nullptr);
    DrawAxes(object, nullptr, 1.0f);
    DrawPivotAxes(object, nullptr, 1.0f);
    EXPECT_EQ(BoundsOnScreen(BoundingBox(), nullptr, &camera), 0);
    Geometry geometry(1, 0);
    EXPECT_EQ(geometry.DrawVertexNormals(nullptr, Vector3(), 1.0f), 0);
    EXPECT_EQ(geometry.DrawFaceNormals(nullptr, Vector3(), 1.0f), 0);
}

TEST(DrawHelpersTest, BoundsOnScreenTestsTheProjectedCornersAndTheDepthRange)
{
    // A default camera at the origin looking along +z into a 100 x 100 viewport.
    struct Case {
        const char* name;
        BoundingBox box;
        int expected;
    };
    // A box counts only when its projected corners reach the 100 by 100 viewport and its depth
    // overlaps near to far (1 to 1200). So 1300 to 1301 misses, 1100 to 1301 crosses the far
    // distance, and -60 to -50 lies wholly behind the eye even though its projection mirrors onto
    // the screen.
    const Case cases[] = {
        {"ahead", Box({-1, -1, 49}, {1, 1, 51}), 1},
        {"far to the side", Box({1000, 0, 49}, {1001, 1, 51}), 0},
        {"past the far distance", Box({-1, -1, 1300}, {1, 1, 1301}), 0},
        {"across the far distance", Box({-1, -1, 1100}, {1, 1, 1301}), 1},
        {"behind the eye, mirrored onto the screen but too near", Box({-1, -1, -60}, {1, 1, -50}), 0},
        {"around the eye", Box({-1, -1, -10}, {1, 1, 10}), 1},
        {"below the screen", Box({-1, 200, 49}, {1, 201, 51}), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingDevice device;
        device.SetViewport(0, 0, 100, 100);
        Camera camera;
        EXPECT_EQ(BoundsOnScreen(test.box, &device, &camera), test.expected);
        // All eight corners are projected every time, even for boxes that the depth range rejects.
        EXPECT_EQ(device.CallsOf(Op::kProject).size(), 8u);
    }
}

TEST(DrawHelpersTest, NormalsAreDrawnAsOneLinePerVertexOrFace)
{
    Geometry geometry(3, 2);
    geometry.vertices[0].position.Set(0.0f, 0.0f, 0.0f);
    geometry.vertices[1].position.Set(3.0f, 0.0f, 0.0f);
    geometry.vertices[2].position.Set(0.0f, 3.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        geometry.vertices[i].normal.Set(0.0f, 1.0f, 0.0f);
        geometry.polygons[0].corners[i] = &geometry.vertices[i];
    }
    // The face normal points along +z and the vertex normals along +y, so each drawing shows which
    // normal it used.
    geometry.polygons[0].normal.Set(0.0f, 0.0f, 1.0f);
    // The second face has a null corner and is passed over.
    geometry.polygons[1].corners[0] = &geometry.vertices[0];
    const Vector3 colour(1.0f, 0.4f, 0.4f);

    RecordingDevice device;
    // Each vertex normal is its own batch: a line from the vertex to the vertex plus the normal
    // times the length 2, with the given colour at its tip.
    EXPECT_EQ(geometry.DrawVertexNormals(&device, colour, 2.0f), 1);
    auto batches = Batches(device);
    ASSERT_EQ(batches.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = geometry.vertices[i].position;
        EXPECT_EQ(batches[i].type, RenderDevice::kLines);
        EXPECT_EQ(Positions(batches[i]), (std::vector<Vector3>{p, p + Vector3(0.0f, 2.0f, 0.0f)}));
        EXPECT_EQ(batches[i].vertices[1].colour, colour);
    }

    device.ClearCalls();
    EXPECT_EQ(geometry.DrawFaceNormals(&device, colour, 2.0f), 1);
    batches = Batches(device);
    ASSERT_EQ(batches.size(), 1u);
    // One batch for the one complete face, running from its centre ((0+3+0)/3, (0+0+3)/3, 0) = (1,
    // 1, 0) along the +z normal for a length of 2.
    EXPECT_EQ(Positions(batches[0]), (std::vector<Vector3>{{1, 1, 0}, {1, 1, 2}}));
}

} // namespace
