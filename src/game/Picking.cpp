/*
 * Picking helpers built on the shared ray and result. They pick the installed part under the
 * cursor, bound a mesh tree with a box, test a sphere against a box, and invert affine matrices so
 * rays can be carried into mesh space.
 */
#include "game/Picking.h"

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/World.h"
#include "game/PaintOn.h"
#include "game/Part.h"
#include "game/PickRay.h"
#include "game/PickResult.h"

Matrix AffineInverse(const Matrix& m)
{
    Matrix inverse;
    if (!inverse.SetInverse(m))
        return m;
    // The translation row is cleared so the inverse acts as the pure 3x3 inverse. The original
    // translation is then pushed through it and negated. Example: m translates by (5, 0, 0) and
    // inverse has no rotation, so the result translates by (-5, 0, 0).
    inverse[3] = Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 translation = m[3];
    const Vector3 moved = translation * inverse;
    inverse[3] = Vector3(-moved.x, -moved.y, -moved.z);
    return inverse;
}

void ResetPicking()
{
    ThePickRay = PickRay();
    ThePickResult = PickResult();
}

Part* PickPart(const int* viewRect, World* world, Camera* camera, const CursorState& cursor,
               const PtrArray<Part>& parts)
{
    // The cursor is made relative to the view rectangle's corner. Culling is off, so back faces
    // can be picked too.
    ThePickRay.FromScreen(viewRect, camera, cursor.x - viewRect[0], cursor.y - viewRect[1]);
    if (!ThePickResult.Pick(world, ThePickRay, false))
        return nullptr;
    Object3D* hit = ThePickResult.GetObject();
    const char* name = hit->name.c_str();
    // name[0] is tested first so an empty name never reads past its terminator; "a0x" is rejected,
    // "ab" is not.
    if (name[0] != '\0' && name[1] == '0')
        return nullptr;
    // Matches by pointer identity; the first part using the hit mesh wins.
    for (unsigned i = 0; i < parts.Count(); ++i) {
        Part* part = parts[i];
        if (part != nullptr && part->mesh != nullptr && static_cast<Object3D*>(part->mesh) == hit)
            return part;
    }
    return nullptr;
}

BoundingBox ComputeBoundingBox(Object3D* root)
{
    BoundingBox box;
    // Starts inverted so the first vertex sets both min and max; with no visible mesh, min stays
    // at 999999 and max at -999999.
    box.min = Vector3(999999.0f, 999999.0f, 999999.0f);
    box.max = Vector3(-999999.0f, -999999.0f, -999999.0f);
    for (Object3D* node = root; node != nullptr; node = NextNodeDepthFirst(node, root)) {
        if (node->Type() != Object3D::kMesh || !node->IsVisible())
            continue;
        auto* mesh = static_cast<Mesh*>(node);
        if (mesh->geometry == nullptr)
            continue;
        const Geometry& geometry = *mesh->geometry;
        for (int v = 0; v < geometry.vertexCount; ++v) {
            // Vertex through the mesh's local matrix, then moved by its position.
            const Vector3 p = geometry.vertices[v].position * mesh->local + mesh->position;
            for (int axis = 0; axis < 3; ++axis) {
                if (p[axis] < box.min[axis])
                    box.min[axis] = p[axis];
                if (p[axis] > box.max[axis])
                    box.max[axis] = p[axis];
            }
        }
    }
    return box;
}

bool SphereIntersectsBox(const Vector3* box, const BoundingSphere& sphere)
{
    // Sums, per axis, the squared distance from the centre to the box, which is 0 on axes where
    // the centre lies inside the box's range. Touching counts as overlap. Example: box 0..1 on
    // each axis, centre (2, 0.5, 0.5), radius 1: sum = 1, so true.
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float c = sphere.centre[axis];
        if (c < box[0][axis]) {
            const float d = box[0][axis] - c;
            sum += d * d;
        } else if (c > box[1][axis]) {
            const float d = c - box[1][axis];
            sum += d * d;
        }
    }
    return sum <= sphere.radius * sphere.radius;
}
