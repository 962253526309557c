// The in-play heads-up display in the 640 x 480 virtual screen: one 160-unit column per player
// with the hero's name, lives, points, life bar and portrait, and under it the life bar of the
// enemy that player hit last. It owns the HUD picture, its fonts and the overlay's portraits, and
// lends its text and quad drawing to the drop-in display and the exit menu.
#pragma once

#include "render/font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa {
struct GameContext;
}
namespace vexa::gl {
class Texture;
}
namespace vexa::render {
struct RenderWorld;
}

namespace vexa::gameplay {

class Hero;
class Enemy;

struct StageHud {
    // The picture, the fonts, the 2001 pair when the overlay replaces the picture, the portraits.
    void load(GameContext& context);

    void drawHeroPanel(render::RenderWorld& world, const Hero& hero, int lives);
    // Also drains the enemy's shown damage and times its bar out: once per drawn frame.
    void drawEnemyBar(render::RenderWorld& world, Enemy& enemy, float dt, float k);
    // The portrait of a skin in a player's column, not layered.
    void drawPortrait(render::RenderWorld& world, gl::Texture* skin, int column);
    // The overlay's portrait for a skin, or null (none with the classic look).
    gl::Texture* portraitFor(const gl::Texture* skin) const;
    void addQuad(render::RenderWorld& world, gl::Texture* texture, float left, float top, float right, float bottom,
                 float u0, float v0, float u1, float v1, uint8_t blend, uint32_t colour) const;
    // Bit 0 of fontSelect picks the small font.
    void drawText(render::RenderWorld& world, std::string_view text, float x, float y, int fontSelect,
                  uint32_t colour, int blend) const;

    // The font and picture in use: the 2001 ones under the classic look.
    const render::Font& font(bool small) const;
    gl::Texture* picture() const { return classicLook ? panels2001 : panels; }

    gl::Texture* panels = nullptr;       // "panels1.tga"
    gl::Texture* panels2001 = nullptr;   // the asset folder's own, when the overlay replaces it
    render::Font font2001Normal;
    render::Font font2001Small;
    bool classicLook = false;            // rewritten by the stage render every frame
    std::unordered_map<std::string, gl::Texture*> portraits;  // by key: "portrait_max.png" -> max
    render::Font fontNormal;
    render::Font fontSmall;
};

// Gives every 2D quad from first on the depth of a column: clamp(column, 0, 3) / 3.
void layerHudQuads(render::RenderWorld& world, size_t first, int column);
// The overlay's "textures" files named portrait_*.png, in directory order; none without overlay.
std::vector<std::string> listPortraitFiles(GameContext& context);
// The portraits and the HUD picture asked of the texture cache ahead; true when all are ready.
bool preloadPortraits(GameContext& context);

}  // namespace vexa::gameplay
