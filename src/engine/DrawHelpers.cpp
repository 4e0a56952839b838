/*
 * Draws debug shapes for bounds, axes and normals, and tests whether a bounding box reaches the
 * screen. Every drawer sets the device's default material and sends coloured vertices between
 * Begin and End. BoxCorner supplies the box corners to both the box drawer and the screen test.
 */
#include "engine/DrawHelpers.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Object3D.h"
#include "engine/RenderDevice.h"

namespace {

const Vector3 kWhite(1.0f, 1.0f, 1.0f);
const Vector3 kRed(1.0f, 0.0f, 0.0f);
const Vector3 kGreen(0.0f, 1.0f, 0.0f);
const Vector3 kBlue(0.0f, 0.0f, 1.0f);

// Indexes into (min.x, min.y, min.z, max.x, max.y, max.z) for the x, y and z of each corner.
constexpr int kCornerIndexes[8][3] = {{0, 1, 2}, {3, 1, 2}, {3, 4, 2}, {0, 4, 2},
                                      {0, 1, 5}, {3, 1, 5}, {3, 4, 5}, {0, 4, 5}};
// Corners 0 to 3 lie at min.z and corners 4 to 7 at max.z, in the same order. The edges are
// therefore the lower loop, the upper loop and the four uprights from k to k + 4.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

void Send(RenderDevice& device, const Vector3& position, const Vector3& colour)
{
    RenderVertex vertex;
    vertex.position = position;
    vertex.colour = colour;
    device.Vertex(&vertex);
}

void Line(RenderDevice& device, const Vector3& from, const Vector3& to, const Vector3& colour)
{
    Send(device, from, colour);
    Send(device, to, colour);
}

void AxesFrom(const Vector3& origin, RenderDevice& device, float length)
{
    device.SetMaterial(device.DefaultMaterial());
    device.Begin(RenderDevice::kLines);
    Line(device, origin, origin + Vector3(length, 0.0f, 0.0f), kRed);
    Line(device, origin, origin + Vector3(0.0f, length, 0.0f), kGreen);
    Line(device, origin, origin + Vector3(0.0f, 0.0f, length), kBlue);
    device.End();
}

bool UsableCorners(const Polygon& polygon)
{
    if (polygon.cornerCount < 3 || !polygon.corners)
        return false;
    for (int i = 0; i < polygon.cornerCount; ++i) {
        if (!polygon.corners[i])
            return false;
    }
    return true;
}

} // namespace

Vector3 BoxCorner(const BoundingBox& box, int k)
{
    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    // k & 7 wraps any index into 0 to 7, so k = 9 gives corner 1. Corner 2 reads values 3, 4 and
    // 2, which is (max.x, max.y, min.z).
    const int* indexes = kCornerIndexes[k & 7];
    return Vector3(values[indexes[0]], values[indexes[1]], values[indexes[2]]);
}

void DrawBoundsBox(const BoundingBox& box, RenderDevice* device)
{
    if (!device)
        return;
    device->SetMaterial(device->DefaultMaterial());
    device->Begin(RenderDevice::kLines);
    for (const auto& edge : kBoxEdges)
        Line(*device, BoxCorner(box, edge[0]), BoxCorner(box, edge[1]), kWhite);
    device->End();
}

void DrawBoundsCircles(const BoundingBox& box, RenderDevice* device)
{
    if (!device)
        return;
    device->SetMaterial(device->DefaultMaterial());
    const float r = box.radius;
    for (int plane = 0; plane < 3; ++plane) {
        device->Begin(RenderDevice::kLineStrip);
        // i = 32 comes back to the starting angle and closes each strip. The three circles lie in
        // the xy, yz and zx planes around the local origin.
        for (int i = 0; i <= 32; ++i) {
            const float angle = 6.2831855f * static_cast<float>(i) / 32.0f;
            const float c = r * std::cos(angle);
            const float s = r * std::sin(angle);
            const Vector3 point = plane == 0 ? Vector3(c, s, 0.0f)
                                  : plane == 1 ? Vector3(0.0f, c, s)
                                               : Vector3(s, 0.0f, c);
            Send(*device, point, kWhite);
        }
        device->End();
    }
}

// Ignores the object and starts at the local origin; DrawPivotAxes starts at the object's pivot
// instead.
void DrawAxes(Object3D&, RenderDevice* device, float length)
{
    if (device)
        AxesFrom(Vector3(), *device, length);
}

void DrawPivotAxes(Object3D& object, RenderDevice* device, float length)
{
    if (device)
        AxesFrom(object.pivot, *device, length);
}

int BoundsOnScreen(const BoundingBox& box, RenderDevice* device, Camera* camera)
{
    if (!device || !camera)
        return 0;
    const Viewport& viewport = device->GetViewport();
    const float left = static_cast<float>(viewport.x);
    const float right = static_cast<float>(viewport.x + viewport.width);
    const float top = static_cast<float>(viewport.y);
    const float bottom = static_cast<float>(viewport.y + viewport.height);

    Vector3 low(1000000.0f, 1000000.0f, 1000000.0f);
    Vector3 high(-1000000.0f, -1000000.0f, -1000000.0f);
    for (int k = 0; k < 8; ++k) {
        Vector3 screen;
        device->Project(BoxCorner(box, k), screen);
        // A corner with negative projected z is mirrored through the viewport's centre: with x 0
        // and width 640, screen x 100 becomes 540.
        if (screen.z < 0.0f) {
            screen.x = left + right - screen.x;
            screen.y = top + bottom - screen.y;
        }
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], screen[axis]);
            high[axis] = std::max(high[axis], screen[axis]);
        }
    }
    // The test needs overlap on every axis, edges included: x and y against the viewport, and
    // projected z against the camera's near and far distances.
    return low.x <= right && left <= high.x && low.y <= bottom && top <= high.y && low.z <= camera->GetFar() &&
                   camera->GetNear() <= high.z
               ? 1
               : 0;
}

int Geometry::DrawVertexNormals(RenderDevice* device, const Vector3& colour, float length)
{
    if (!device)
        return 0;
    device->SetMaterial(device->DefaultMaterial());
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& vertex = vertices[i];
        // Each normal gets its own Begin and End; the result is 1 even when there are no vertices.
        device->Begin(RenderDevice::kLines);
        Line(*device, vertex.position, vertex.position + vertex.normal * length, colour);
        device->End();
    }
    return 1;
}

int Geometry::DrawFaceNormals(RenderDevice* device, const Vector3& colour, float length)
{
    if (!device)
        return 0;
    device->SetMaterial(device->DefaultMaterial());
    for (int i = 0; i < polygonCount; ++i) {
        const Polygon& polygon = polygons[i];
        // Polygons with fewer than three corners, or with a null corner, are skipped rather than
        // averaged.
        if (!UsableCorners(polygon))
            continue;
        Vector3 sum;
        for (int j = 0; j < polygon.cornerCount; ++j)
            sum += polygon.corners[j]->position;
        // The plain average: corners (0,0,0), (3,0,0) and (0,3,0) give a centre of (1,1,0).
        const Vector3 centre = sum / static_cast<float>(polygon.cornerCount);
        device->Begin(RenderDevice::kLines);
        Line(*device, centre, centre + polygon.normal * length, colour);
        device->End();
    }
    return 1;
}
