#pragma once

// The C runtime generator of the original platform, kept because part conditions, paint-on texture names and the
// jobs build draw their values from it and those values reach the output files. One process-wide seed.

constexpr int kRuntimeRandMax = 0x7FFF;

// seed = seed * 214013 + 2531011 (mod 2^32); returns (seed >> 16) & 0x7FFF. The seed starts at 1.
int RuntimeRand();

// Restarts the sequence; RuntimeSrand(1) gives the sequence of a fresh process.
void RuntimeSrand(unsigned seed);
