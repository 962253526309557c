#include "frontend/fade_timer.h"

#include "render/draw_2d.h"

#include <algorithm>

namespace vexa::frontend {
namespace {

uint32_t grey(float level) {
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    return render::packColor(clamped, clamped, clamped, 1.0f);
}

}  // namespace

void FadeTimer::start(float in, float holdFor, float out, uint32_t startColour) {
    fadeIn = in;
    hold = holdFor;
    fadeOut = out;
    phase = 0;
    elapsed = 0.0f;
    colour = startColour;
}

bool FadeTimer::step(float dt) {
    switch (phase) {
    case 0:
        phase = 1;  // the first step only starts the fade
        return true;
    case 1:
        // The colour is that of the time before this step, so the picture starts from black.
        colour = grey(elapsed / fadeIn);
        elapsed += dt;
        if (elapsed >= fadeIn) {
            phase = 2;
            colour = 0xFFFFFFFF;
        }
        return true;
    case 2:
        elapsed += dt;
        if (elapsed >= fadeIn + hold) {
            phase = 3;
        }
        return true;
    case 3:
        colour = grey(1.0f - (elapsed - fadeIn - hold) / fadeOut);
        elapsed += dt;
        return elapsed < fadeIn + hold + fadeOut;
    default:
        return false;
    }
}

}  // namespace vexa::frontend
