/*
 * Draws the flat layer over the stage picture: the exit menu alone in its own phase, otherwise, in
 * play without a backdrop, the hero panels, the enemy bars and last the join display.
 */
#include "gameplay/stage/stage.h"

#include "gl/texture_cache.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <string>

namespace vexa::gameplay {

void Stage::drawHudLayer(render::RenderWorld& out) {
    if (phase == PhaseExitMenu) {
        exitMenu.draw(out, hud, *context);
        return;
    }
    if (phase == PhasePlay && !backdrop) {
        drawHud(out);
    }
}

void Stage::drawHud(render::RenderWorld& out) {
    for (const Hero* hero : world.heroes) {
        // A player number outside 0 to 3 falls back to 0, which keeps the lives lookup in range.
        const int player = hero->player >= 0 && hero->player < 4 ? hero->player : 0;
        hud.drawHeroPanel(out, *hero, world.players[player].lives);
    }
    for (Enemy* enemy : world.enemies) {
        hud.drawEnemyBar(out, *enemy, world.worldDt, world.k);
    }
    gl::Texture* portraits[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4 && context->textures; ++i) {
        portraits[i] = context->textures->get(std::string(heroName(i)) + ".bmp");
    }
    playerJoin.draw(out, world, hud, portraits);
}

}  // namespace vexa::gameplay
