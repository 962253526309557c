// GLSL sources of the classic pipeline that more than one program uses.
#pragma once

namespace vexa::render {

// textureAlphaWeighted(sampler2D, vec2): a bilinear filter that weights colours by their alpha,
// for alpha-blended or alpha-tested textures without mipmaps. Put in front of a fragment source.
extern const char* const kTextureAlphaWeightedSource;

}  // namespace vexa::render
