// The testbed's 2D states for screenshot tests: "test:text" (lines of the HUD font, point-sampled),
// "test:panel" (a nine-slice panel with a centred title), "test:loading_bar" (the loading bar
// at 60 % with its label) and "test:hud" (stage1's HUD of four heroes over the open exit menu).
#pragma once

#include "state/game_state.h"

#include <memory>
#include <string>
#include <vector>

namespace vexa::testbed {

// One line of "test:text": drawn white, blend type 0, with nearest filtering.
struct UiTextLine {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;        // line bottom
    float spacing = 0.0f;
};

const std::vector<UiTextLine>& textStateLines();

// The 2D state of the name, or none for any other name.
std::unique_ptr<GameState> makeUiTestState(const std::string& name);

}  // namespace vexa::testbed
