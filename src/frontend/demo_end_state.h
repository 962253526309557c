// The demo's end: the screen darkens, a game-over line and a line saying the demo ends here
// rise, and from 3.6 s a blinking prompt waits for a key that returns to the menu (under the
// autoplay bot the screen leaves by itself at 5 s).
#pragma once

#include "render/font.h"
#include "state/game_state.h"

#include <string_view>

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::frontend {

class DemoEndState : public GameState {
public:
    const char* name() const override { return "demo_end"; }
    void enter(GameContext& context) override;
    void exit(GameContext&) override {}
    void update(GameContext& context, float dt, float k) override;
    void render(GameContext& context) override;

    float clock = 0.0f;          // seconds since enter
    float promptClock = -1.0f;   // -1 until the prompt starts, then seconds since
    bool autoAdvance = false;    // VEXA_AUTOPLAY: leave at 5 s
    render::Font fontMedium;
    render::Font fontLarge;
    render::Font fontPanels;

private:
    // Text centred on x 320 at y, in the font's own width for that spacing.
    static void drawTextCentredAt(render::RenderWorld& world, const render::Font& font, std::string_view text, float y,
                                  float spacing, uint32_t colour);
};

}  // namespace vexa::frontend
