#pragma once

#include <cassert>

#include "engine/Vector3.h"

// A 4x4 single-precision transform for row vectors: a point (x, y, z) is transformed as the row (x, y, z, 1)
// times the matrix. Rows 0 to 2 hold rotation and scale, row 3 the translation; "the 3x3 part" is x, y, z of
// rows 0 to 2. The fourth column (each row's w) is (0, 0, 0, 1) in every matrix the builders below make.
// A default-constructed matrix is all zeros.
class Matrix {
public:
    // One row: its x, y, z as a Vector3, followed by the fourth-column value w.
    struct Row : Vector3 {
        float w = 0.0f;

        // Sets x, y and z; w stays.
        Row& operator=(const Vector3& v)
        {
            Vector3::operator=(v);
            return *this;
        }
    };

    Row& operator[](int i)
    {
        assert(i >= 0 && i < 4);
        return rows_[i];
    }

    const Row& operator[](int i) const
    {
        assert(i >= 0 && i < 4);
        return rows_[i];
    }

    void SetIdentity() { SetScale(1.0f, 1.0f, 1.0f); }
    void SetScale(float x, float y, float z);

    // Copies only the 3x3 part of m.
    void SetRotationPart(const Matrix& m);

    // 3x3 part = this 3x3 part times m's 3x3 part; row 3 and the fourth column stay.
    void MultiplyRotation(const Matrix& m);

    // 3x3 part = m's 3x3 part times this 3x3 part, computed as inverse(inverse(this) x inverse(m)) so that it
    // rounds as the loaded scenes always have. Returns false, leaving the matrix unchanged, when this or m
    // cannot be inverted.
    bool Rotate(const Matrix& m);

    // Replace the whole matrix (translation 0) by EulerMatrix(a, b, c) / AxisAngleMatrix(axis, angle).
    void RotateEuler(float a, float b, float c);
    void RotateAxis(const Vector3& axis, float angle);

    // Normalises row 0, makes row 1 perpendicular to it and unit, and sets row 2 = row 0 x row 1.
    void Orthonormalise();

    float Determinant() const;

    // Inverts the 3x3 part in place; row 3 (the translation) and the fourth column stay. When the determinant is
    // zero or not finite (or its reciprocal overflows) nothing changes and the result is false.
    bool Invert();

    // 3x3 part = inverse of m's 3x3 part; row 3 and the fourth column = m's. False, leaving this unchanged, when
    // m cannot be inverted.
    bool SetInverse(const Matrix& m);

    // Transposes the 3x3 part; row 3 and the fourth column stay.
    void Transpose3x3();
    // 3x3 part = transpose of m's 3x3 part; row 3 and the fourth column = m's.
    void SetTransposed(const Matrix& m);
    // Only the 3x3 part = transpose of m's 3x3 part.
    void SetTransposed3x3(const Matrix& m);

private:
    Row rows_[4];
};

// Rows (x, 0, 0, 0), (0, y, 0, 0), (0, 0, z, 0), (0, 0, 0, 1).
inline Matrix ScaleMatrix(float x, float y, float z)
{
    Matrix m;
    m[0].Set(x, 0.0f, 0.0f);
    m[1].Set(0.0f, y, 0.0f);
    m[2].Set(0.0f, 0.0f, z);
    m[3].Set(0.0f, 0.0f, 0.0f);
    m[0].w = 0.0f;
    m[1].w = 0.0f;
    m[2].w = 0.0f;
    m[3].w = 1.0f;
    return m;
}

inline void Matrix::SetScale(float x, float y, float z)
{
    *this = ScaleMatrix(x, y, z);
}

inline void Matrix::SetRotationPart(const Matrix& m)
{
    for (int i = 0; i < 3; ++i)
        rows_[i] = static_cast<const Vector3&>(m.rows_[i]);
}

inline void Matrix::MultiplyRotation(const Matrix& m)
{
    const Matrix source = m;
    for (int i = 0; i < 3; ++i) {
        const Vector3 row = rows_[i];
        rows_[i] = source[0] * row.x + source[1] * row.y + source[2] * row.z;
    }
}

Matrix EulerMatrix(float a, float b, float c);
Matrix AxisAngleMatrix(const Vector3& axis, float angle);
float Determinant3x3(const Matrix& m);

// A copy of m with Invert applied: its translation is m's. A matrix that cannot be inverted comes back as it is.
Matrix Inverse(const Matrix& m);

// A copy of m with its 3x3 part transposed.
Matrix Transposed(const Matrix& m);

// a expressed in b's frame: 3x3 part = inverse(b) x a; row 3 = (a.row3 - b.row3) times inverse(b) without
// translation; fourth column b's. When b cannot be inverted, b's 3x3 part stands in for its inverse.
Matrix InverseRelative(const Matrix& a, const Matrix& b);
