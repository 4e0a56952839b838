#pragma once

#include <array>

// Four floats carried inside a Vertex and copied as one array; the engine does no arithmetic on them.
struct Vector4 {
    std::array<float, 4> values{};
};
