// The hero selection behind the menu's players page: its scene, the warm-up that readies it while
// the title shows, the page where each player picks and locks a hero, and the menu's work ahead
// while the intro plays. This first form has no scene: nothing to warm, no heroes to draw, and the
// page answers only Escape, which goes back to the players page.
#pragma once

namespace vexa {
struct GameContext;
}

namespace vexa::frontend {

class MenuState;

// One step of the menu's work ahead while the intro plays; true when nothing more is to be done.
bool prepareMenuAhead(GameContext& context);

void loadSelectionScene(MenuState& menu, GameContext& context);
// One warm-up step; clears the menu's warming flag when everything is ready.
void warmStep(MenuState& menu, GameContext& context);
void openHeroSelection(MenuState& menu, GameContext& context);
// Page 3's input.
void updateHeroSelection(MenuState& menu, GameContext& context, float dt);
// Page 3's and page 9's rows and markers.
void renderHeroSelection(MenuState& menu, GameContext& context);
// Places the selection's heroes into the stage backdrop's frame.
void placeSceneInBackdrop(MenuState& menu, GameContext& context);
// The menu's exit: the backdrop and the selection's caches go.
void releaseSelectionScene(MenuState& menu, GameContext& context);

}  // namespace vexa::frontend
