/*
 * Builds a pick ray from a screen point through the camera, then intersects it with spheres,
 * polygons and planes. FromScreen must run before the Hit methods, which read origin and
 * direction. Each successful hit overwrites hitPoint with the nearest point ahead of the origin. A
 * miss leaves hitPoint as it was.
 */
#include "game/PickRay.h"

#include "engine/Camera.h"
#include "engine/Matrix.h"
#include "engine/Polygon.h"
#include "engine/Vertex.h"

#include <cmath>

// The ray that PickPart builds and ResetPicking puts back to a default-constructed state.
PickRay ThePickRay;

Vector3 ScreenToCameraDirection(const int* viewRect, Camera* camera, int sx, int sy)
{
    // Integer halves, so a width of 641 gives 320. Example with a 640x480 view: the point (0, 0)
    // becomes (-320, 240, zoom x 240), and the centre becomes (0, 0, zoom x 240).
    const int halfX = viewRect[2] / 2;
    const int halfY = viewRect[3] / 2;
    return Vector3(static_cast<float>(sx - halfX), static_cast<float>(-(sy - halfY)),
                   camera->GetZoom() * static_cast<float>(halfY));
}

void PickRay::FromScreen(const int* viewRect, Camera* camera, int sx, int sy)
{
    const Matrix& world = camera->worldMatrix;
    // The camera's position is row 3 of its world matrix.
    origin = world[3];
    // The camera-space vector goes through the whole world matrix as a point, which adds the
    // translation; subtracting origin removes it again. The result is not normalised.
    direction = ScreenToCameraDirection(viewRect, camera, sx, sy) * world - origin;
}

bool PickRay::HitSphere(const BoundingSphere& sphere)
{
    if (direction.LengthSquared() == 0.0f)
        return false;
    // With a unit direction, as Pick supplies, b is the distance along the ray to the point
    // nearest the centre. q is the squared half-chord, and q < 0 means the line misses the sphere.
    const Vector3 l = sphere.centre - origin;
    const float b = l.Dot(direction);
    const float q = b * b - l.LengthSquared() + sphere.radius * sphere.radius;
    if (q < 0.0f)
        return false;
    const float r = std::sqrt(q);
    // Takes the nearest root that is not behind the origin. Example: centre 10 ahead, radius 2, so
    // b = 10 and r = 2; t starts at 12 and then becomes 8. If the origin lies inside the sphere, b
    // - r < 0, so the exit point b + r is kept.
    float t = b + r;
    if (t < 0.0f) {
        t = b - r;
        if (t < 0.0f)
            return false;
    } else if (r > 0.0f && b - r >= 0.0f && b - r < t) {
        t = b - r;
    }
    hitPoint = origin + direction * t;
    return true;
}

bool PickRay::HitPolygon(const Polygon& polygon, bool cullBackFaces)
{
    // A negative value means the ray runs against the normal and meets the front face.
    const float denominator = direction.Dot(polygon.normal);
    // Parallel to the face, or no direction at all: the division below would give no point.
    if (denominator == 0.0f || std::isnan(denominator))
        return false;
    // The edge normals are flipped by sign so the inside test works whichever side is hit; back
    // faces are rejected here when culling is on.
    float sign = -1.0f;
    if (denominator > 0.0f) {
        if (cullBackFaces)
            return false;
        sign = 1.0f;
    }
    // Solves normal . p = normal . corner0 along the ray. The negated test below also rejects a
    // NaN t.
    const float t = (polygon.normal.Dot(polygon.corners[0]->position) - polygon.normal.Dot(origin)) / denominator;
    if (!(t >= 0.0f))
        return false;
    const Vector3 point = origin + direction * t;
    const int n = polygon.cornerCount;
    // Each edge and the origin span a plane with normal a x b. The point must lie on the inner
    // side of every such plane, so the polygon is treated as convex. A point exactly on an edge
    // counts as a hit.
    for (int i = 0; i < n; ++i) {
        const Vector3 a = polygon.corners[i]->position - origin;
        const Vector3 b = polygon.corners[(i + 1) % n]->position - origin;
        const Vector3 e = CrossProduct(a, b) * sign;
        if (point.Dot(e) < origin.Dot(e))
            return false;
    }
    hitPoint = point;
    return true;
}

bool PickRay::HitPlane(const float* plane)
{
    const Vector3 normal(plane[0], plane[1], plane[2]);
    const float denominator = direction.Dot(normal);
    // Only planes whose normal faces the ray count, with the plane taken as normal . p = d. The
    // negated test also rejects a NaN denominator.
    if (!(denominator < 0.0f))
        return false;
    const float t = (plane[3] - normal.Dot(origin)) / denominator;
    if (t < 0.0f)
        return false;
    hitPoint = origin + direction * t;
    return true;
}
