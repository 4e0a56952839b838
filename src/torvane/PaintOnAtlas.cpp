/*
 * Lays out the paint-on atlas: meshes whose names start with '$' and carry paint-on polygons get
 * first-set map coordinates, either by rescaling their own mapping or by a planar projection, and
 * are then scaled and shifted into one cell of a grid on the unit square. Both mapping steps fill
 * a Bounds from the coordinates they make and stretch by ScaleOver, so each mesh reaches the
 * layout with coordinates starting at 0.
 */
#include "torvane/PaintOnAtlas.h"

#include "engine/Geometry.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "foundation/Debug.h"
#include "game/PaintOn.h"
#include "torvane/DevAuto.h"

#include <cmath>
#include <vector>

namespace {

constexpr float kBoundStart = 9999.0f;
constexpr float kProjectionDistance = 1000.0f;

// Starts inverted so that the first added coordinate sets both min and max in u and v.
struct Bounds {
    Vector2 min{kBoundStart, kBoundStart};
    Vector2 max{-kBoundStart, -kBoundStart};

    void Add(const Vector2& uv)
    {
        for (int i = 0; i < 2; ++i) {
            if (uv[i] > max[i])
                max[i] = uv[i];
            if (uv[i] < min[i])
                min[i] = uv[i];
        }
    }
};

// factor / span, or 0 when the span is empty (or the quotient not finite), so no coordinate becomes NaN.
double ScaleOver(double factor, float span)
{
    const double scale = factor / span;
    // For example, factor 0.99 over a span of 2 gives 0.495; a span of 0 or less gives 0.
    return span > 0.0f && std::isfinite(scale) ? scale : 0.0;
}

bool HasPaintOnPolygon(const Geometry& geometry)
{
    for (int i = 0; i < geometry.polygonCount; ++i) {
        if (IsPaintOnMaterial(geometry.polygons[i].material))
            return true;
    }
    return false;
}

}  // namespace

void NormaliseMeshMapping(Mesh& mesh)
{
    Geometry& geometry = *mesh.geometry;
    Bounds bounds;
    for (int i = 0; i < geometry.polygonCount; ++i) {
        for (int c = 0; c < 3; ++c) {
            Vector2& uv = geometry.polygons[i].uv1[c];
            uv.v = -uv.v;
            bounds.Add(uv);
        }
    }
    const double su = ScaleOver(kAtlasCellScale, bounds.max.u - bounds.min.u);
    const double sv = ScaleOver(kAtlasCellScale, bounds.max.v - bounds.min.v);
    for (int i = 0; i < geometry.polygonCount; ++i) {
        for (int c = 0; c < 3; ++c) {
            Vector2& uv = geometry.polygons[i].uv1[c];
            // Shift to the lower bound, then scale: u from -1 to 1 spans 2, su is 0.495, and u = 1
            // becomes (1 + 1) * 0.495 = 0.99.
            uv -= bounds.min;
            uv.u = static_cast<float>(uv.u * su);
            uv.v = static_cast<float>(uv.v * sv);
        }
    }
}

