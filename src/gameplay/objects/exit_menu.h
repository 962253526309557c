// The in-stage menu the pause key opens in play: a title and three items, continue to play,
// exit to the options menu and exit to the system. The stage acts on the picked item.
#pragma once

#include <cstdint>

namespace vexa {
struct GameContext;
class Input;
}
namespace vexa::render {
struct RenderWorld;
}

namespace vexa::gameplay {

struct StageWorld;
struct StageHud;

struct ExitMenu {
    // At each opening: item 0, and the pause press that opened the menu must be let go first.
    void reset();
    // The item picked in this step: 0 continue to play, 1 exit to the options menu, 2 exit to
    // the system, -1 none. The pause key (or a pad's kick) answers 0 at once.
    int input(const StageWorld& world, const Input& input);
    // The title and the items, the selected one in red; every quad of kind 1.
    void draw(render::RenderWorld& out, const StageHud& hud, GameContext& context) const;

    int32_t selection = 0;
    bool confirmHeld = false;
    bool cancelHeld = true;
    bool upHeld = false;
    bool downHeld = false;
};

}  // namespace vexa::gameplay
