/*
 * Builds a camera's view volume and draws it as a gizmo. Each setter clamps its value where it
 * needs to and then calls UpdateFrustum. UpdateFrustum rebuilds the six local planes and the
 * bounds from the current near, far, zoom and extents, so they are never stale once a setter
 * returns. Draw builds the near and far rectangles from the same near, far and zoom. It sends them
 * first as white lines with the default material, then as faces with the shared translucent
 * material.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Material.h"
#include "engine/RenderDevice.h"

namespace {

// The shared gizmo material: translucent, drawn without shading over what is behind it.
const Material& GizmoMaterial()
{
    // Built once by the lambda on the first call; every camera's Draw hands the device this same
    // object.
    static const Material material = [] {
        Material m;
        m.SetShadeMode(0);
        m.SetAlphaMode(1);
        m.SetBlend(4, 5);
        m.opacity = 0.2f;
        m.flags |= 2u;
        return m;
    }();
    return material;
}

const Vector3 kGizmoColours[3] = {{0.1f, 0.1f, 0.1f}, {1.0f, 0.1f, 0.1f}, {0.1f, 1.0f, 0.1f}};

void Send(RenderDevice& device, const Vector3& position, const Vector3& colour)
{
    RenderVertex vertex;
    vertex.position = position;
    vertex.colour = colour;
    device.Vertex(&vertex);
}

} // namespace

// The values equal the field initialisers, but the calls still matter: the member initialiser only
// allocates the six planes, and UpdateFrustum is what fills them and the bounds.
Camera::Camera() : frustum_(std::make_unique<PlaneSet>(6))
{
    type = kCamera;
    SetHidden();
    SetProjection(kPerspective);
    SetNear(1.0f);
    SetFar(1200.0f);
    SetZoom(1.5707964f);
    SetExtent1(-100.0f);
    SetExtent2(100.0f);
    SetExtent3(100.0f);
    SetExtent4(-100.0f);
}

void Camera::SetProjection(int projection)
{
    projection_ = projection;
    UpdateFrustum();
}

void Camera::SetNear(float value)
{
    near_ = value;
    // Kept between 0 and far: with far 1200, SetNear(-5) gives 0 and SetNear(2000) gives 1200.
    if (near_ < 0.0f)
        near_ = 0.0f;
    if (near_ > far_)
        near_ = far_;
    UpdateFrustum();
}

void Camera::SetFar(float value)
{
    // With near 1, SetFar(0.5) gives 1; near itself never moves here.
    far_ = value >= near_ ? value : near_;
    UpdateFrustum();
}

void Camera::SetZoom(float value)
{
    zoom_ = value < 0.0f ? 0.0f : value;
    UpdateFrustum();
}

void Camera::SetExtent1(float value)
{
    extent1_ = value;
    UpdateFrustum();
}

void Camera::SetExtent2(float value)
{
    extent2_ = value;
    UpdateFrustum();
}

void Camera::SetExtent3(float value)
{
    extent3_ = value;
    UpdateFrustum();
}

void Camera::SetExtent4(float value)
{
    extent4_ = value;
    UpdateFrustum();
}

void Camera::UpdateFrustum()
{
    std::array<Vector3, 6> normals;
    std::array<Vector3, 6> points;
    if (projection_ == kParallel) {
        normals = {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0),
                   Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
        // Each plane's d is its normal dotted with its point. With the default extents, plane 0
        // (normal +x through x = -100) and plane 1 (normal -x through x = 100) both get d = -100.
        points = {Vector3(extent1_, 0, 0), Vector3(extent2_, 0, 0), Vector3(0, extent3_, 0),
                  Vector3(0, extent4_, 0), Vector3(0, 0, near_), Vector3(0, 0, far_)};
    } else {
        // The side normals lean toward +z by atan(zoom); at the default zoom, s is about 0.84 and
        // c about 0.54. Their points are the origin, so the four side planes pass through the eye
        // with d = 0.
        const float angle = std::atan(zoom_);
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        normals = {Vector3(s, 0, c), Vector3(-s, 0, c), Vector3(0, s, c),
                   Vector3(0, -s, c), Vector3(0, 0, 1), Vector3(0, 0, -1)};
        points = {Vector3(), Vector3(), Vector3(), Vector3(), Vector3(0, 0, near_), Vector3(0, 0, far_)};
    }
    // Both branches use the same order (two x sides, two y sides, near, far), so index i names the
    // same face either way.
    for (std::size_t i = 0; i < normals.size(); ++i) {
        Plane& plane = frustum_->local[i];
        plane.normal = normals[i];
        plane.normal.Normalize();
        plane.d = plane.normal.Dot(points[i]);
    }

    if (projection_ == kParallel) {
        // With the defaults the radius is sqrt(1200² + 100² + 100²), about 1208.3. min is (-100,
        // 100, 1200) and max is (100, -100, 1), since the extents go in as they are.
        const float mx = std::max(std::fabs(extent1_), std::fabs(extent2_));
        const float my = std::max(std::fabs(extent3_), std::fabs(extent4_));
        bounds.radius = std::sqrt(far_ * far_ + my * my + mx * mx);
        bounds.min.Set(extent1_, extent3_, far_);
        bounds.max.Set(extent2_, extent4_, near_);
    } else {
        // f is the far rectangle's half height before aspect: 1200 / 1.5707964 is about 763.9, so
        // the radius is about 1614.7.
        const float f = far_ / zoom_;
        bounds.radius = std::sqrt(far_ * far_ + 2.0f * (f * f));
        bounds.min.Set(f, f, far_);
        bounds.max.Set(-f, -f, 0.0f);
    }
}

int Camera::Draw(RenderDevice* device, Camera* viewer)
{
    if (!device || viewer == this)
        return 0;
    device->SetTransform(worldMatrix);

    const Viewport& viewport = device->GetViewport();
    // A zero-height viewport falls back to a square aspect instead of dividing by zero.
    const float aspect =
        viewport.height != 0 ? static_cast<float>(viewport.width) / static_cast<float>(viewport.height) : 1.0f;
    // Corners of the near and far rectangles, clockwise from (-x, -y).
    auto rectangle = [&](float distance) {
        // At far 1200 and the default zoom, halfHeight is about 763.9; a 640 by 480 viewport makes
        // halfWidth about 1018.5.
        const float halfHeight = distance / zoom_;
        const float halfWidth = halfHeight * aspect;
        return std::array<Vector3, 4>{Vector3(-halfWidth, -halfHeight, distance),
                                      Vector3(halfWidth, -halfHeight, distance),
                                      Vector3(halfWidth, halfHeight, distance),
                                      Vector3(-halfWidth, halfHeight, distance)};
    };
    const std::array<Vector3, 4> nearCorners = rectangle(near_);
    const std::array<Vector3, 4> farCorners = rectangle(far_);
    const Vector3 white(1.0f, 1.0f, 1.0f);

    device->SetMaterial(device->DefaultMaterial());
    device->Begin(RenderDevice::kLines);
    // Edges from the eye at the origin to each far corner, then each rectangle's edges from corner
    // i to corner (i + 1) % 4: 12 lines, 24 vertices.
    for (const Vector3& corner : farCorners) {
        Send(*device, Vector3(), white);
        Send(*device, corner, white);
    }
    for (const auto* corners : {&nearCorners, &farCorners}) {
        for (std::size_t i = 0; i < 4; ++i) {
            Send(*device, (*corners)[i], white);
            Send(*device, (*corners)[(i + 1) % 4], white);
        }
    }
    device->End();

    // Faces: the near and far rectangles in the first colour, the left and right sides in the second, the top
    // and bottom in the third.
    device->SetMaterial(&GizmoMaterial());
    device->Begin(RenderDevice::kQuads);
    for (const auto* corners : {&nearCorners, &farCorners}) {
        for (const Vector3& corner : *corners)
            Send(*device, corner, kGizmoColours[0]);
    }
    for (std::size_t side = 0; side < 4; ++side) {
        const std::size_t other = (side + 1) % 4;
        const Vector3& colour = kGizmoColours[side % 2 == 0 ? 2 : 1];
        Send(*device, nearCorners[side], colour);
        Send(*device, nearCorners[other], colour);
        Send(*device, farCorners[other], colour);
        Send(*device, farCorners[side], colour);
    }
    device->End();
    return 1;
}
