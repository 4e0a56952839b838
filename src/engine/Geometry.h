#pragma once

#include <cstdint>
#include <vector>

#include "engine/BoundingBox.h"
#include "engine/Polygon.h"
#include "engine/Vector3.h"
#include "engine/Vertex.h"

class DeviceGeometry;
class Material;
class RenderDevice;

// The vertex and face data of one mesh: an owned array of vertices, an owned array of polygons whose corners
// point into it, and the bounds. Materials are shared, never owned. Corner pointers stay valid while the vertex
// array is not replaced; Allocate, CopyFrom and Weld re-point them themselves.
class Geometry {
public:
    // What Weld leaves in each vertex's mapping.v: the mapping as it was, or the vertex's new index stored as a
    // 32-bit integer in that float's bytes (the car build's welding).
    enum class WeldIndex { kKeepMapping, kStoreInMapping };

    Geometry() = default;
    Geometry(int vertexCountValue, int polygonCountValue);
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;
    ~Geometry();

    // New arrays of vertexCount zeroed vertices and polygonCount three-corner polygons (the old ones are freed);
    // negative counts count as 0. False, leaving the geometry empty, when the arrays cannot be allocated.
    bool Allocate(int vertexCountValue, int polygonCountValue);
    // A copy of other: vertices, polygons (corners re-pointed into this geometry's vertices, materials shared)
    // and bounds. False, leaving this geometry empty, when it cannot be allocated.
    bool CopyFrom(const Geometry& other);

    // The index of vertex in this geometry's vertex array; -1 for null or a vertex of another array.
    int VertexIndex(const Vertex* vertex) const;

    // Each vertex normal becomes the normalised sum of the face normals of the faces using it (recomputed).
    void ComputeNormals();
    // Stores the per-axis minimum and maximum of the vertex positions (starting from the largest float and from
    // the smallest positive normal float, 1.1754944e-38) and the largest distance from the origin as radius.
    void ComputeBounds();
    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;
    // Moves the positions so the centre of their box is the origin; the stored bounds are not updated.
    void Centre();
    // Scales every position by factor; normals and bounds are unchanged.
    void Scale(float factor);
    // Spherical mapping around the origin into set 0 (uv1) or 1 (uv2), then ToFixedUV. A vertex at the origin
    // maps to (0, -0.5). Any other set does nothing.
    void GenerateMapping(int set);
    // Polygon::ToFixedUV on every polygon for set 0 or 1.
    void ToFixedUV(int set);
    // Each distinct non-null material once, in order of first appearance.
    std::vector<Material*> MaterialList() const;

    // Snaps every position to the grid (trunc(c x (1 / tolerance)) x tolerance, in float), merges vertices
    // whose snapped positions are exactly equal (numbered in order of first appearance; the last vertex of a
    // group supplies the record), re-points corners and recomputes normals. Returns the number of vertices
    // removed, or -1, changing nothing, when its working memory cannot be allocated. A tolerance at or below 0 or
    // not a number changes nothing; a coordinate that snaps out of int range snaps to INT_MIN; a coordinate that
    // is not a number never merges. Linear time.
    int Weld(float tolerance, WeldIndex index = WeldIndex::kKeepMapping);

    // Device binding, defined beside the rendering device: Bind asks the device for a binding (releasing one
    // held for another device), Unbind has the device release it; the draw helpers draw debug lines.
    int Bind(RenderDevice* device);
    int Unbind();
    int DrawVertexNormals(RenderDevice* device, const Vector3& colour, float length);
    int DrawFaceNormals(RenderDevice* device, const Vector3& colour, float length);

    // Binding to a rendering device, made and released by the device; null when unbound.
    DeviceGeometry* deviceGeometry = nullptr;
    BoundingBox bounds;
    std::int32_t vertexCount = 0;
    std::int32_t polygonCount = 0;
    Vertex* vertices = nullptr;
    Polygon* polygons = nullptr;

    // Largest float and smallest positive normal float: where ComputeBounds starts.
    static constexpr float kBoundsMinStart = 3.4028235e38f;
    static constexpr float kBoundsMaxStart = 1.1754944e-38f;

private:
    void FreeArrays();
};
