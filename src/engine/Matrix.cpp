/*
 * Builds rotation matrices from Euler angles or from an axis and angle, and inverts, transposes
 * and combines the 3x3 part of a Matrix. Inversion goes through Inverse3x3, which writes only on
 * success, so Invert and SetInverse leave their target unchanged when they fail. Rotate chains
 * three inversions around MultiplyRotation on a copy and commits only when all three succeed.
 * Every 3x3 operation carries row 3 and the fourth column through unchanged, except
 * InverseRelative, which recomputes row 3.
 */
#include "engine/Matrix.h"

#include <cmath>

namespace {

// The adjugate of m's 3x3 part divided by its determinant, into out's 3x3 part. Nothing is written when the
// determinant is zero or not finite, or when its reciprocal overflows.
bool Inverse3x3(const Matrix& m, Matrix& out)
{
    const float det = Determinant3x3(m);
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const float r = 1.0f / det;
    if (!std::isfinite(r))
        return false;
    // All three rows are computed before any of them is stored, so out may be m itself, as it is
    // in Invert.
    const Vector3 row0((m[1].y * m[2].z - m[1].z * m[2].y) * r,
                       (m[2].y * m[0].z - m[2].z * m[0].y) * r,
                       (m[0].y * m[1].z - m[0].z * m[1].y) * r);
    const Vector3 row1((m[1].z * m[2].x - m[1].x * m[2].z) * r,
                       (m[2].z * m[0].x - m[2].x * m[0].z) * r,
                       (m[0].z * m[1].x - m[0].x * m[1].z) * r);
    const Vector3 row2((m[1].x * m[2].y - m[1].y * m[2].x) * r,
                       (m[2].x * m[0].y - m[2].y * m[0].x) * r,
                       (m[0].x * m[1].y - m[0].y * m[1].x) * r);
    out[0] = row0;
    out[1] = row1;
    out[2] = row2;
    return true;
}

} // namespace

Matrix EulerMatrix(float a, float b, float c)
{
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    const float sb = std::sin(b);
    const float cb = std::cos(b);
    const float sc = std::sin(c);
    const float cc = std::cos(c);
    // Starting from identity makes row 3 zero and the fourth column (0, 0, 0, 1); only the 3x3
    // part is overwritten below.
    Matrix m = ScaleMatrix(1.0f, 1.0f, 1.0f);
    // With a = b = c = 0 every sine is 0 and every cosine is 1, so the rows become the unit axes.
    m[0].Set(cc * cb, sc * cb, -sb);
    m[1].Set(cc * sb * sa - sc * ca, sc * sb * sa + cc * ca, cb * sa);
    m[2].Set(cc * sb * ca + sc * sa, sc * sb * ca - cc * sa, cb * ca);
    return m;
}

Matrix AxisAngleMatrix(const Vector3& axis, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    Matrix m = ScaleMatrix(1.0f, 1.0f, 1.0f);
    // The axis is used as given, without normalising. With angle 0 (s = 0, c = 1, t = 0) the
    // result is identity for any axis.
    m[0].Set(t * x * x + c, t * x * y - s * z, t * x * z + s * y);
    m[1].Set(t * x * y + s * z, t * y * y + c, t * y * z - s * x);
    m[2].Set(t * x * z - s * y, t * y * z + s * x, t * z * z + c);
    return m;
}

void Matrix::RotateEuler(float a, float b, float c)
{
    *this = EulerMatrix(a, b, c);
}

void Matrix::RotateAxis(const Vector3& axis, float angle)
{
    *this = AxisAngleMatrix(axis, angle);
}

void Matrix::Orthonormalise()
{
    rows_[0].Normalize();
    // This subtracts the component of row 1 along the now-unit row 0. The old row 2 is discarded
    // and rebuilt from the cross product.
    const float d = rows_[0].Dot(rows_[1]);
    rows_[1] = rows_[1] - rows_[0] * d;
    rows_[1].Normalize();
    rows_[2] = CrossProduct(rows_[0], rows_[1]);
}

float Determinant3x3(const Matrix& m)
{
    return m[0].x * m[1].y * m[2].z + m[0].y * m[1].z * m[2].x + m[0].z * m[1].x * m[2].y -
           m[0].z * m[1].y * m[2].x - m[0].y * m[1].x * m[2].z - m[0].x * m[1].z * m[2].y;
}

float Matrix::Determinant() const
{
    return Determinant3x3(*this);
}

bool Matrix::Invert()
{
    return Inverse3x3(*this, *this);
}

bool Matrix::SetInverse(const Matrix& m)
{
    // The result starts as m, so row 3 and the fourth column come from m; Inverse3x3 replaces only
    // the 3x3 part.
    Matrix result = m;
    if (!Inverse3x3(m, result))
        return false;
    *this = result;
    return true;
}

bool Matrix::Rotate(const Matrix& m)
{
    Matrix inverseM;
    if (!inverseM.SetInverse(m))
        return false;
    // Working on a copy means that a failure at any of the three inversions leaves this matrix as
    // it was.
    Matrix result = *this;
    if (!result.Invert())
        return false;
    result.MultiplyRotation(inverseM);
    if (!result.Invert())
        return false;
    *this = result;
    return true;
}

void Matrix::Transpose3x3()
{
    // The temporary copy is what gets read while this matrix's 3x3 part is overwritten.
    SetTransposed3x3(Matrix(*this));
}

void Matrix::SetTransposed(const Matrix& m)
{
    const Matrix source = m;
    *this = source;
    SetTransposed3x3(source);
}

void Matrix::SetTransposed3x3(const Matrix& m)
{
    // The local copy lets m alias this object: the whole source is saved before any row is
    // written.
    const Matrix source = m;
    for (int i = 0; i < 3; ++i)
        rows_[i].Set(source[0][i], source[1][i], source[2][i]);
}

Matrix Inverse(const Matrix& m)
{
    Matrix result = m;
    // The result of Invert is dropped, so a singular m comes back unchanged.
    result.Invert();
    return result;
}

Matrix Transposed(const Matrix& m)
{
    Matrix result = m;
    result.Transpose3x3();
    return result;
}

Matrix InverseRelative(const Matrix& a, const Matrix& b)
{
    Matrix inverseB = b;
    // The result is ignored: on failure, inverseB stays a plain copy of b.
    Inverse3x3(b, inverseB);
    Matrix result = inverseB;
    result.MultiplyRotation(a);
    // Clearing the translation of inverseB means the offset below is only rotated, not moved.
    inverseB[3].Set(0.0f, 0.0f, 0.0f);
    // With identity 3x3 parts, a at (5, 0, 0) and b at (2, 0, 0), row 3 becomes (3, 0, 0).
    result[3] = (a[3] - b[3]) * inverseB;
    return result;
}
