// Blend modes shared by materials and quads: 0 opaque, 1 alpha-tested, 2 alpha blend,
// 3 additive, 4 alpha-weighted additive; 5 and above keep the blend state.
#pragma once

namespace vexa::render {

// Sets the blending of mode and the depth-write mask.
void setBlendMode(int mode, bool depthWrite);

}  // namespace vexa::render
