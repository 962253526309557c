// The steps of a stage's load past its description, each reading its own keys of the
// description (effects, weapons, sky, rain, ambient sounds, title, music, preload, path data),
// and the small readers they share.
#pragma once

#include "core/math/vec3.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::gl {
class Texture;
}
namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::gameplay {

class Stage;

// A string of hexadecimal digits as an unsigned number; "invalid stoul argument" without a digit
// at its start, "stoul argument out of range" beyond 32 bits.
uint32_t hexColor(const nlohmann::json& value);
// The three numbers at indices 0 to 2 of a list; false (out unchanged) for anything shorter.
bool vec3FromJson(const nlohmann::json& value, Vec3& out);
// An emitter's "collision": "inelastic" 2, "elastic" 1, anything else 0.
int32_t collisionMode(const std::string& text);
// The rain's level for the settings' atmosphere detail: 0 (no rain) up to 1, then 1, 2, 3.
int32_t rainLevel(int32_t atmosphereDetail);
// Appends the model's materials (once, or once per skin for materials that take the skin) and
// every primitive of its meshes to the world's preload lists.
void preloadModel(render::RenderWorld& world, const scene::Model& model, const std::vector<gl::Texture*>& skins);

void loadFlashesAndSparks(Stage& stage);
void loadEmitters(Stage& stage);
void layWeapons(Stage& stage);
void loadSky(Stage& stage);
void loadRain(Stage& stage);
void startAmbientSounds(Stage& stage);
void loadTitle(Stage& stage);
void startMusic(Stage& stage);
void preloadStage(Stage& stage);
void computePathData(Stage& stage);

}  // namespace vexa::gameplay
