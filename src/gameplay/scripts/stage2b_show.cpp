// The disco's step: the strobe from checkpoint 1 on, and outside it the show (fog, colours,
// the heads' lights, swings and blinking).
#include "gameplay/scripts/stage2b_script.h"

#include "core/base/log.h"
#include "gameplay/stage/stage.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

constexpr float kSwingLow = -1.0472f;  // -60 degrees

struct Mount {
    Vec3 position;
    Vec3 axis;
    bool usesA;  // swing A, else swing B
};
// Heads 0 and 2 share swing A and heads 1 and 3 share swing B. Within a pair the axes are
// opposite, so one angle tilts the two heads in mirrored directions.
constexpr Mount kMounts[4] = {{{0.967f, 4.448f, 17.304f}, {1, 0, 0}, true},
                              {{-4.312f, 4.448f, 25.783f}, {0, 0, -1}, false},
                              {{0.967f, 4.448f, 29.523f}, {-1, 0, 0}, true},
                              {{3.558f, 4.448f, 25.783f}, {0, 0, 1}, false}};

// The stage light of slot i, or null when the list or the light lacks it.
render::Light* slotLight(Stage& stage, int slot) {
    const std::vector<int32_t>& named = stage.description->stageLights;
    // The slot is checked against the list first, then the number found there against the lights,
    // because a description may name fewer slots, or lights the stage does not have.
    if (slot < 0 || size_t(slot) >= named.size()) {
        return nullptr;
    }
    const int light = named[size_t(slot)];
    return light >= 0 && size_t(light) < stage.lights.size() ? &stage.lights[size_t(light)] : nullptr;
}

// One swing angle sweeping between -60 degrees and 0.
void swing(float& angle, bool& up, float o) {
    // The angle is clamped before the direction turns, so a long step cannot leave the range and
    // its overshoot is dropped.
    if (up) {
        angle += o;
        if (angle > 0.0f) {
            angle = 0.0f;
            up = false;
        }
    } else {
        angle -= o;
        if (angle < kSwingLow) {
            angle = kSwingLow;
            up = true;
        }
    }
}

}  // namespace

// Changes only the light's bit in the stage's switch words; aimLights edits the light itself. The
// number in the slot is the bit index, 32 to a word: light 33 is bit 1 of word 1. A slot or light
// out of range is ignored.
void Stage2bScript::setSlot(Stage& stage, int slot, bool on) {
    const std::vector<int32_t>& named = stage.description->stageLights;
    if (slot < 0 || size_t(slot) >= named.size()) {
        return;
    }
    const int bit = named[size_t(slot)];
    if (bit < 0 || bit >= stage.lightSwitchCount || size_t(bit / 32) >= stage.lightSwitches.size()) {
        return;
    }
    uint32_t& word = stage.lightSwitches[size_t(bit / 32)];
    const uint32_t mask = 1u << (bit % 32);
    word = on ? (word | mask) : (word & ~mask);
}

void Stage2bScript::update(Stage& stage, float dt, int phase) {
    (void)phase;
    // The strobe runs first so that strobeOn is settled before the show is considered: the step
    // that starts a strobe already skips the show, and the step that ends one already runs it.
    if (stage.checkpoint != 0) {
        stepStrobe(stage, dt);
    }
    if (!strobeOn) {
        stepShow(stage, dt);
    }
}

void Stage2bScript::stepStrobe(Stage& stage, float dt) {
    // One countdown serves both states, 15 s of show and then 5 s of strobe. It stands still at
    // checkpoint 0, so the first strobe comes 15 s after that checkpoint is left.
    strobeTimer -= dt;
    if (strobeTimer <= 0.0f) {
        if (strobeOn) {
            strobeTimer = 15.0f;
            strobeOn = false;
            setSlot(stage, 5, false);
            fogStart = 0.0f;
            // The strobe overwrote fogEnd, but fogEndBase kept the distance reached by the show,
            // so the fog resumes from there.
            fogEnd = fogEndBase;
        } else {
            strobeTimer = 5.0f;
            strobeOn = true;
            // The four head lights and rays go dark because stepBlink does not run during the
            // strobe and could not switch them off. beamOn is left alone, so a head that was lit
            // first blinks off after the strobe and only then on again.
            for (int i = 0; i < 4; ++i) {
                setSlot(stage, i, false);
                rayVisible[i] = false;
            }
            fogStart = 40.0f;
            fogEnd = 150.0f;
            logInfo("stage2b: strobe");
            stage.world.debugEvent("strobe");
        }
    }
    if (!strobeOn) {
        return;
    }
    flashTimer -= dt;
    if (flashTimer <= 0.0f) {
        flashOn = !flashOn;
        // Lit for 0.05 s and dark for 0.15 s gives about five flashes a second. The floor picture
        // changes with each flash.
        flashTimer = flashOn ? 0.05f : 0.15f;
        setSlot(stage, 5, flashOn);
        floorAlt = flashOn;
    }
}

