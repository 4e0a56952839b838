#pragma once

#include <cstdint>

#include "engine/Vector3.h"

// Bounds of a geometry or scene object: a box in local coordinates and the largest distance of a vertex from the
// local origin. Bits 0 and 1 of flags mark bounds not yet set; the World's range tests read bit 1.
struct BoundingBox {
    static constexpr std::uint32_t kBit0 = 1u;
    static constexpr std::uint32_t kBit1 = 2u;

    std::uint32_t flags = kBit0 | kBit1;
    Vector3 min;
    Vector3 max;
    float radius = 0.0f;

    void SetEmpty() { flags |= kBit0 | kBit1; }
    void SetBit0() { flags |= kBit0; }
    void SetBit1() { flags |= kBit1; }
};
