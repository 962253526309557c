// Headings set from a blow or a hold wrap only downwards: they come from a sum of headings in
// -pi..pi and half a turn, which can only pass pi.
#pragma once

namespace vexa::gameplay {

inline float wrapHeadingDown(float heading) { return heading > 3.1416f ? heading - 6.2832f : heading; }

}  // namespace vexa::gameplay
