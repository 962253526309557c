// FadeTimer: the fade-in, hold and fade-out clock of a full-screen picture, with the colour the
// picture is drawn with (black to white and back).
#pragma once

#include <cstdint>

namespace vexa::frontend {

struct FadeTimer {
    // Starts a fade; the colour is the screen's start value until the first fading step.
    void start(float in, float holdFor, float out, uint32_t startColour);
    // One frame; false once the fade has ended (and every step after).
    bool step(float dt);

    float fadeIn = 0.0f;   // seconds
    float hold = 0.0f;     // seconds
    float fadeOut = 0.0f;  // seconds
    int phase = 0;         // 0 before the first step, 1 fading in, 2 holding, 3 fading out
    float elapsed = 0.0f;  // seconds since the start
    uint32_t colour = 0;   // ARGB modulation colour of the picture
};

}  // namespace vexa::frontend
