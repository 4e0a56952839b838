#pragma once

// An approximate 1 / sqrt(x) from one table read and two integer operations, for the per-vertex lighting. x
// must be positive and normal: sign, zero, infinity and denormals are not handled. The result keeps the 12
// leading mantissa bits of the true value, rounded; inputs just under 1.0 give exactly 1.0.
float FastInvSqrt(float x);
