/*
 * Finds the face nearest along a world-space ray among the meshes in a World's draw list. Each
 * mesh is tested in its own space: the ray is brought there through the inverse world matrix and
 * checked against the mesh's bounding sphere, then face by face. Each hit is carried back to world
 * space so distances compare across meshes.
 */
#include "game/PickResult.h"

#include "engine/Geometry.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Polygon.h"
#include "engine/World.h"
#include "game/PickRay.h"
#include "game/Picking.h"

PickResult ThePickResult;

bool PickResult::Pick(World* world, PickRay& ray, bool cullBackFaces)
{
    // Cleared first so that a failed pick leaves no result from an earlier one.
    object = nullptr;
    polygon = nullptr;
    if (world == nullptr)
        return false;
    // Hits at 1e7 world units or farther are never kept.
    float best = 1e7f;
    Vector3 bestPoint;
    for (Object3D* item : world->DrawList()) {
        if (item == nullptr || item->Type() != Object3D::kMesh)
            continue;
        auto* mesh = static_cast<Mesh*>(item);
        if (mesh->geometry == nullptr)
            continue;
        const Matrix& toWorld = mesh->worldMatrix;
        const Matrix toLocal = AffineInverse(toWorld);
        PickRay local;
        local.origin = ray.origin * toLocal;
        // The direction is transformed as the difference of two transformed points, so the
        // translation cancels. Normalising makes HitSphere's b and q true distances.
        local.direction = (ray.origin + ray.direction) * toLocal - local.origin;
        local.direction.Normalize();
        // The centre keeps its default value, so the sphere surrounds the mesh's local origin with
        // the mesh's bounds radius.
        BoundingSphere sphere;
        sphere.radius = mesh->bounds.radius;
        if (!local.HitSphere(sphere))
            continue;
        Geometry& geometry = *mesh->geometry;
        for (int p = 0; p < geometry.polygonCount; ++p) {
            if (!local.HitPolygon(geometry.polygons[p], cullBackFaces))
                continue;
            // Distances in world units, so that a scaled mesh is compared fairly with its neighbours.
            const Vector3 worldPoint = local.hitPoint * toWorld;
            const float distance = (worldPoint - ray.origin).Length();
            if (distance < best) {
                best = distance;
                bestPoint = worldPoint;
                object = mesh;
                polygon = &geometry.polygons[p];
            }
        }
    }
    if (object == nullptr)
        return false;
    // Only the caller's ray gets the hit point; the per-mesh local rays are thrown away.
    ray.hitPoint = bestPoint;
    return true;
}
