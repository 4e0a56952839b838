#pragma once

#include <cassert>
#include <cmath>

class Matrix;

// A point or direction of the engine: three single-precision components. Every operation works in float, so
// its results are the ones that reach the car files.
class Vector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    void Set(float xValue, float yValue, float zValue)
    {
        x = xValue;
        y = yValue;
        z = zValue;
    }

    void Zero() { Set(0.0f, 0.0f, 0.0f); }

    Vector3 operator+(const Vector3& other) const { return {x + other.x, y + other.y, z + other.z}; }
    Vector3 operator-(const Vector3& other) const { return {x - other.x, y - other.y, z - other.z}; }

    Vector3& operator+=(const Vector3& other)
    {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }

    Vector3& operator-=(const Vector3& other)
    {
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return *this;
    }

    Vector3 operator*(float s) const { return {s * x, s * y, s * z}; }

    Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // Division multiplies by the reciprocal, which rounds differently from three divisions.
    Vector3 operator/(float s) const { return *this * (1.0f / s); }
    Vector3& operator/=(float s) { return *this *= (1.0f / s); }

    bool operator==(const Vector3& other) const { return x == other.x && y == other.y && z == other.z; }

    // 0 is x, 1 is y, 2 is z.
    float& operator[](int i)
    {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    const float& operator[](int i) const
    {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    float Dot(const Vector3& other) const { return x * other.x + y * other.y + z * other.z; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    // Sums the squares and takes the root in double, rounding once to float: a float-only sum loses the last bit
    // of lengths near 1 (a 45-degree unit normal would come out 0.99999994 long).
    float Length() const
    {
        return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
    }

    // Makes the vector unit length. A vector whose length is zero or not a number, or whose scaled length is not
    // in (0, 2], becomes (0, 0, 0).
    void Normalize();

    // The point (x, y, z, 1) times m: rows 0 to 2 of m rotate and scale, row 3 translates.
    Vector3 operator*(const Matrix& m) const;
    Vector3& operator*=(const Matrix& m);
};

inline Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

inline float DotProduct(const Vector3& a, const Vector3& b)
{
    return a.Dot(b);
}

inline Vector3 CrossProduct(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unnormalised normal of the triangle a, b, c: (b - a) x (c - a).
inline Vector3 TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return CrossProduct(b - a, c - a);
}

inline float LengthSquared(const Vector3& v)
{
    return v.LengthSquared();
}

inline float VectorLength(const Vector3& v)
{
    return v.Length();
}
