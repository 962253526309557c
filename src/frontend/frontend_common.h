// What the frontend screens share: their two bitmap fonts, textures and texts looked up through
// the context (a run without a window has no texture cache), the hero table, and the developer
// switches they read.
#pragma once

#include <string>
#include <string_view>

namespace vexa {
struct GameContext;
}
namespace vexa::gl {
class Texture;
}
namespace vexa::render {
class Font;
}

namespace vexa::frontend {

// The frontend's heroes in their order.
constexpr const char* heroIds[4] = {"max", "alfred", "bruce", "lisa"};
// The index of a hero id in the table, -1 when it is not there.
int findHero(std::string_view id);

// The menu font "text1.tga" (14 x 17 cells from (0, 0) of a 128 x 128 atlas) at a scale.
void initTextFont(render::Font& font, gl::Texture* atlas, float scale);
// The HUD font "panels1.tga" (8 x 12 cells from (1, 25) of a 256 x 256 atlas).
void initPanelsFont(render::Font& font, gl::Texture* atlas);

// The named texture of the run's cache, null without one or when it is missing.
gl::Texture* frontendTexture(GameContext& context, std::string_view name);
// The text of a key in the player's language; the key itself without texts.
std::string frontendText(GameContext& context, const std::string& key);

// VEXA_AUTOPLAY is set: the screens advance by themselves.
bool autoplaySet();
// The steps per frame of VEXA_SIMSTEPS, read once: at least 1, 1 when unset.
int simSteps();

}  // namespace vexa::frontend
