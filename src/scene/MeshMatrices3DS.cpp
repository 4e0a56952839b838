/*
 * Holds a mesh's Matrix chunks. Add keeps the first as it stands and folds each later one into
 * later_. Apply moves the vertices by the first, then by later_.
 */
#include "scene/MeshMatrices3DS.h"

void MeshMatrices3DS::Add(const Matrix& rotation, const Vector3& translation)
{
    if (count_++ == 0) {
        firstRotation_ = rotation;
        firstTranslation_ = translation;
        later_.SetIdentity();
        return;
    }
    // (p A + d - t) R = p (A R) + (d - t) R.
    later_[3] = (Vector3(later_[3]) - translation) * rotation;
    later_.MultiplyRotation(rotation);
}

void MeshMatrices3DS::Apply(std::vector<Vector3>& vertices) const
{
    if (count_ == 0) return;
    for (Vector3& vertex : vertices) vertex = (vertex - firstTranslation_) * firstRotation_;
    // With one chunk, later_ is still the identity, so this pass is skipped.
    if (count_ == 1) return;
    for (Vector3& vertex : vertices) vertex *= later_;
}
