/*
 * Takes the menu from the hero selection back to the players page when Escape is pressed, and
 * reports the menu's preparation as done. The functions work on the MenuState or context passed in
 * and keep no state of their own.
 */
#include "frontend/hero_selection.h"

#include "core/base/log.h"
#include "frontend/menu/menu_state.h"
#include "state/game_context.h"

namespace vexa::frontend {
namespace {

constexpr float kPi = 3.14159265f;

// Escape leaves the selection for the players page, the set closing back round its bar.
void closeSelection(MenuState& menu) {
    logInfo("menu: the hero selection closed");
    menu.previousPage = HeroSelectionPage;
    menu.page = PlayersPage;
    menu.cursor = 0;
    // The page changes at once; this flag and the tweens below carry the visible change.
    menu.transitionPending = true;
    menu.backFromSelection = true;
    TweenTable& t = menu.scene.tweens;
    t.turnToUniform(PlayersBarObject, 0, 0, kPi / 2, 0.02f, true, false, false, false);
    // The four doors move towards each other: top down, bottom up, right to minus x and left to
    // plus x.
    t.moveUniform(DoorTopObject, MoveDown, 0.02f, true, false, -1);
    t.moveUniform(DoorBottomObject, MoveUp, 0.02f, true, false, -1);
    t.moveUniform(DoorRightObject, MoveMinusX, 0.02f, true, true, -1);
    t.moveUniform(DoorLeftObject, MovePlusX, 0.02f, true, true, -1);
    t.move(TitleObject, MoveDown, 0.0f, 0.03f, 0.003f, true, false, -1);
    menu.setLight(1.5f, kPi / 10.0f);
}

}  // namespace

// Each call sets the same step and returns true, so calling it again is harmless. The intro calls
// it on each update until it leaves, and prints the step in its timing log.
bool prepareMenuAhead(GameContext& context) {
    context.menuAhead.step = 3;
    return true;
}

void loadSelectionScene(MenuState&, GameContext&) {}

void warmStep(MenuState& menu, GameContext&) {
    // Progress goes to full together with the end of warming, so the two agree after a single
    // call.
    menu.warmProgress = 1.0f;
    menu.warming = false;
}

void openHeroSelection(MenuState&, GameContext&) {}

void updateHeroSelection(MenuState& menu, GameContext&, float) {
    if (menu.keys.escape) closeSelection(menu);
}

void renderHeroSelection(MenuState&, GameContext&) {}

void placeSceneInBackdrop(MenuState&, GameContext&) {}

void releaseSelectionScene(MenuState&, GameContext&) {}

}  // namespace vexa::frontend
