/*
 * Tests Camera against a RecordingDevice. It covers the camera's defaults, how its setters clamp,
 * and the local frustum planes and bounding box it derives from near, far, zoom and the four
 * extents in either projection. It also covers the lines and quads Draw sends for the view-volume
 * gizmo. Equality is exact wherever the float results are expected to round to known values.
 */
#include "engine/Camera.h"

#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RecordingDevice.h"

namespace {

using Op = RecordingDevice::Op;

TEST(CameraTest, NewCameraIsAHiddenPerspectiveCameraWithTheDefaults)
{
    Camera camera;
    EXPECT_EQ(camera.Type(), Object3D::kCamera);
    EXPECT_FALSE(camera.IsVisible());
    EXPECT_EQ(camera.GetProjection(), Camera::kPerspective);
    EXPECT_EQ(camera.GetNear(), 1.0f);
    EXPECT_EQ(camera.GetFar(), 1200.0f);
    // Compared by bit pattern, so the zoom must match to the last bit rather than within a
    // tolerance.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(camera.GetZoom()), 0x3FC90FDBu);
    EXPECT_EQ(camera.GetExtent1(), -100.0f);
    EXPECT_EQ(camera.GetExtent2(), 100.0f);
    EXPECT_EQ(camera.GetExtent3(), 100.0f);
    EXPECT_EQ(camera.GetExtent4(), -100.0f);
    EXPECT_EQ(camera.Frustum().Count(), 6);
}

TEST(CameraTest, SettersClampTheirValues)
{
    Camera camera;
    // Near is held between 0 and the far distance: -5 becomes 0 and 2000 becomes 1200, the default
    // far.
    camera.SetNear(-5.0f);
    EXPECT_EQ(camera.GetNear(), 0.0f);
    camera.SetNear(2000.0f);
    EXPECT_EQ(camera.GetNear(), 1200.0f);
    // Near is set back to 1 first, so the far value 0.5 is raised to that near distance.
    camera.SetNear(1.0f);
    camera.SetFar(0.5f);
    EXPECT_EQ(camera.GetFar(), 1.0f);
    camera.SetFar(300.0f);
    EXPECT_EQ(camera.GetFar(), 300.0f);
    camera.SetZoom(-1.0f);
    EXPECT_EQ(camera.GetZoom(), 0.0f);
    camera.SetZoom(2.0f);
    EXPECT_EQ(camera.GetZoom(), 2.0f);
}

TEST(CameraTest, PerspectiveFrustumRadiusAndBounds)
{
    Camera camera;
    // sqrt(1200^2 + 2 (1200 / (pi / 2))^2)
    EXPECT_FLOAT_EQ(camera.bounds.radius, 1614.68884f);
    // With the default zoom, x and y reach far / zoom to each side; the test expects min to hold
    // the positive corner (f, f, far) and max the negative one with z 0.
    const float f = 1200.0f / 1.5707964f;
    EXPECT_EQ(camera.bounds.min, Vector3(f, f, 1200.0f));
    EXPECT_EQ(camera.bounds.max, Vector3(-f, -f, 0.0f));

    camera.SetZoom(1.0f);
    const std::vector<Plane>& planes = camera.Frustum().local;
    // sin 45 and cos 45 round to the float 0x3F3504F3; (s, 0, s) is 1.0 long once rounded, so normalising keeps
    // the bits exactly.
    const float side = 0.70710677f;
    const Vector3 normals[6] = {{side, 0, side}, {-side, 0, side}, {0, side, side},
                                {0, -side, side}, {0, 0, 1}, {0, 0, -1}};
    // At zoom 1 the side planes lean 45 degrees and pass through the eye, so their d is 0; the
    // near plane faces +z with d = near = 1, and the far plane faces -z with d = -far.
    const float ds[6] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1200.0f};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(planes[i].normal, normals[i]);
        EXPECT_EQ(planes[i].d, ds[i]);
    }
}

TEST(CameraTest, ParallelFrustumRadiusAndBounds)
{
    Camera camera;
    camera.SetProjection(Camera::kParallel);
    // sqrt(1200^2 + 100^2 + 100^2)
    EXPECT_FLOAT_EQ(camera.bounds.radius, 1208.30457f);
    EXPECT_EQ(camera.bounds.min, Vector3(-100.0f, 100.0f, 1200.0f));
    EXPECT_EQ(camera.bounds.max, Vector3(100.0f, -100.0f, 1.0f));

    // Only extents 1 and 4 change: plane 0 (+x) takes extent 1 as its d, plane 3 (-y) takes minus
    // extent 4, and the others keep the defaults' 100s.
    camera.SetExtent1(-30.0f);
    camera.SetExtent4(-40.0f);
    const std::vector<Plane>& planes = camera.Frustum().local;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float ds[6] = {-30.0f, -100.0f, 100.0f, 40.0f, 1.0f, -1200.0f};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(planes[i].normal, normals[i]);
        EXPECT_EQ(planes[i].d, ds[i]);
    }
    // mx = 100, my = 100 still.
    EXPECT_FLOAT_EQ(camera.bounds.radius, 1208.30457f);
}

