#include "engine/RandomFloat.h"

#include "platform/RuntimeRandom.h"

float RandomFloat(float max)
{
    // Double precision as written: rand() / 32767.0 * max, rounded to float once at the end.
    return static_cast<float>(RuntimeRand() / 32767.0 * max);
}
