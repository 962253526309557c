// The menu's way into a game and out of the program: the title, the main bar, the game type, the
// network page, the number of players, the new game, quitting, and the demo's notices.
#include "frontend/menu/menu_state.h"

#include "core/base/log.h"
#include "core/math/angles.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "core/window/window.h"
#include "frontend/hero_selection.h"
#include "frontend/screens.h"
#include "frontend/user_bindings.h"
#include "gl/texture.h"
#include "io/input/input.h"
#include "render/draw_2d.h"
#include "state/flow.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::frontend {
namespace {

constexpr int kTopRowTwo = 31;  // the scancode of the top row's 2; 3 to 9 follow it

// Directions and pause don't count as actions.
bool holdsAction(const PlayerInput& p) {
    return p.superBlow || p.punch || p.kick || p.jump || p.backJump || p.run;
}

// Looks at every player's input, so any of them can leave the title.
bool someoneHoldsAction(const Input* input) {
    if (input == nullptr) return false;
    for (const PlayerInput& p : input->playerInputs) {
        if (holdsAction(p)) return true;
    }
    return false;
}

// Key 0 is no key in SDL's scancodes, so the search starts at 1; anyPressed is asked last.
bool anyKeyPressed(const Input* input) {
    if (input == nullptr) return false;
    for (int key = 1; key < 512; ++key) {
        if (input->keyPressed(key)) return true;
    }
    return input->anyPressed();
}

// The demo's limit on players: its own, or the menu's when it names none.
int demoPlayers(const GameContext& context, int maxPlayers) {
    return context.demo.players < 1 ? maxPlayers : context.demo.players;
}

}  // namespace

// Leaves on a menu key, a newly pressed key or an action that has just begun. Confirm, back and
// any other key do the same here.
void MenuState::titlePage(GameContext& context) {
    const bool holding = someoneHoldsAction(context.input);
    // An action already held in the last update doesn't count, so a button kept down from earlier
    // must be let go and pressed again.
    const bool leave = keys.confirm || keys.back || anyKeyPressed(context.input) || (holding && !actionLatch);
    // Updated before the early return, since the next update compares against it.
    actionLatch = holding;
    if (!leave) return;
    previousPage = TitlePage;
    page = MainPage;
    swingIn(FirstBarObject);
    setLight(1.5f, kPi / 10.0f);
}

// Face 0 leads to the game type, face 1 quits and face 2 leads to the options. Escape quits too,
// but a confirm in the same update goes first.
void MenuState::mainPage(GameContext& context) {
    constexpr int bar = FirstBarObject;
    turnCarousel(bar, 3);
    if (keys.confirm) {
        previousPage = MainPage;
        if (cursor == 0) {
            page = GameTypePage;
            swingOut(bar, kPi);
            swingIn(bar + 1);
        } else if (cursor == 1) {
            quit(context, true);
        } else {
            swingOut(bar, kPi);
            swingIn(FirstBarObject + 3);
            page = OptionsPage;
        }
        // The next page's choices start at 0, so the cursor is cleared once the branch has been
        // chosen.
        cursor = 0;
        return;
    }
    if (keys.escape) quit(context, false);
}

// Settings are saved before the next state, the closing credits, is set. chosen changes nothing
// but the log text.
void MenuState::quit(GameContext& context, bool chosen) {
    logInfo("menu: quit ({})", chosen ? "QUIT" : "Esc");
    saveAndApply(context);
    context.setNextState(makeClosingCredits());
}

// Choice 0 leads to the number of players, 1 to the network page, and 2 or the back key to the
// main bar.
void MenuState::gameTypePage(GameContext& context) {
    constexpr int bar = FirstBarObject + 1;
    turnCarousel(bar, 3);
    if (keys.confirm && cursor == 0) {
        cursor = 0;
        previousPage = GameTypePage;
        page = PlayersPage;
        swingOut(bar, 0.0f);
        swingIn(PlayersBarObject);
    } else if (keys.confirm && cursor == 1) {
        // A demo without network play stays on this page with the cursor unmoved, so
        // updateDemoNotices keeps the notice up.
        if (context.demo.demo && !context.demo.network) {
            showNotInDemo("network game");
            return;
        }
        cursor = 0;
        previousPage = GameTypePage;
        page = NetworkPage;
        // Cleared on entry so that the message from an earlier visit doesn't show before a row is
        // confirmed.
        networkUnavailableShown = false;
        swingOut(bar, 0.0f);
        openDoors(false);
        rowsAlpha = 0.0f;
        setLight(0.5f, kPi / 7.0f);
    } else if ((keys.confirm && cursor == 2) || keys.back) {
        backToMain();
    }
}

