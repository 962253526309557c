// Shared helpers of the HUD, drop-in and exit-menu tests: a headless stage with heroes of the
// pack's descriptions, and the glyph quads a text gives, to compare with what was drawn.
#pragma once

#include "gameplay/stage/stage.h"
#include "gl/texture_cache.h"
#include "render/render_world.h"
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::test {

// The HUD's white, 0xAARRGGBB.
inline constexpr uint32_t kHudWhite = 0xFFFFFFFF;

// Adds a hero of the pack's description for a player, with the texture of skinName as its skin.
inline gameplay::Hero* addHero(HeadlessStage& run, const std::string& hero, int player, const std::string& skinName) {
    gameplay::Stage& s = *run;
    gl::Texture* skin = run.services.textures->get(skinName);
    s.ownedHeroes.push_back(
        std::make_unique<gameplay::Hero>(&s.world, s.characterCache.load(hero), skin, player, Vec3{}, 0.0f));
    s.world.heroes.push_back(s.ownedHeroes.back().get());
    return s.world.heroes.back();
}

// The quads of the text as the HUD draws it, to compare with a drawn run.
inline std::vector<render::Quad2D> hudText(const gameplay::StageHud& hud, const std::string& text, float x, float y,
                                           int font, uint32_t colour, int blend) {
    render::RenderWorld world;
    hud.drawText(world, text, x, y, font, colour, blend);
    return world.quads;
}

// The drawn quads from first hold the text's glyphs: the same corners, texture coordinates
// and colour.
inline ::testing::AssertionResult holdsText(const std::vector<render::Quad2D>& quads, size_t first,
                                            const std::vector<render::Quad2D>& text) {
    if (first + text.size() > quads.size()) {
        return ::testing::AssertionFailure() << "only " << quads.size() - first << " quads for " << text.size();
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const render::Quad2D& a = quads[first + i];
        const render::Quad2D& e = text[i];
        for (int c = 0; c < 4; ++c) {
            if (a.points[c].x != e.points[c].x || a.points[c].y != e.points[c].y || a.uvs[c].x != e.uvs[c].x ||
                a.uvs[c].y != e.uvs[c].y || a.colours[c] != e.colours[c]) {
                return ::testing::AssertionFailure() << "glyph " << i << " differs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vexa::test
