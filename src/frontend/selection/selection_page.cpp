// The hero selection page: the row of four heroes, each player's cursor, skins and lock, and its
// texts (traits and stars, or the demo's greyed heroes) and 2D markers.
#include "core/base/log.h"
#include "core/math/angles.h"
#include "core/settings/localization.h"
#include "frontend/hero_selection.h"
#include "frontend/menu/menu_state.h"
#include "render/draw_2d.h"
#include "state/game_context.h"

#include <cmath>

namespace vexa::frontend {
namespace {

// Column h, counted from 0, stands at (h + 1) * 1.0112 - 2.528: -1.5168, -0.5056, 0.5056 and
// 1.5168, even about the middle. drawSelectionMarker repeats these numbers, so a change here must
// be made there too.
constexpr float kColumnStep = 1.0112f;
constexpr float kRowStart = -2.528f;

// Escape leaves the selection for the players page, the set closing back round its bar.
void closeSelection(MenuState& menu) {
    logInfo("menu: the hero selection closed");
    menu.previousPage = HeroSelectionPage;
    menu.page = PlayersPage;
    menu.cursor = 0;
    menu.transitionPending = true;
    menu.backFromSelection = true;
    TweenTable& t = menu.scene.tweens;
    t.turnToUniform(PlayersBarObject, 0, 0, kPi / 2, 0.02f, true, false, false, false);
    t.moveUniform(DoorTopObject, MoveDown, 0.02f, true, false, -1);
    t.moveUniform(DoorBottomObject, MoveUp, 0.02f, true, false, -1);
    t.moveUniform(DoorRightObject, MoveMinusX, 0.02f, true, true, -1);
    t.moveUniform(DoorLeftObject, MovePlusX, 0.02f, true, true, -1);
    t.move(TitleObject, MoveDown, 0.0f, 0.03f, 0.003f, true, false, -1);
    menu.setLight(1.5f, kPi / 10.0f);
}

bool lockedByAnother(const MenuState& menu, int player, int hero) {
    for (int j = 0; j < menu.playerCount; ++j) {
        // Pointing at a hero does not block it; several players may share one until the first of
        // them locks.
        if (j != player && menu.heroLocked[j] && menu.heroChoice[j] == hero) return true;
    }
    return false;
}

bool allLocked(const MenuState& menu) {
    // The result is true for no players at all, but playerTurn asks only after a lock.
    for (int j = 0; j < menu.playerCount; ++j) {
        if (!menu.heroLocked[j]) return false;
    }
    return true;
}

void wearSkin(MenuState& menu, int player, int hero, const std::string& skin) {
    menu.skinNames[player][hero] = skin;
    // The name is kept per player and hero, the preview per hero alone, so it shows the skin of
    // whoever changed it last.
    for (auto& preview : menu.previews) {
        if (preview->hero == hero) preview->skin = skin;
    }
}

// One player's keys; true when this lock moved the page machine to the heroes' last words.
bool playerTurn(MenuState& menu, GameContext& context, int i) {
    const MenuKeys& k = menu.keys;
    int& cursor = menu.heroChoice[i];
    // A sideways key uses up the frame even for a locked player, and right wins over left. The
    // cursor wraps: right of 3 is 0, left of 0 is 3.
    if (k.playerRight[i] || k.playerLeft[i]) {
        if (!menu.heroLocked[i]) cursor = k.playerRight[i] ? (cursor < 3 ? cursor + 1 : 0) : (cursor < 1 ? 3 : cursor - 1);
        return false;
    }
    // Punch is a held level, not an edge: held while moving, it locks the new hero in the next
    // frame without a fresh press, if that hero is free.
    const bool up = k.playerUp[i], down = k.playerDown[i], punch = k.playerPunch[i];
    if (!up && !down && !punch) return false;
    // Checked before skins and lock, so a hero outside the demo can get neither.
    if (context.demo.demo && !demoOffersHero(context.demo, cursor)) {
        if (punch) menu.showNotInDemo(kSelectableHeroes[cursor].name);
        return false;
    }
    // Skins can still be changed after the lock, and a skin key pressed together with punch takes
    // the frame, so the lock waits.
    if (up || down) {
        SkinPictures& skins = menu.skins[cursor];
        if (!skins.names.empty()) wearSkin(menu, i, cursor, up ? skins.next() : skins.previous());
        return false;
    }
    if (menu.heroLocked[i] || lockedByAnother(menu, i, cursor)) return false;
    menu.heroLocked[i] = 1;
    for (auto& preview : menu.previews) {
        if (preview->hero == cursor) preview->select(context);
    }
    // The last player's lock moves the page on; the caller is told, so that it does not also act
    // on Escape.
    if (!allLocked(menu)) return false;
    menu.page = LastWordsPage;
    menu.mouthTimer = 0.0f;
    return true;
}

uint32_t colour(float r, float g, float b) { return render::packColor(r, g, b, 1.0f); }

void drawAt(MenuState& menu, GameContext& context, int font, const std::string& text, float x, float y,
            float spacing, uint32_t rgb) {
    // Alpha is forced to full, so a text is faded by passing a darker colour.
    context.renderWorld->drawText(menu.fonts[font], text, x, y, spacing, rgb | 0xFF000000u, menu.rowBlend, -1, false);
}

void drawCentredAt(MenuState& menu, GameContext& context, int font, const std::string& text, float centre, float y,
                   uint32_t rgb) {
    const render::Font& f = menu.fonts[font];
    const float w = f.metrics != nullptr ? f.textWidth(text, -5.0f) : 7.0f * float(text.size());
    drawAt(menu, context, font, text, centre - w / 2.0f, y, -5.0f, rgb);
}

void drawHeroName(MenuState& menu, GameContext& context, int hero, float x0, float level) {
    const std::string& name = menu.heroTraits[hero].name;
    const render::Font& f = menu.fonts[0];
    const float w = f.metrics != nullptr ? f.textWidth(name, -5.0f) / 2.0f : 7.0f * float(name.size());
    drawAt(menu, context, 0, name, x0 - w - 30.0f, 330.0f, -5.0f, colour(level, level, level));
}

void drawTraits(MenuState& menu, GameContext& context, int hero, float x0, float a) {
    static const std::string labels[3] = {"menu.power", "menu.speed", "menu.technique"};
    const HeroTraits& t = menu.heroTraits[hero];
    const int points[3] = {t.power, t.speed, t.technique};
    for (int row = 0; row < 3; ++row) {
        const float y = 360.0f + 20.0f * float(row);
        drawAt(menu, context, 3, menu.text(context, labels[row]), x0 - 80.0f, y, -5.0f, colour(a, a, 0.7f * a));
    }
    drawHeroName(menu, context, hero, x0, a);
    for (int row = 0; row < 3; ++row) {
        // One star per point, 9 pixels apart: three points give stars at x0 + 5, 14 and 23.
        for (int j = 0; j < points[row]; ++j) {
            drawAt(menu, context, 3, "*", x0 + 5.0f + 9.0f * float(j), 360.0f + 20.0f * float(row), 0.0f,
                   colour(a, a, a));
        }
    }
}

void drawNotInDemo(MenuState& menu, GameContext& context, int hero, float x0, float a) {
    static const std::string notAvailable = "menu.not_available";
    static const std::string inDemo = "menu.in_demo";
    drawHeroName(menu, context, hero, x0, 0.38f * a);
    bool pointed = false;
    for (int j = 0; j < menu.playerCount; ++j) pointed = pointed || menu.heroChoice[j] == hero;
    const float t = menu.noticeFlash;
    uint32_t rgb;
    // Red in the upper half of each 0.2 of noticeFlash: at 0.35 the remainder is 0.15 and the text
    // is red, at 0.25 it is 0.05 and the steady colour shows.
    if (pointed && t > 0.0f && std::fmod(t, 0.2f) > 0.1f) {
        rgb = colour(a, 0.15f * a, 0.1f * a);
    } else {
        const float e = (pointed ? 0.75f : 0.42f) * a;
        rgb = colour(e, 0.97f * e, 0.92f * e);
    }
    drawCentredAt(menu, context, 3, menu.text(context, notAvailable), x0 - 20.0f, 365.0f, rgb);
    drawCentredAt(menu, context, 3, menu.text(context, inDemo), x0 - 20.0f, 385.0f, rgb);
}

uint32_t playerColour(int player, float a) {
    switch (player) {
    case 0: return colour(a, 0.0f, 0.0f);
    case 1: return colour(0.0f, a, 0.0f);
    case 2: return colour(0.0f, 0.0f, a);
    default: return colour(a, a, 0.0f);
    }
}

void drawFlatMarker(MenuState& menu, GameContext& context, int player, float y, float a) {
    // Columns are centred at 128, 256, 384 and 512 of the 640 wide frame.
    const float x0 = float(menu.heroChoice[player] + 1) * 128.0f;
    const float u0 = 44.0f * float(player);
    render::RenderWorld& world = *context.renderWorld;
    world.quads.emplace_back();
    render::makeQuad(world.quads.back(), menu.atlas, {x0 - 40.0f, y + 12.0f}, {x0 + 40.0f, y + 88.0f},
                     {u0 / 256.0f, 50.0f / 256.0f}, {(u0 + 43.0f) / 256.0f, 89.0f / 256.0f}, playerColour(player, a),
                     3);
}

}  // namespace

bool demoOffersHero(const AppConfig::DemoConfig& demo, int hero) {
    const bool offered[4] = {demo.heroMax, demo.heroAlfred, demo.heroBruce, demo.heroLisa};
    // An index outside 0..3 counts as offered, which also keeps the array from being read out of
    // bounds. Whether the demo runs at all is for the callers to test.
    return hero < 0 || hero > 3 || offered[hero];
}

void openHeroSelection(MenuState& menu, GameContext& context) {
    menu.previews.clear();
    for (int h = 0; h < kSelectableHeroCount; ++h) {
        auto preview = std::make_unique<HeroPreview>();
        const Vec3 at{float(h + 1) * kColumnStep + kRowStart, 0.0f, 0.0f};
        // A hero whose preview fails to load is left out and the selection still opens. The list
        // can thus be shorter than four, so previews are found by their hero member and not by
        // position.
        if (context.assets != nullptr && context.textures != nullptr &&
            preview->load(context, h, float(h) * 0.25f - 0.336f, at)) {
            menu.previews.push_back(std::move(preview));
        }
    }
    for (int h = 0; h < kSelectableHeroCount; ++h) requestHeroAssets(menu, context, h);
    logInfo("menu: the hero selection opened ({} heroes)", menu.previews.size());
}

void updateHeroSelection(MenuState& menu, GameContext& context, float dt) {
    bool toLastWords = false;
    // The call stands left of the || so that it runs for each player even after one returned true.
    // When two players punch on the same hero in one frame, the lower index locks it.
    for (int i = 0; i < menu.playerCount; ++i) toLastWords = playerTurn(menu, context, i) || toLastWords;
    for (auto& preview : menu.previews) preview->update(dt);
    // After the last lock the page is already the heroes' last words; closing in the same frame
    // would overwrite it.
    if (menu.keys.escape && !toLastWords) closeSelection(menu);
}

void renderHeroSelection(MenuState& menu, GameContext& context) {
    static const std::string pressPunch = "menu.press_punch_to_select";
    const float a = menu.rowsAlpha;
    menu.drawRow(context, 1, menu.text(context, pressPunch), 26.0f, 30.0f, -5.0f, colour(a, 0.0f, 0.0f));
    for (int i = 0; i < kSelectableHeroCount; ++i) {
        const float x0 = float(i + 1) * 128.0f;
        if (!context.demo.demo || demoOffersHero(context.demo, i)) {
            drawTraits(menu, context, i, x0, a);
        } else {
            drawNotInDemo(menu, context, i, x0, a);
        }
    }
    for (int j = 0; j < menu.playerCount; ++j) {
        // Both marker styles take the same offset, so the motion matches with and without the
        // backdrop.
        const float y = menu.playerBlink[j] * 60.0f;
        if (menu.backdropShown()) {
            drawSelectionMarker(menu, context, j, y, a);
        } else {
            drawFlatMarker(menu, context, j, y, a);
        }
    }
}

}  // namespace vexa::frontend
