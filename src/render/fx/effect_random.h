// The effects' random generator: one process-wide state, seeded by the stage load so that a
// replayed stage draws the same sparks. It is separate from the stage's own generator.
#pragma once

#include <cstdint>

namespace vexa::fx {

// Sets the state (1 at process start).
void seedRandom(uint32_t seed);
// One draw, 0 .. 32767: state = state * 214013 + 2531011, then (state >> 16) & 0x7FFF.
int nextRandom();

}  // namespace vexa::fx
