/*
 * Creates plane sets, keeps the flag words of the local and world copies alike, moves the local
 * planes into world space and tests boxes against the world planes. ContainsBox sees only what the
 * last Transform wrote into world.
 */
#include "engine/PlaneSet.h"

#include <cmath>

PlaneSet::PlaneSet(int count, int flag1, int flag2)
{
    Plane plane;
    plane.flag1 = flag1;
    plane.flag2 = flag2;
    // A negative count gives empty arrays.
    const std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
    local.assign(size, plane);
    world.assign(size, plane);
}

void PlaneSet::SetFlag1(int value)
{
    for (Plane& plane : local)
        plane.flag1 = value;
    for (Plane& plane : world)
        plane.flag1 = value;
}

void PlaneSet::SetFlag2(int value)
{
    for (Plane& plane : local)
        plane.flag2 = value;
    for (Plane& plane : world)
        plane.flag2 = value;
}

void PlaneSet::Transform(const Matrix& m)
{
    Matrix rotation = m;
    rotation[3].Set(0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < local.size(); ++i) {
        const Plane& source = local[i];
        // For a unit normal, normal times d is the plane's point nearest the origin; m moves it,
        // translation included.
        const Vector3 point = (source.normal * source.d) * m;
        Plane& target = world[i];
        target.normal = source.normal * rotation;
        // d is rederived so that the moved point still lies on the moved plane.
        target.d = target.normal.Dot(point);
    }
}

int PlaneSet::ContainsBox(const BoundingBox& box) const
{
    for (const Plane& plane : world) {
        Vector3 corner;
        for (int axis = 0; axis < 3; ++axis)
            corner[axis] = std::signbit(plane.normal[axis]) ? box.min[axis] : box.max[axis];
        // With normal (1, 0, 0), d = 5 and a box whose max x is 4, the result is 4 - 5 < 0, so the
        // box is rejected.
        if (std::signbit(plane.normal.Dot(corner) - plane.d))
            return 0;
    }
    return 1;
}