void Stage2bScript::stepShow(Stage& stage, float dt) {
    stepFogAndColour(stage);
    colourTimer += dt;
    if (colourTimer > 4.0f) {
        colourTimer = 0.0f;
        colourPhase = (colourPhase + 1) % 4;
    }
    // Lights and head matrices are both built from the current angles, and stepSwing moves those
    // angles last. Moving them in between would turn a head away from its light by one step.
    aimLights(stage);
    for (int i = 0; i < 4; ++i) {
        const Mount& mount = kMounts[i];
        headWorld[i] = Mat4::translation(mount.position) * Mat4::rotation(mount.axis, mount.usesA ? swingA : swingB);
    }
    stepBlink(stage, dt);
    stepSwing(stage.world.k);
}

void Stage2bScript::stepFogAndColour(Stage& stage) {
    const float k = stage.world.k;
    const int c = stage.checkpoint;
    // With k at 1 the fog closes from 50 to 25 in about 834 steps, and at checkpoint 5 it opens
    // again to 40 in about 500. fogEnd is written only while the base is moving.
    if (c >= 2 && c <= 4 && fogEndBase > 25.0f) {
        fogEndBase = std::max(fogEndBase - 0.03f * k, 25.0f);
        fogEnd = fogEndBase;
    } else if (c == 5 && fogEndBase < 40.0f) {
        fogEndBase = std::min(fogEndBase + 0.03f * k, 40.0f);
        fogEnd = fogEndBase;
    }
    const float h = 0.003f * k;
    const auto down = [&](float& v) { v = std::max(v - h, 0.0f); };
    const auto up = [&](float& v) { v = std::min(v + h, 1.0f); };
    float& r = fogColour[0];
    float& g = fogColour[1];
    float& b = fogColour[2];
    // Starting from red, the phases lead to green, blue, magenta and back to red. A full change of
    // one channel takes about 334 steps with k at 1; if a phase ends sooner, the next one goes on
    // from the colour reached.
    switch (colourPhase) {
    case 0: down(r), up(g); break;
    case 1: down(g), up(b); break;
    case 2: up(r); break;
    default: down(b); break;
    }
}

void Stage2bScript::aimLights(Stage& stage) const {
    // Each light gets the two components in its head's swing plane, and the third keeps its value.
    // At 0 the sine is 0 and the light points level; at -60 degrees y is -0.866 and the horizontal
    // part 0.5, so it points steeply down.
    const float sa = std::sin(swingA), ca = std::cos(swingA);
    const float sb = std::sin(swingB), cb = std::cos(swingB);
    if (render::Light* l = slotLight(stage, 0)) l->direction.y = sa, l->direction.z = ca;
    if (render::Light* l = slotLight(stage, 2)) l->direction.y = sa, l->direction.z = -ca;
    if (render::Light* l = slotLight(stage, 1)) l->direction.x = cb, l->direction.y = sb;
    if (render::Light* l = slotLight(stage, 3)) l->direction.x = -cb, l->direction.y = sb;
}

void Stage2bScript::stepBlink(Stage& stage, float dt) {
    for (int i = 0; i < 4; ++i) {
        // The four timers start equal and lose the same dt, so the heads blink together, changing
        // about every 0.3 s.
        blinkTimer[i] -= dt;
        if (blinkTimer[i] >= 0.0f) {
            continue;
        }
        blinkTimer[i] = 0.3f;
        if (beamOn[i]) {
            setSlot(stage, i, false);
            beamOn[i] = rayVisible[i] = false;
        } else {
            beamOn[i] = rayVisible[i] = true;
            // Below checkpoint 2, heads 0 and 1 show their ray without switching on a stage light.
            if (i >= 2 || stage.checkpoint >= 2) {
                setSlot(stage, i, true);
            }
        }
        if (i == 0) {
            floorAlt = !beamOn[0];
        }
    }
}

void Stage2bScript::stepSwing(float k) {
    // With k at 1 a full sweep takes about 53 steps. A starts at 0 going up and B at the low end
    // going down, so the first step only turns both round; after that they move in opposite
    // directions.
    const float o = 0.02f * k;
    swing(swingA, swingAUp, o);
    swing(swingB, swingBUp, o);
}

}  // namespace vexa::gameplay
