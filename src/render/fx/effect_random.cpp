#include "render/fx/effect_random.h"

namespace vexa::fx {
namespace {

uint32_t randomState = 1;  // main thread only, no lock

}  // namespace

void seedRandom(uint32_t seed) { randomState = seed; }

int nextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

}  // namespace vexa::fx