// Shared way back to the main bar, where the cursor starts at face 0 again.
void MenuState::backToMain() {
    page = MainPage;
    swingOut(FirstBarObject + 1, 0.0f);
    swingIn(FirstBarObject);
    cursor = 0;
}

// Confirming either of the first two rows just turns on the message that drawNetworkPage shows;
// row 2 and the back key return to the game type.
void MenuState::networkPage(GameContext&) {
    stepCursor(2);
    if (keys.confirm && cursor < 2) {
        networkUnavailableShown = true;
    } else if ((keys.confirm && cursor == 2) || keys.back) {
        previousPage = NetworkPage;
        page = GameTypePage;
        returnToCarousel(FirstBarObject + 1, 0.016f);
    }
}

void MenuState::playersPage(GameContext& context) {
    // Done once after a return from the hero selection: its previews and the street are dropped
    // here, and the flag is cleared so that later updates skip this.
    if (backFromSelection) {
        backFromSelection = false;
        previews.clear();
        streetShown = false;
    }
    // Without a model the bar is treated as having five sides, which keeps the division by sides
    // in turnPlayerBar valid.
    turnPlayerBar(PlayersBarObject, scene.playersBar.model ? scene.playersBar.sides : 5);
    if (keys.confirm && cursor < maxPlayers) {
        const int count = cursor + 1;
        // Compared with the count, not the cursor: with a limit of 2, cursor 2 means three players
        // and is refused.
        if (context.demo.demo && demoPlayers(context, maxPlayers) < count) {
            showNotInDemo(fmt::format("{} players", count));
            return;
        }
        playerCount = count;
        page = HeroSelectionPage;
        // Each player starts unlocked on the hero of his own number, so no two begin on the same
        // one.
        for (int i = 0; i < playerCount; ++i) {
            heroLocked[i] = 0;
            heroChoice[i] = i;
        }
        // The call receives this whole menu state, so the count, choices and page are filled in
        // before it.
        openHeroSelection(*this, context);
        swingOut(PlayersBarObject, 0.0f);
        openDoors(true);
        streetShown = true;
        rowsAlpha = 0.0f;
        setLight(2.0f, kPi / 6.0f);
        cursor = 0;
    } else if (keys.confirm || keys.back) {
        backToGameType();
    }
}

// Moves the cursor one choice and turns the bar by as many faces as lie between. With 5 sides and
// maxPlayers 2, the back choice is on face 4: down from choice 1 passes (5 + 4 - 1) % 5 = 3 faces,
// 216 degrees, and up from choice 0 passes (5 + 0 - 4) % 5 = 1 face, 72 degrees the other way.
void MenuState::turnPlayerBar(int bar, int sides) {
    // Choices 0 .. maxPlayers - 1 stand on their own faces, the back choice on the last one: a
    // face without a choice is passed in the same move.
    const auto face = [&](int choice) { return choice == maxPlayers ? sides - 1 : choice; };
    if (keys.up) {
        const int next = cursor == 0 ? maxPlayers : cursor - 1;
        // Adding sides first keeps the remainder from being negative when the move wraps round.
        turnBar(bar, float((sides + face(cursor) - face(next)) % sides) * (-2.0f * kPi / float(sides)));
        cursor = next;
    } else if (keys.down) {
        const int next = cursor == maxPlayers ? 0 : cursor + 1;
        turnBar(bar, float((sides + face(next) - face(cursor)) % sides) * (2.0f * kPi / float(sides)));
        cursor = next;
    }
}