void ProjectMeshMappingPlanar(Mesh& mesh)
{
    Geometry& geometry = *mesh.geometry;
    geometry.ComputeNormals();

    Vector3 normal;
    int count = 0;
    for (int i = 0; i < geometry.polygonCount; ++i) {
        if (IsPaintOnMaterial(geometry.polygons[i].material)) {
            // Each paint-on normal is taken through the local matrix, so the mean lies in the same
            // frame as the corner positions projected below.
            normal += geometry.polygons[i].normal * mesh.local;
            ++count;
        }
    }
    // Without paint-on polygons the mapping is left as it was.
    if (count == 0)
        return;
    normal = normal / static_cast<float>(count);
    normal.Normalize();
    if (normal.LengthSquared() == 0.0f)
        normal.Set(0.0f, 0.0f, 1.0f);

    Matrix basis;
    basis.SetIdentity();
    basis[0] = Vector3(1.0f, 0.0f, 0.0f);
    basis[2] = normal;
    basis[1] = CrossProduct(normal, basis[0]);
    if (basis[1].LengthSquared() == 0.0f) {
        basis[0] = Vector3(0.0f, 1.0f, 0.0f);
        basis[1] = CrossProduct(normal, basis[0]);
    }
    // x is rebuilt as y × normal so the three rows stand at right angles; after Invert the matrix
    // takes a point into the plane's frame, whose x and y become u and v.
    basis[0] = CrossProduct(basis[1], normal);
    basis[1].Normalize();
    basis[0].Normalize();
    basis.Invert();

    Bounds bounds;
    const Vector3 reach = kProjectionDistance * normal;
    for (int i = 0; i < geometry.polygonCount; ++i) {
        Polygon& polygon = geometry.polygons[i];
        if (!IsPaintOnMaterial(polygon.material))
            continue;
        for (int c = 0; c < 3; ++c) {
            const Vector3 point = polygon.corners[c]->position * mesh.local;
            const Vector3 ahead = point + reach;
            const Vector3 behind = point - reach;
            const Vector3 along = ahead - behind;
            // t solves normal · (behind + along t) = 0: for normal (0, 0, 1) and point (2, 3, 5),
            // behind is (2, 3, -995), along (0, 0, 2000), t = 0.4975 and onPlane (2, 3, 0).
            const float t = -normal.Dot(behind) / along.Dot(normal);
            Vector3 onPlane = behind + along * t;
            onPlane *= basis;
            polygon.uv1[c].Set(onPlane.x, onPlane.y);
            bounds.Add(polygon.uv1[c]);
        }
    }
    const float su = static_cast<float>(ScaleOver(1.0, bounds.max.u - bounds.min.u));
    const float sv = static_cast<float>(ScaleOver(1.0, bounds.max.v - bounds.min.v));
    for (int i = 0; i < geometry.polygonCount; ++i) {
        Polygon& polygon = geometry.polygons[i];
        if (!IsPaintOnMaterial(polygon.material))
            continue;
        for (int c = 0; c < 3; ++c) {
            polygon.uv1[c].u = (polygon.uv1[c].u - bounds.min.u) * su;
            polygon.uv1[c].v = (polygon.uv1[c].v - bounds.min.v) * sv;
        }
    }
}

void DevAuto::LayoutPaintOnAtlas()
{
    std::vector<Mesh*> meshes;
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        Mesh* mesh = autoMeshes[i];
        const char* meshName = mesh->name.c_str();
        // An empty name fails at its terminating character, so every kept name has at least its
        // '$' and Length() - 1 below is a valid index.
        if (meshName[0] == '$' && HasPaintOnPolygon(*mesh->geometry))
            meshes.push_back(mesh);
    }
    const int n = static_cast<int>(meshes.size());
    if (n == 0)
        return;
    if (n > kMaxPaintOnMeshes) {
        QenStr text;
        text.Format("Too many paint-on meshes: %d (at most %d)", n, kMaxPaintOnMeshes);
        Fatal(text);
        return;
    }

    for (Mesh* mesh : meshes) {
        const QenStr meshName(mesh->name.c_str());
        // A name ending in '*' keeps its own mapping, only rescaled; any other name is projected.
        if (meshName[meshName.Length() - 1] == '*')
            NormaliseMeshMapping(*mesh);
        else
            ProjectMeshMappingPlanar(*mesh);
    }

    // The grid has a rows of b cells: a is the rounded square root and b the fewest columns that
    // cover n; for n = 5, a = 2 and b = 3.
    const int a = static_cast<int>(std::sqrt(static_cast<double>(n)) + 0.5);
    int b = a;
    while (a * b < n)
        ++b;
    // Each cell gives up one gap per column or row: for b = 3, cu = (1 - 3 * 0.078125) / 3 ≈
    // 0.255; for a = 2, cv = 0.421875.
    const float cu = static_cast<float>((1.0 - b * kAtlasGap) / b);
    const float cv = static_cast<float>((1.0 - a * kAtlasGap) / a);
    const double su = cu * kAtlasCellScale;
    const double sv = cv * kAtlasCellScale;

    float ou = 0.0f;
    float ov = 0.0f;
    for (Mesh* mesh : meshes) {
        Geometry& geometry = *mesh->geometry;
        for (int i = 0; i < geometry.polygonCount; ++i) {
            Polygon& polygon = geometry.polygons[i];
            if (!IsPaintOnMaterial(polygon.material))
                continue;
            for (int c = 0; c < 3; ++c) {
                Vector2& uv = polygon.uv1[c];
                uv.u = ou + static_cast<float>(uv.u * su);
                uv.v = ov + static_cast<float>(uv.v * sv);
            }
        }
        // Cells run along u and wrap to the next row once the offset passes 1 - cu: with n = 5,
        // after the third mesh ou = 1.0 > 0.745, so meshes four and five start at ov = 0.5.
        ou = static_cast<float>(cu + kAtlasGap + ou);
        if (1.0 - cu < ou) {
            ou = 0.0f;
            ov = static_cast<float>(cv + kAtlasGap + ov);
            if (1.0 - cv < ov)
                break;
        }
    }
}
