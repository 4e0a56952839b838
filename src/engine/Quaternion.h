#pragma once

#include <cassert>

#include "engine/Matrix.h"
#include "engine/Vector3.h"

// A rotation quaternion: x, y, z the vector part, w the scalar part. Rotation keys store and interpolate these.
// A default-constructed quaternion is all zeros.
class Quaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue)
    {
    }

    Quaternion Conjugate() const { return {-x, -y, -z, w}; }

    // The Hamilton product this x q.
    Quaternion operator*(const Quaternion& q) const
    {
        return {w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x,
                w * q.w - x * q.x - y * q.y - z * q.z};
    }

    Quaternion& operator*=(const Quaternion& q)
    {
        *this = *this * q;
        return *this;
    }

    Quaternion operator+(const Quaternion& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    Quaternion operator-(const Quaternion& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }

    // 0 is x, 1 y, 2 z, 3 w.
    float& operator[](int i)
    {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    const float& operator[](int i) const
    {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    void SetIdentity() { *this = {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Unit length; a zero quaternion becomes (0, 0, 0, 1).
    void Normalise();
    // Conjugate divided by the squared length; a zero quaternion stays zero.
    void Invert();
    // Vector part v becomes sin|v| / |v| times v, w becomes cos|v|.
    void Exp();
    // Vector part scaled by atan2(|v|, w) (2 pi when w is 0); w becomes 0. The vector part is not divided by its
    // length: rotation keys depend on this form.
    void Log();
    // The four-component length; 1.0 for a zero quaternion.
    float Length() const;
    // Conjugate divided by Length().
    void UnitInverse();
    float NormalisedDot(const Quaternion& q) const;
    float Dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    // The logarithm of inverse(this) x q, scaled by atan2 over this quaternion's squared length, as the rotation
    // keys build their control points.
    void RelativeLog(const Quaternion& q);
    // Spherical interpolation from q1 (t = 0) to q2 (t = 1), taking the shorter way round, plus spins half turns.
    void Slerp(const Quaternion& q1, const Quaternion& q2, float t, int spins);
    // Spline through the segment p to q with inner control points a and b.
    void Squad(const Quaternion& p, const Quaternion& a, const Quaternion& b, const Quaternion& q, float t);
    // Rotation by angle (radians) about axis, which is used as given, not normalised.
    void FromAxisAngle(const Vector3& axis, float angle);
    // The rotation matrix (translation 0) for row vectors.
    Matrix ToMatrix() const;
    // The quaternion of the rotation in m's 3x3 part.
    void FromMatrix(const Matrix& m);
};
