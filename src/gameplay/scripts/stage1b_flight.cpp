// Stage1bScript's flight: the frame by speed and switches, the waiting loop, the landing, the
// forward correction and the wash, the boss carried by mode, the rotor blades once landed, the
// sound following the heroes, the trace and the rotors' turn.
#include "gameplay/scripts/stage1b_script.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace vexa::gameplay {

namespace {

std::optional<float> numberSwitch(EnvSwitch& s) {
    const std::optional<std::string> v = s.value();
    if (!v) return std::nullopt;
    return float(std::strtod(v->c_str(), nullptr));
}

}  // namespace

Stage1bScript::Switches Stage1bScript::readSwitches() {
    static EnvSwitch fromSwitch("VEXA_CHOPPER_FROM");
    static EnvSwitch frameSwitch("VEXA_CHOPPER_FRAME");
    static EnvSwitch jumpsSwitch("VEXA_ROGER_JUMPS");
    return {numberSwitch(fromSwitch), numberSwitch(frameSwitch), jumpsSwitch.set()};
}

void Stage1bScript::update(Stage& stage, float dt, int) {
    if (heliNode < 0) return;
    const Switches switches = readSwitches();
    const Vec3 heli = heliWorld.translationPart();
    const Vec3& centre = stage.camera.target;
    const float dx = heli.x - centre.x;
    const float dz = heli.z - centre.z;
    const float speed = dx * dx + dz * dz < 81.0f ? 20.0f : 35.0f;
    if (switches.from && !fromApplied) {
        fromApplied = true;
        frame = std::clamp(*switches.from, 0.0f, length);
    }
    advance(stage, switches, speed * dt);
    heliWorld = flight.empty() ? parentWorld * track.sample(frame) : flightMatrix(frame);
    stepCorrection(switches.from || switches.frame || stage.checkpoint >= 3, dt);
    carryBoss(stage, switches.rogerJumps);
    followHeroes(stage);
    trace(stage, dt);
    rotorAngle += 0.5f * stage.world.k;
    placeRotors(rotorAngle);
}

// Held at VEXA_CHOPPER_FRAME (never landing by itself), or on by the frames of this step: landed
// at the end, or back to the start of the waiting loop until the heroes reach checkpoint 3.
void Stage1bScript::advance(Stage& stage, const Switches& switches, float frames) {
    if (switches.frame) {
        frame = std::min(length, *switches.frame);
        return;
    }
    frame += frames;
    if (frame >= length) {
        frame = length;
        if (!landed) logInfo("stage1b: helicopter landed");
        landed = true;
    } else if (stage.checkpoint < 3 && frame > loopFrame && !switches.from) {
        frame = 0.0f;
    }
}

// The landing's slide along the nose (a rig file's) and the rotor wash, faded over 1.5 s.
void Stage1bScript::stepCorrection(bool approaching, float dt) {
    forwardShift = Vec3{};
    if (landForward > 0.0f) {
        const bool rising = approaching && frame >= landFrame - 200.0f;
        forwardBlend = std::clamp(forwardBlend + (rising ? dt : -dt) / 1.5f, 0.0f, 1.0f);
        const float b = forwardBlend;
        const Vec3 nose = Vec3{-heliWorld.m[8], -heliWorld.m[9], -heliWorld.m[10]}.normalized();
        forwardShift = nose * (landForward * b * b * (3.0f - 2.0f * b));
        heliWorld.m[12] += forwardShift.x;
        heliWorld.m[13] += forwardShift.y;
        heliWorld.m[14] += forwardShift.z;
    }
    const bool washing = approaching && frame >= landFrame;
    washBlend = std::clamp(washBlend + (washing ? dt : -dt) / 1.5f, 0.0f, 1.0f);
}

void Stage1bScript::carryBoss(Stage& stage, bool rogerJumps) {
    Enemy* boss = stage.boss;
    if (!boss) return;
    int mode = -1;
    if (frame < landFrame) {
        mode = 0;
    } else if (!landed) {
        mode = 1;
    } else if (stage.cameraProgress > 0.8f || rogerJumps) {
        mode = 2;
    }
    if (landed) strikeWithBlades(stage, *boss);
    if (mode < 0) return;
    if (mode != bossMode) {
        logInfo("stage1b: boss status {} (frame {:.0f})", mode, frame);
        if (mode == 1) stage.world.debugEvent("helicopter descends");
    }
    bossMode = mode;
    boss->setCarryTransform(mode, heliWorld);
}

// The landed helicopter's blades hurt every hero standing higher than 1.8 m.
void Stage1bScript::strikeWithBlades(Stage& stage, const Enemy& boss) {
    const GameContext& context = *stage.context;
    const bool spare = context.gameplayChanges.rotorSparesAfterBoss && boss.life < 1;
    if (spare && !spared) logInfo("stage1b: Roger is down, the rotor blades spare the heroes");
    spared = spare;
    if (spared) return;
    // The blades turn over the main rotor's hub where the scene's motion lands it, moved as far as
    // a loaded flight lands off it and by this step's forward correction.
    const Vec3 landHub = hubPoint(parentWorld * track.sample(track.lastFrame()));
    const Vec3 source = landHub + landOffset + forwardShift;
    const std::vector<Hero*> heroes = stage.world.heroes;
    for (Hero* hero : heroes) {
        if (!(hero->position.y > 1.8f)) continue;
        Blow blow;
        blow.power = 12;
        blow.blowId = 222;
        blow.count = 1;
        blow.sources[0] = source;
        blow.facing = std::atan2(hero->position.x - source.x, hero->position.z - source.z) + 3.1416f;
        blow.radius = 14.71f;
        blow.blood = true;
        if (hero->hit(blow) != 0) {
            logInfo("stage1b: the rotor blades hit player {} (life {})", hero->player + 1, hero->life);
        }
    }
}

}  // namespace vexa::gameplay
