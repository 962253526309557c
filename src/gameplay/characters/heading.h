// Headings set from a blow or a hold wrap only downwards: they come from a sum of headings in
// -pi..pi and half a turn, which can only pass pi.
#pragma once

namespace vexa::gameplay {

inline float wrapHeadingDown(float heading) { return heading > 3.1416f ? heading - 6.2832f : heading; }

// A change of direction by more than 120 and less than 240 degrees.
inline bool isReversal(float before, float after) {
    const float d = after > before ? after - before : before - after;
    return d > 2.094f && d < 4.189f;
}

}  // namespace vexa::gameplay
