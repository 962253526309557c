/*
 * Shows the closing screen of the demo from two clocks that update advances and render reads. The
 * main clock drives the darkening and the two text fades, and the prompt clock starts later and
 * opens the way out. Leaving means asking the context for the menu state, either on a key press or
 * by the autoplay timer. enter resets both clocks and sets up the fonts, so it has to run before
 * the other two.
 */
#include "frontend/demo_end_state.h"

#include "core/base/log.h"
#include "frontend/frontend_common.h"
#include "frontend/screens.h"
#include "io/input/input.h"
#include "render/draw_2d.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::frontend {
namespace {

constexpr float PromptFrom = 3.6f;   // seconds before the prompt
constexpr float AutoLeaveAt = 5.0f;  // seconds before the autoplay bot leaves
constexpr uint8_t DemoEndKind = 7;   // the kind of this screen's 2D quads

}  // namespace

void DemoEndState::enter(GameContext& context) {
    gl::Texture* text = frontendTexture(context, "text1.tga");
    initTextFont(fontMedium, text, 1.5f);
    initTextFont(fontLarge, text, 3.0f);
    initPanelsFont(fontPanels, frontendTexture(context, "panels1.tga"));
    autoAdvance = autoplaySet();
    clock = 0.0f;
    // A negative value means that the prompt has not started; update and render both test for it.
    promptClock = -1.0f;
    logInfo("demo: the end ({} points){}", context.game.players[0].points, autoAdvance ? " (auto-advance)" : "");
}

void DemoEndState::update(GameContext& context, float dt, float) {
    clock += dt;
    if (clock >= PromptFrom) {
        // The first frame past 3.6 s sets the clock to 0 instead of adding dt, so the blink starts
        // at its beginning.
        promptClock = promptClock < 0.0f ? 0.0f : promptClock + dt;
    }
    // Keys pressed before the prompt shows are ignored, so a press left over from play does not
    // skip the screen.
    const bool pressed = promptClock >= 0.0f && context.input != nullptr && context.input->anyPressed();
    if (pressed || (autoAdvance && clock >= AutoLeaveAt)) {
        logInfo("demo: back to the menu");
        context.setNextState(makeMenuState());
    }
}

void DemoEndState::drawTextCentredAt(render::RenderWorld& world, const render::Font& font, std::string_view text,
                                     float y, float spacing, uint32_t colour) {
    world.drawText(font, text, 320.0f - font.textWidth(text, spacing) / 2.0f, y, spacing, colour, 0, -1, false);
}

void DemoEndState::render(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    const float d = std::clamp(clock, 0.0f, 1.0f);
    // The second line waits 2.2 s and takes 0.6 s to appear: at 2.5 s e is 0.5, at 2.8 s it is 1.
    const float e = std::clamp((clock - 2.2f) / 0.6f, 0.0f, 1.0f);
    world.clearColorEnabled = true;
    world.clearColor[0] = world.clearColor[1] = world.clearColor[2] = 0.0f;
    world.clearColor[3] = 1.0f;

    const size_t first = world.quads.size();
    world.quads.emplace_back();
    // The shade reaches 1000 units past both sides of the 640-unit screen, so a wider picture is
    // covered too.
    render::makeQuad(world.quads.back(), nullptr, {-1000.0f, 0.0f}, {1640.0f, 480.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                     render::packColor(0.0f, 0.0f, 0.0f, 0.75f * d), 2);
    // The alpha stays 1 and the colour itself is scaled by d, so the line brightens out of black.
    drawTextCentredAt(world, fontLarge, frontendText(context, "demo.game_over"), 150.0f, 2.0f,
                      render::packColor(0.75f * d, 0.05f * d, 0.05f * d, 1.0f));
    drawTextCentredAt(world, fontMedium, frontendText(context, "demo.ends_here"), 250.0f, 1.0f,
                      render::packColor(0.9f * e, 0.88f * e, 0.82f * e, 1.0f));
    // Tags the shade and both lines. The prompt is drawn after this loop and keeps the kind that
    // its own drawing gives it.
    for (size_t i = first; i < world.quads.size(); ++i) {
        world.quads[i].kind = DemoEndKind;
    }
    if (promptClock >= 0.0f && render::blinkOn(promptClock)) {
        world.drawTextCentred(fontPanels, frontendText(context, "menu.press_any_key_to_continue"), 436.0f);
    }
}

}  // namespace vexa::frontend
