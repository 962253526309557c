// Triangle lists of the effects: fans and strips appended to a 16-bit index vector.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::fx {

// For i = 2 .. n-1 the triangle (list[0], list[i-1], list[i]); fewer than 3 entries add nothing.
void appendFan(std::vector<uint16_t>& indices, const uint16_t* list, int n);
// For i = 0 .. n-3 the triangle (list[i], list[i+1], list[i+2]), its last two swapped when i is
// odd, so every triangle of the strip keeps one winding.
void appendStrip(std::vector<uint16_t>& indices, const uint16_t* list, int n);

}  // namespace vexa::fx