// The bar swings out by pi here, the opposite way to the 0 used when going on to the hero
// selection.
void MenuState::backToGameType() {
    page = GameTypePage;
    cursor = 0;
    swingOut(PlayersBarObject, kPi);
    swingIn(FirstBarObject + 1);
}

// Writes settings and bindings, builds a fresh game with four player slots and passes it to
// flow::newGame. The slots must be complete before that call, which comes last.
void MenuState::newGame(GameContext& context) {
    saveAndApply(context);
    saveUserBindings(context);
    // A new Game value drops whatever an earlier game left in the context.
    context.game = GameContext::Game{};
    context.game.playerCount = playerCount;
    for (int i = 0; i < 4; ++i) {
        // Slots beyond the player count are filled too, with the hero of their own number, but
        // stay inactive.
        const int hero = i < playerCount ? heroChoice[i] : i;
        GameContext::PlayerSlot& slot = context.game.players[i];
        slot.hero = kSelectableHeroes[hero].name;
        slot.skin = skinNames[i][hero];
        slot.life = 100;
        slot.points = 0;
        // Without settings a player gets 3 lives and 2 continues.
        slot.lives = context.settings != nullptr ? context.settings->lives : 3;
        slot.continues = context.settings != nullptr ? context.settings->credits : 2;
        slot.active = i < playerCount;
    }
    int stage = 0;
    // Outside the demo, a digit held on the top row picks the stage: 2 gives stage 1 and 9 gives
    // stage 8. With several held the lowest wins; with none the stage stays 0.
    if (!context.demo.demo && context.input != nullptr) {
        for (int key = 0; key < 8; ++key) {
            if (context.input->keyDown(kTopRowTwo + key)) {
                stage = key + 1;
                break;
            }
        }
    }
    flow::newGame(context, stage);
}

// Restarts the 0.6 second flash at every refused choice. The log line is written when no flash is
// running, so quick repeated presses give one entry.
void MenuState::showNotInDemo(const std::string& what) {
    if (noticeFlash <= 0.0f) logInfo("menu: {} not available in the demo", what);
    noticeFlash = 0.6f;
}

void MenuState::updateDemoNotices(GameContext& context, float dt) {
    bool blocked = false;
    if (page == GameTypePage && cursor == 1 && !context.demo.network) {
        blocked = true;
        // Remembers which bar the highlight belongs to; it is not reset when the block ends, so
        // the highlight can fade out on the same bar.
        blockedObject = FirstBarObject + 1;
    } else if (page == PlayersPage && cursor < maxPlayers && demoPlayers(context, maxPlayers) < cursor + 1) {
        blocked = true;
        blockedObject = PlayersBarObject;
    }
    // The notice fades in when no page change is pending and nothing is moving, and fades out as
    // soon as something does.
    const bool still = !transitionPending && !scene.tweens.busy();
    // A rate of 4 per second makes a full fade last a quarter of a second; the highlight, unlike
    // the notice, doesn't wait for the bar to stand still.
    blockedHighlight = std::clamp(blockedHighlight + (blocked ? 4.0f : -4.0f) * dt, 0.0f, 1.0f);
    noticeAlpha = std::clamp(noticeAlpha + (blocked && still ? 4.0f : -4.0f) * dt, 0.0f, 1.0f);
    noticeFlash = std::max(0.0f, noticeFlash - dt);
}