TEST(CameraTest, DrawIsRefusedWithoutADeviceOrForItsOwnView)
{
    Camera camera;
    RecordingDevice device;
    EXPECT_EQ(camera.Draw(nullptr, nullptr), 0);
    // Drawing a camera as seen from itself returns 0, just as a null device does, and neither case
    // records any call.
    EXPECT_EQ(camera.Draw(&device, &camera), 0);
    EXPECT_TRUE(device.Calls().empty());
}

TEST(CameraTest, DrawRecordsTheViewVolumeGizmo)
{
    struct Case {
        const char* name;
        int width;
        int height;
        float halfWidth; // of the far rectangle; its half height is far / zoom = 12
    };
    // The half width is aspect times the half height 12: 200 / 100 gives 24, and a zero height
    // falls back to aspect 1, giving 12.
    const Case cases[] = {
        {"aspect 2", 200, 100, 24.0f},
        {"height 0 counts as aspect 1", 200, 0, 12.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Camera camera;
        camera.SetFar(12.0f);
        camera.SetZoom(1.0f);
        camera.worldMatrix[3].Set(1.0f, 2.0f, 3.0f);
        Camera viewer;
        RecordingDevice device;
        device.SetViewport(0, 0, test.width, test.height);
        device.ClearCalls();

        EXPECT_EQ(camera.Draw(&device, &viewer), 1);
        const auto& calls = device.Calls();
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[0].op, Op::kSetTransform);
        EXPECT_EQ(Vector3(calls[0].matrix[3]), Vector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(calls[1].op, Op::kSetMaterial);
        EXPECT_EQ(calls[1].material, device.DefaultMaterial());

        ASSERT_EQ(calls[2].op, Op::kDrawPrimitives);
        EXPECT_EQ(calls[2].type, RenderDevice::kLines);
        // 24 vertices make 12 segments; the checks below find the eye-to-far-corner segment first
        // and the near rectangle starting at vertex 8.
        ASSERT_EQ(calls[2].count, 24);
        // From the eye to the first far corner, in white.
        EXPECT_EQ(calls[2].vertices[0].position, Vector3());
        EXPECT_EQ(calls[2].vertices[1].position, Vector3(-test.halfWidth, -12.0f, 12.0f));
        for (const RenderVertex& vertex : calls[2].vertices)
            EXPECT_EQ(vertex.colour, Vector3(1.0f, 1.0f, 1.0f));
        // The near rectangle at z = 1 has half height near / zoom = 1.
        EXPECT_EQ(calls[2].vertices[8].position, Vector3(-test.halfWidth / 12.0f, -1.0f, 1.0f));

        EXPECT_EQ(calls[3].op, Op::kSetMaterial);
        EXPECT_EQ(calls[3].materialCopy.opacity, 0.2f);
        EXPECT_EQ(calls[3].materialCopy.alphaMode, 1);
        EXPECT_EQ(calls[3].materialCopy.blendSrc, 4);
        EXPECT_EQ(calls[3].materialCopy.blendDst, 5);
        EXPECT_EQ(calls[3].materialCopy.shadeMode, 0);
        // The second material is a translucent copy for the gizmo's quads; bit 2 of its flags must
        // be set, whatever the other bits hold.
        EXPECT_NE(calls[3].materialCopy.flags & 2u, 0u);

        ASSERT_EQ(calls[4].op, Op::kDrawPrimitives);
        EXPECT_EQ(calls[4].type, RenderDevice::kQuads);
        // 24 quad vertices make six quads, and every vertex must take one of the three gizmo
        // colours.
        ASSERT_EQ(calls[4].count, 24);
        const Vector3 gizmoColours[3] = {{0.1f, 0.1f, 0.1f}, {1.0f, 0.1f, 0.1f}, {0.1f, 1.0f, 0.1f}};
        for (const RenderVertex& vertex : calls[4].vertices) {
            const bool known = vertex.colour == gizmoColours[0] || vertex.colour == gizmoColours[1] ||
                               vertex.colour == gizmoColours[2];
            EXPECT_TRUE(known);
        }
        // Draw must leave no batch open on the device.
        EXPECT_EQ(device.BatchType(), RenderDevice::kNone);
    }
}

} // namespace
