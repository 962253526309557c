// The high-resolution performance counter every frame measurement uses.
#pragma once

#include <cstdint>

namespace vexa {

uint64_t perfCounter();
uint64_t perfFrequency();

// Milliseconds from earlier to later: the unsigned difference in double precision.
inline double spanMs(uint64_t earlier, uint64_t later, uint64_t frequency) {
    return static_cast<double>(later - earlier) * 1000.0 / static_cast<double>(frequency);
}

}  // namespace vexa