void MenuState::drawTitlePage(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    // The height is tested because the logo's width is found by dividing by it.
    if (cornerLogo != nullptr && cornerLogo->height > 0) {
        const float W = float(std::max(1, context.window != nullptr ? context.window->drawableWidth : 640));
        const float H = float(std::max(1, context.window != nullptr ? context.window->drawableHeight : 480));
        // The logo is laid out in real window pixels and then converted back to the 640 x 480
        // frame. At 1920 x 1080 with layout4x3 the scale is 2.25 and ox is 240, so the right edge
        // at 1896.24 becomes about 736: beyond the frame, but in the corner of the window.
        float sx = W / 640.0f, sy = H / 480.0f, ox = 0.0f, oy = 0.0f;
        if (world.layout4x3) {
            sx = sy = std::min(sx, sy);
            ox = (W - 640.0f * sx) / 2.0f;
            oy = (H - 480.0f * sy) / 2.0f;
        }
        const float h = 0.024f * H;
        const float w = h * float(cornerLogo->width) / float(cornerLogo->height);
        const float margin = 0.022f * H;
        const float x1 = W - margin, y1 = H - margin;
        world.quads.emplace_back();
        render::makeQuad(world.quads.back(), cornerLogo, {(x1 - w - ox) / sx, (y1 - h - oy) / sy},
                         {(x1 - ox) / sx, (y1 - oy) / sy}, {0, 0}, {1, 1}, render::packColor(1, 1, 1, rowsAlpha), 2);
    }
    // While warming is set the loading bar takes the prompt's place.
    if (warming) {
        // The prompt shows during the part of the blink below half a second.
        world.drawLoadingBar(panelsTexture, &panelsFont, warmProgress, "LOADING", 1.0f);
    } else if (blinkTimer < 0.5f) {
        static const std::string prompt = "menu.press_any_key_to_start";
        drawRow(context, 0, text(context, prompt), italian(context) ? 100.0f : 112.0f, 400.0f, -1.0f,
                render::packColor(0, 1, 1, 1));
    }
}

// Draws with the same cursor that networkPage moves: rows 0 and 1 are the two choices, row 2 the
// way back.
void MenuState::drawNetworkPage(GameContext& context) {
    static const std::string title = "menu.network_title";
    static const std::string server = "menu.server";
    static const std::string client = "menu.client";
    static const std::string unavailable = "menu.network_unavailable";
    static const std::string back = "menu.back";
    const float a = rowsAlpha;
    const auto level = [&](int row) { return cursor == row ? a : a / 2.0f; };
    drawRow(context, 0, text(context, title), 131.0f, 50.0f, -5.0f, render::packColor(a, 0, 0, 1));
    drawRow(context, 0, text(context, server), 278.0f, 200.0f, -5.0f, render::packColor(level(0), 0, level(0), 1));
    drawRow(context, 0, text(context, client), 278.0f, 240.0f, -5.0f, render::packColor(level(1), 0, level(1), 1));
    if (networkUnavailableShown) {
        const render::Font& f = fonts[3];
        const std::string& line = text(context, unavailable);
        // Centring needs half the text's width. Without font metrics it is estimated at 4.15 per
        // byte, so a line of 20 gives 83 and starts at 237.
        const float half = f.metrics != nullptr ? f.textWidth(line, -5.0f) / 2.0f : 4.15f * float(line.size());
        context.renderWorld->drawText(f, line, 320.0f - half, 320.0f, -5.0f, render::packColor(a, a, 0.7f * a, 1),
                                      rowBlend, -1, false);
    }
    drawRow(context, 1, text(context, back), italian(context) ? 220.0f : 273.0f, 450.0f, -5.0f,
            render::packColor(0, level(2), level(2), 1));
}

void MenuState::drawDemoNotice(GameContext& context) {
    // Nearly invisible text is not drawn at all.
    if (noticeAlpha <= 0.01f) return;
    static const std::string notice = "menu.not_in_demo";
    const render::Font& f = fonts[0];
    const float spacing = f.metrics != nullptr ? -3.0f : -1.0f;
    const std::string& line = text(context, notice);
    const float e = rowsAlpha * noticeAlpha;
    // From 0.6 seconds down, the remainder of 0.2 lies above 0.1 in every other tenth of a second,
    // which gives three red flashes of 0.1 each.
    const bool flash = noticeFlash > 0.0f && std::fmod(noticeFlash, 0.2f) > 0.1f;
    const float r = flash ? 1.0f : 0.82f, g = flash ? 0.15f : 0.8f, b = flash ? 0.1f : 0.76f;
    // Blend 3 fades by darkening the colour with alpha kept at 1; the other modes fade through
    // alpha.
    const uint32_t colour = rowBlend == 3 ? render::packColor(r * e, g * e, b * e, 1) : render::packColor(r, g, b, e);
    context.renderWorld->drawText(f, line, 320.0f - f.textWidth(line, spacing) / 2.0f, 392.0f, spacing, colour,
                                  rowBlend, -1, false);
}

}  // namespace vexa::frontend
