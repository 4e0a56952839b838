#include "engine/Vector3.h"

#include "engine/Matrix.h"

void Vector3::Normalize()
{
    const float length = Length();
    // A length that is zero, not a number or beyond float's range leaves no direction. For any other length the
    // scaled vector is about 1 long (at most 1.5 when the length is a denormal rounded down), so the scaled length
    // is not measured again: it could never fall outside (0, 2].
    if (length == 0.0f || !std::isfinite(length)) {
        Zero();
        return;
    }
    // The reciprocal stays in double, so each component is rounded once.
    const double inverse = 1.0 / length;
    x = static_cast<float>(x * inverse);
    y = static_cast<float>(y * inverse);
    z = static_cast<float>(z * inverse);
}

Vector3 Vector3::operator*(const Matrix& m) const
{
    return {x * m[0].x + y * m[1].x + z * m[2].x + m[3].x,
            x * m[0].y + y * m[1].y + z * m[2].y + m[3].y,
            x * m[0].z + y * m[1].z + z * m[2].z + m[3].z};
}

Vector3& Vector3::operator*=(const Matrix& m)
{
    *this = *this * m;
    return *this;
}
