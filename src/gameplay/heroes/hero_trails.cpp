// The hero's effects: the swing trails a move starts, and each step the trails, the blow
// flashes and the dust puffs aged and placed.
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "models/model_data.h"

#include <string>

namespace vexa::gameplay {

namespace {

// How long each flash slot shows; 0 for the slots no blow uses.
float flashDuration(int slot) {
    if (slot == 0 || slot == 7) {
        return 0.28f;
    }
    return slot >= 1 && slot <= 4 ? 0.3f : 0.0f;
}

}  // namespace

// Starts a trail for each beam in the list; the label and the gathered names serve the log alone.
void Hero::startBeams(const std::vector<Beam>& list, const char* label) {
    std::string names;
    for (const Beam& b : list) {
        trails.start(b.beam, b.type, b.limb, b.isDouble);
        world->debugEvent("beam");
        // A limb outside the model's nodes has its trail started all the same, but adds no name.
        if (b.limb >= 0 && b.limb < int(model().nodes.size())) {
            names += (names.empty() ? "" : ",") + model().nodes[size_t(b.limb)].name;
        }
    }
    logDebug("hero {} trails ({}): {} t={:.2f}", def().id, label, names.empty() ? "none" : names, world->stageClock);
}

// Runs after controlStatus in the step, so trails stop in the same step in which the status that
// made them ends.
void Hero::gfxsControl() {
    const float dt = world->worldDt;
    // A combo row below the ground mark is played while the status stays HeroWaiting, so waiting
    // alone doesn't mean the trails have lost their move.
    const bool rowOnGuard = status == HeroWaiting && combo >= 0 && combo < comboLayout.ground;
    if (status != HeroSuperBlow && status != HeroRunBlow && !rowOnGuard && trails.anyActive()) {
        logDebug("hero {} trails faded: no move making them ({})", def().id, heroStatusName(status));
        trails.stopAll();
    }
    if (trails.anyActive() != trailsShown) {
        trailsShown = trails.anyActive();
        logDebug("hero {} trails {} t={:.2f} ({})", def().id, trailsShown ? "on" : "off", world->stageClock,
                 heroStatusName(status));
    }
    trails.update(dt, limbPosition);
    gfx.ageInstances(dt, world->k);
    for (int slot = 0; slot < 8; ++slot) {
        const float duration = flashDuration(slot);
        // Skips unused slots and flashes that have run out, so each flash is switched off once, on
        // the step that crosses its duration: in slot 1, 0.29 plus a step of 0.02 gives 0.31, past
        // 0.3.
        if (duration <= 0.0f || flashTimes[slot] >= duration) {
            continue;
        }
        flashTimes[slot] += dt;
        if (flashTimes[slot] >= duration) {
            fx::SpriteSet::setActive(flashSets[slot].get(), false);
        } else {
            fx::SpriteSet::setTime(flashSets[slot].get(), flashTimes[slot], flashPositions[slot]);
        }
    }
    // All the puffs share one clock, advanced once before the loop. The step that reaches 0.35
    // hides them, and from then on the block is skipped; stepRising reads the same 0.35 as the
    // sign that the dust is over.
    if (fxTime < 0.35f) {
        fxTime += dt;
        for (int i = 0; i < fxCount; ++i) {
            if (fxTime >= 0.35f) {
                fx::SpriteSet::setActive(fxSets[i].get(), false);
            } else {
                fx::SpriteSet::setTime(fxSets[i].get(), fxTime, fxPositions[i]);
            }
        }
    }
}

}  // namespace vexa::gameplay
