// The hero selection behind the menu's players page: its scene (the menu's own, or a stage
// backdrop from the overlay's ui/selection.json), the warm-up that readies it while the title
// shows, the page where each player picks and locks a hero, and the menu's work ahead while the
// intro plays.
#pragma once

#include "core/base/app_config.h"
#include "core/math/vec3.h"

#include <cstddef>
#include <cstdint>

namespace vexa {
struct GameContext;
}
namespace vexa::render {
struct RenderWorld;
}

namespace vexa::frontend {

class MenuState;

// One step of the menu's work ahead while the intro plays; true when nothing more is to be done.
bool prepareMenuAhead(GameContext& context);

// Builds the selection's stage scene from ui/selection.json (or none); enter calls it.
void loadSelectionScene(MenuState& menu, GameContext& context);
// Asks the loader ahead for a hero's model and skin pictures; true when all are ready.
bool requestHeroAssets(MenuState& menu, GameContext& context, int hero);
// Adds a hero's materials and primitives (all four heroes' with -1) to the menu's preload lists.
void preloadHeroMaterials(MenuState& menu, GameContext& context, int hero);
// One warm-up step; clears the menu's warming flag when everything is ready.
void warmStep(MenuState& menu, GameContext& context);

void openHeroSelection(MenuState& menu, GameContext& context);
// Page 3's input.
void updateHeroSelection(MenuState& menu, GameContext& context, float dt);
// Page 3's and page 9's texts and markers.
void renderHeroSelection(MenuState& menu, GameContext& context);
// One player's marker as a sprite (and shade quad) in the stage's world.
void drawSelectionMarker(MenuState& menu, GameContext& context, int player, float drop, float alpha);
// Moves what the menu drew after the backdrop (instances from firstInstance, lights from
// firstLight) and the camera into the stage's world.
void placeSceneInBackdrop(MenuState& menu, render::RenderWorld& world, size_t firstInstance, size_t firstLight,
                          const Vec3& eye, const Vec3& target);
// The menu's exit: the backdrop and the placed skin matrices go.
void releaseSelectionScene(MenuState& menu);

// Whether a demo offers the hero (heroes outside the table count as offered).
bool demoOffersHero(const AppConfig::DemoConfig& demo, int hero);

// Milliseconds since a performance-counter reading.
double elapsedMs(uint64_t start);

}  // namespace vexa::frontend
