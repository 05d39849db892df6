// The engine's pseudo-random generator: WELL512a, seeded through a 16-bit linear congruential
// expansion. One global state, used on the main thread; the rollback layer saves and restores it whole.
#pragma once

#include <cstdint>

struct RandomState
{
    uint32_t words[16];
    uint32_t index; // 0 to 15
    uint32_t seed;  // the seed last set
};
static_assert(sizeof(RandomState) == 72, "the state is saved as 72 raw bytes");

// Starts out as seeding with 0 leaves it.
extern RandomState g_RandomState;

// Fills the 16 words from the seed (each word below 65536) and resets the index.
void Random_SetSeed(uint32_t seed);
// One WELL512a step; its output.
uint32_t Random_NextUInt32();
// One step u; u * 2^-32 * x, a value in [0, x).
double Random_NextReal(double x);
// One step u; u modulo |n|, or u itself when n is 0.
uint32_t Random_NextInt(int32_t n);
// Copy the whole global state out or in. A restored index is taken modulo 16.
void Random_GetState(RandomState& out);
void Random_SetState(const RandomState& state);
