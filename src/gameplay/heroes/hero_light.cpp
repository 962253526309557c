// The hero's own point light: a muzzle flash or a finisher light fades out over "blowlighttime";
// while none runs, the last blow of a combo row lights its limb yellow and, for a hero with an
// effect model, places the next ring of it there.
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"

namespace vexa::gameplay {

void Hero::lightStep() {
    if (lightTime != -1.0f) {
        fadeLight();
        return;
    }
    if (!finisherLightDue()) {
        return;
    }
    const ComboBlowDef& last = combos[size_t(combo)].blows.back();
    lightTime = 0.0f;
    lightLimb = last.limb;
    const int bone = last.limb >= 0 && last.limb <= 7 && limbBones[last.limb] >= 0 ? limbBones[last.limb] : rHandBone;
    light.position = bonePosition(bone);
    light.diffuse[0] = 1.0f;
    light.diffuse[1] = 1.0f;
    light.diffuse[2] = 0.0f;
    light.diffuse[3] = 1.0f;
    lightOn = true;
    gfx.place(light.position, -facing, false, -1e30f);
    logInfo("hero {} finisher light (combo {}, t {:.3f})", def().id, combo, comboTime);
}

// The colour shrinks by what is left of the duration, step upon step, so the fade compounds.
void Hero::fadeLight() {
    const float duration = constant("blowlighttime", 0.7f);
    const float f = 1.0f - lightTime / duration;
    for (int i = 0; i < 3; ++i) {
        light.diffuse[i] *= f;
    }
    lightTime += world->worldDt;
    if (lightTime >= duration) {
        lightTime = -1.0f;
        lightOn = false;
    }
}

// A row runs its last blow past the blow's hit (and before the row's endHit where the hero
// asks it), having landed, unless it is one of the rows past the third.
bool Hero::finisherLightDue() const {
    if (combo < 0 || combo >= comboCount || combos[size_t(combo)].blows.empty()) {
        return false;
    }
    const ComboDef& row = combos[size_t(combo)];
    const int last = int(row.blows.size()) - 1;
    if (comboRowState[combo].blow != last || !(comboTime > row.blows.back().hit)) {
        return false;
    }
    if (finisherLightUntilEndHit && !(comboTime < row.endHitTime)) {
        return false;
    }
    return blowLanded || combo > 2;
}

}  // namespace vexa::gameplay
