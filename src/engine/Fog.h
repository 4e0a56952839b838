#pragma once

#include <cstdint>

#include "engine/Vector3.h"

// The World's fog settings, handed to a rendering device as a whole. Only a device gives the three values and
// the enabled word a meaning.
struct Fog {
    Vector3 colour{0.5f, 0.5f, 0.5f};
    std::int32_t enabled = 0;
    float value1 = 0.5f;
    float value2 = 1.0f;
    float value3 = 0.005f;
};
