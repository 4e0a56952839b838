#pragma once

#include <cstddef>
#include <vector>

#include "engine/Matrix.h"
#include "engine/Vector3.h"

// The Matrix chunks of one mesh read since its vertices, applied to those vertices once, when the mesh is
// complete. Each chunk moves the vertices into the object's own frame: (position - translation) times its
// rotation. The first chunk is applied as it stands, so a mesh with one Matrix chunk (as every real file has) gets
// exactly the bits of that step; the chunks after it are composed into one transform, which rounds differently
// from applying them one after another.
class MeshMatrices3DS {
public:
    // rotation's translation row is zero; translation is in the engine's axes.
    void Add(const Matrix& rotation, const Vector3& translation);
    // Forgets every chunk read so far: the vertices they would move have been replaced.
    void Clear() { count_ = 0; }
    void Apply(std::vector<Vector3>& vertices) const;

private:
    std::size_t count_ = 0;
    Matrix firstRotation_;
    Vector3 firstTranslation_;
    // Every later chunk in one: its 3x3 part rotates, its row 3 translates.
    Matrix later_;
};
