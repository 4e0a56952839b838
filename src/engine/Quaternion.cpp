/*
 * Quaternion arithmetic that works in place on this. The local helpers give the four-component
 * squared length and the vector-part length. Where a length is zero, the code uses a fixed
 * fallback (1, -1 or 2 pi) instead of dividing by it. Squad is built from three Slerp calls, and
 * ToMatrix and FromMatrix convert to and from the 3x3 rotation part of a Matrix.
 */
#include "engine/Quaternion.h"

#include <cmath>
#include <limits>

namespace {

// 2 pi as the rotation keys have always used it where an angle cannot be taken.
constexpr float kFullTurn = 6.2831855f;
// Added once per spin to the angle that Slerp sweeps.
constexpr float kHalfTurn = 3.1415927f;

float SquaredLength(const Quaternion& q)
{
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
}

float VectorPartLength(const Quaternion& q)
{
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
}

} // namespace

void Quaternion::Normalise()
{
    const float length = std::sqrt(SquaredLength(*this));
    if (length != 0.0f) {
        const float k = 1.0f / length;
        x *= k;
        y *= k;
        z *= k;
        w *= k;
    } else {
        w = 1.0f;
    }
}

void Quaternion::Invert()
{
    const float n = SquaredLength(*this);
    // k = -1/n negates and scales x, y and z while w is scaled by +1/n. With n = 0, k = -1 scales
    // w by 1, so zero stays zero.
    const float k = n != 0.0f ? -1.0f / n : -1.0f;
    x *= k;
    y *= k;
    z *= k;
    w *= -k;
}

void Quaternion::Exp()
{
    const float length = VectorPartLength(*this);
    // Below 0.0001 the ratio sin(l)/l is taken as its limit of 1, which avoids dividing by a
    // near-zero length.
    const float s = length > 0.0001f ? std::sin(length) / length : 1.0f;
    x *= s;
    y *= s;
    z *= s;
    w = std::cos(length);
}

void Quaternion::Log()
{
    const float f = w == 0.0f ? kFullTurn : std::atan2(VectorPartLength(*this), w);
    x *= f;
    y *= f;
    z *= f;
    w = 0.0f;
}

float Quaternion::Length() const
{
    const float length = std::sqrt(SquaredLength(*this));
    return length != 0.0f ? length : 1.0f;
}

void Quaternion::UnitInverse()
{
    // Length never returns 0, so this division is always defined.
    const float k = -1.0f / Length();
    x *= k;
    y *= k;
    z *= k;
    w *= -k;
}

float Quaternion::NormalisedDot(const Quaternion& q) const
{
    // Both lengths are at least nonzero, since Length substitutes 1 for zero.
    return Dot(q) / (q.Length() * Length());
}

void Quaternion::RelativeLog(const Quaternion& q)
{
    Quaternion inverse = *this;
    inverse.Invert();
    const Quaternion d = inverse * q;
    const float length = VectorPartLength(d);
    const float n = SquaredLength(*this);
    float a = n != 0.0f ? std::atan2(length, n) : kFullTurn;
    // With a zero vector length, d's vector part is zero, so the result is zero whatever a is.
    if (length != 0.0f)
        a = a / length;
    *this = {d.x * a, d.y * a, d.z * a, 0.0f};
}

void Quaternion::Slerp(const Quaternion& q1, const Quaternion& q2, float t, int spins)
{
    float c = q1.NormalisedDot(q2);
    float sign = 1.0f;
    // q and -q are the same rotation; a negative dot means q2 lies on the far side, so its weight
    // is negated to take the shorter way.
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float s1;
    float s2;
    // For nearly parallel inputs, sin(theta) approaches 0, so plain linear weights are used
    // instead.
    if (1.0f - c < std::numeric_limits<float>::epsilon()) {
        s1 = 1.0f - t;
        s2 = t;
    } else {
        const float theta = std::acos(c);
        const float phi = theta + static_cast<float>(spins) * kHalfTurn;
        const float sinTheta = std::sin(theta);
        s1 = std::sin(theta - t * phi) / sinTheta;
        s2 = std::sin(t * phi) / sinTheta;
    }
    s2 = s2 * sign;
    *this = {s1 * q1.x + s2 * q2.x, s1 * q1.y + s2 * q2.y, s1 * q1.z + s2 * q2.z, s1 * q1.w + s2 * q2.w};
}

void Quaternion::Squad(const Quaternion& p, const Quaternion& a, const Quaternion& b, const Quaternion& q, float t)
{
    Quaternion outer;
    outer.Slerp(p, q, t, 0);
    Quaternion inner;
    inner.Slerp(a, b, t, 0);
    // The blend weight 2t(1 - t) is 0 at t = 0 and t = 1, which makes the ends exactly those of
    // the outer slerp, p and q.
    Slerp(outer, inner, 2.0f * t * (1.0f - t), 0);
}

void Quaternion::FromAxisAngle(const Vector3& axis, float angle)
{
    const float h = angle * 0.5f;
    const float s = std::sin(h);
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
    w = std::cos(h);
}

Matrix Quaternion::ToMatrix() const
{
    const float n = SquaredLength(*this);
    // Dividing by the squared length yields a rotation matrix even for a non-unit quaternion.
    const float s = n != 0.0f ? 2.0f / n : 1.0f;
    const float xs = x * s;
    const float ys = y * s;
    const float zs = z * s;
    const float wx = w * xs;
    const float wy = w * ys;
    const float wz = w * zs;
    const float xx = x * xs;
    const float xy = x * ys;
    const float xz = x * zs;
    const float yy = y * ys;
    const float yz = y * zs;
    const float zz = z * zs;
    // Starting from identity leaves the translation row and the fourth column as identity.
    Matrix m = ScaleMatrix(1.0f, 1.0f, 1.0f);
    m[0].Set(1.0f - yy - zz, xy + wz, xz - wy);
    m[1].Set(xy - wz, 1.0f - xx - zz, yz + wx);
    m[2].Set(xz + wy, yz - wx, 1.0f - xx - yy);
    return m;
}

void Quaternion::FromMatrix(const Matrix& m)
{
    const float trace = m[0].x + m[1].y + m[2].z;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        // Example: the identity matrix has trace 3, so s = 2, w = 1, and the scale 0.25 gives x =
        // y = z = 0.
        w = s * 0.5f;
        s = 0.5f / s;
        x = (m[1].z - m[2].y) * s;
        y = (m[2].x - m[0].z) * s;
        z = (m[0].y - m[1].x) * s;
        return;
    }
    // The largest diagonal element gives the component that is safest to take a square root for; the others
    // follow from the sums and differences of the off-diagonal pairs.
    int i = 0;
    if (m[1].y > m[0].x)
        i = 1;
    if (m[2].z > m[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    // Example: a half turn about x has diagonal (1, -1, -1), so i = 0 and s = 2, which gives x = 1
    // with y, z and w all 0.
    float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float components[3];
    components[i] = s * 0.5f;
    s = 0.5f / s;
    components[j] = (m[i][j] + m[j][i]) * s;
    components[k] = (m[i][k] + m[k][i]) * s;
    x = components[0];
    y = components[1];
    z = components[2];
    w = (m[j][k] - m[k][j]) * s;
}
