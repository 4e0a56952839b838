#pragma once

#include <cstdint>

#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

// A mesh vertex as a Geometry stores it; polygons point at these. Every field starts at zero.
struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector3 colour;
    std::int32_t word = 0;
    Vector4 extra4;
    Vector3 extra3;
    Vector2 mapping;
};
