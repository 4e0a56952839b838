#pragma once

#include <vector>

#include "engine/BoundingBox.h"
#include "engine/Matrix.h"
#include "engine/Vector3.h"

// One bounding plane: normal . x = d, the inside being normal . x >= d. flag1 and flag2 are carried for the
// set's user and copied with the plane.
struct Plane {
    Vector3 normal;
    float d = 0.0f;
    int flag1 = 1;
    int flag2 = 0;
};

// A convex region bounded by planes, kept in its owner's frame (local) and transformed to world space (world).
// Owns both plane arrays.
class PlaneSet {
public:
    PlaneSet() = default;
    // count planes in each array, with the given flag words (a negative count gives no planes).
    explicit PlaneSet(int count, int flag1 = 1, int flag2 = 0);

    int Count() const { return static_cast<int>(local.size()); }

    // Sets that word in every plane of both arrays.
    void SetFlag1(int value);
    void SetFlag2(int value);

    // world = local moved by m: each plane's nearest point to the origin is transformed as a point, its normal by
    // the 3x3 part only (not renormalised), and d recomputed from the two.
    void Transform(const Matrix& m);

    // 0 when the box lies wholly outside at least one world plane, else 1 (an empty set contains every box). A
    // box whose farthest corner lies on a plane counts as inside it.
    int ContainsBox(const BoundingBox& box) const;

    std::vector<Plane> local;
    std::vector<Plane> world;
};
