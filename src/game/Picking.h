#pragma once

#include "engine/BoundingBox.h"
#include "foundation/PtrArray.h"

class Camera;
class Matrix;
class Object3D;
class Part;
class World;
struct BoundingSphere;

// Where the cursor stands, in screen coordinates.
struct CursorState {
    int x = 0;
    int y = 0;
};

// The installed part whose mesh lies under the cursor: null when no face is hit, when the mesh hit is not
// pickable (a name with '0' as second character) or when no part in parts uses it.
Part* PickPart(const int* viewRect, World* world, Camera* camera, const CursorState& cursor,
               const PtrArray<Part>& parts);

// The box around every visible mesh of the tree from root (root included), in the coordinates of each mesh's
// parent (vertices through the mesh's local matrix, then moved by its position).
BoundingBox ComputeBoundingBox(Object3D* root);

// box = min, then max.
bool SphereIntersectsBox(const Vector3* box, const BoundingSphere& sphere);

// The whole inverse of an affine transform for row vectors: 3x3 part inverted and the translation undone.
// Returns m unchanged when its 3x3 part cannot be inverted.
Matrix AffineInverse(const Matrix& m);

// Puts the picker's ray and result back as constructed, for tests.
void ResetPicking();
