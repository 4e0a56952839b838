#pragma once

#include <cstdint>
#include <memory>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Material;
struct Vertex;

// One face of a Geometry: cornerCount corners pointing into the geometry's vertex array (not owned), two
// texture-coordinate sets with one pair per corner, a material (not owned, may be null) and the unit face
// normal. The corner pointers and both coordinate sets live in one block that the polygon owns. A new polygon
// has null corners, zero mapping, no material and a zero normal.
class Polygon {
public:
    // Three corners.
    Polygon();
    // n corners; a negative n gives none, and so does a block that cannot be allocated (Resize reports it).
    explicit Polygon(int n);
    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;
    ~Polygon() = default;

    // A fresh block of n corners (null corners, zero mapping); false, leaving no corners, when it cannot be
    // allocated. A negative n counts as 0.
    bool Resize(int n);

    // normal = the normalised (c1 - c0) x (c2 - c0) of corners 0-2; later corners are ignored. A polygon of
    // fewer than 3 corners or with a null one among them keeps its normal.
    void ComputeNormal();
    // Moves each coordinate of corners 1 .. n-1 of set 0 (uv1) or 1 (uv2) by whole units to within half a unit
    // of corner 0's, at a precision of 2^-24. A coordinate that cannot be scaled to 24 fractional bits in 32-bit
    // range (magnitude 128 or more, or not a number) is left as it is.
    void ToFixedUV(int set);
    // For a face whose mapping crosses a wrapped texture's seam: per axis asked for, when corners 0-2 spread by
    // more than 0.8, adds ceil(spread) to each of their coordinates below 0.5.
    void FixMappingWrap(int set, int wrapU, int wrapV);

    // Set 0 is uv1, set 1 uv2; null for any other set.
    Vector2* Mapping(int set) { return set == 0 ? uv1 : (set == 1 ? uv2 : nullptr); }

    std::int32_t cornerCount = 0;
    Vertex** corners = nullptr;
    Vector2* uv1 = nullptr;
    Vector2* uv2 = nullptr;
    Material* material = nullptr;
    Vector3 normal;

private:
    std::unique_ptr<std::uint8_t[]> block_;
};
