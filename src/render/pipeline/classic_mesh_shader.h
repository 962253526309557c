// The GLSL sources of "classic.mesh": fixed-function lighting, texturing, alpha test and fog.
#pragma once

namespace vexa::render {

extern const char* const kClassicMeshVertexSource;
// Needs textureAlphaWeighted in front of it.
extern const char* const kClassicMeshFragmentSource;

}  // namespace vexa::render
