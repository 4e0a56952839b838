#pragma once

#include <cstdint>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

// The vertex record handed to a rendering device: position, normal, colour, one word and one mapping pair per
// texture-coordinate set. Every field starts at zero.
struct RenderVertex {
    Vector3 position;
    Vector3 normal;
    Vector3 colour;
    std::int32_t word = 0;
    Vector2 uv[2];
};
