/*
 * A pair of floats used as mapping coordinates, with setting, subtraction in place and indexed
 * access.
 */
#pragma once

#include <cassert>

// A mapping coordinate pair (u, v).
class Vector2 {
public:
    float u = 0.0f;
    float v = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float uValue, float vValue) : u(uValue), v(vValue) {}

    void Set(float uValue, float vValue)
    {
        u = uValue;
        v = vValue;
    }

    Vector2& operator-=(const Vector2& other)
    {
        u -= other.u;
        v -= other.v;
        return *this;
    }

    // 0 is u, 1 is v.
    float& operator[](int i)
    {
        // Only the assert rejects another index; without it any value other than 0 selects v.
        assert(i == 0 || i == 1);
        return i == 0 ? u : v;
    }

    const float& operator[](int i) const
    {
        assert(i == 0 || i == 1);
        return i == 0 ? u : v;
    }
};
