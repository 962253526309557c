// GfxLibrary: the stage's flash and spark animations, ten effect types read from the "gfx"
// section of the stage description, and their loading into sprite sets as evenly timed keys.
#pragma once

#include "core/math/vec3.h"
#include "render/fx/sprite_set.h"

#include <nlohmann/json.hpp>

#include <array>
#include <vector>

namespace vexa::gl {
class TextureCache;
}

namespace vexa::fx {

constexpr int kGfxTypes = 10;

struct GfxLibrary {
    std::array<std::vector<SpriteFrame>, kGfxTypes> effects;  // by effect type 0 .. 9
    std::vector<Vec3> positions;                              // "positions" / "Gfx1Position"
};

// The type's key in the "gfx" object and the seconds its frames are spread over.
const char* gfxTypeKey(int type);
float gfxTypeDuration(int type);

// Refills out from the section (an empty object when the description has none). A malformed
// section throws the JSON library's type errors, or "invalid stoul argument" / "stoul argument
// out of range" for a bad colour, and leaves out partly filled.
void readGfxLibrary(GfxLibrary& out, const nlohmann::json& gfx, gl::TextureCache& textures);

// Replaces the set's keys with the type's frames at i x duration / n; a type outside 0 .. 9
// leaves the set alone.
void fillEffect(const GfxLibrary& library, SpriteSet* set, int type);

}  // namespace vexa::fx
