#pragma once

// A value from 0 to max inclusive, drawn from the runtime generator (platform/RuntimeRandom.h) so that a seed
// gives the sequence the game itself would draw.
float RandomFloat(float max);
