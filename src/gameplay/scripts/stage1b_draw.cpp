// Stage1bScript's rotors, sound and drawing: the two rotors placed on the helicopter at their
// pivots and turned, the looping sound started at load and following the heroes, the 5 s trace,
// the helicopter drawn with its rotors and the rotor wash on the ground below the hub.
#include "gameplay/scripts/stage1b_script.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/objects/node_submit.h"
#include "gameplay/stage/stage.h"
#include "io/audio/audio.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

void Stage1bScript::placeRotors(float angle) {
    const bool filePivotsUsed = hasFilePivots && !(settings && settings->renderPipeline == "classic");
    const Vec3* pivots = filePivotsUsed ? filePivots : defaultPivots;
    mainRotorWorld = heliWorld * Mat4::translation(pivots[0]) * Mat4::rotation(Vec3{0.0f, 1.0f, 0.0f}, angle);
    tailRotorWorld = heliWorld * Mat4::translation(pivots[1]) * Mat4::rotation(Vec3{1.0f, 0.0f, 0.0f}, angle);
}

// Unless the stage is a quiet backdrop: the helicopter's loop, inaudible until it follows the heroes.
void Stage1bScript::startSound(Stage& stage) {
    if (stage.silent) return;
    GameContext& context = *stage.context;
    const int sound = soundIdByName(context, "ha1stage1b.wav");
    voice = context.audio && sound >= 0 ? context.audio->play(sound, -9999, -10000, 0, true) : -1;
    logInfo("stage1b: helicopter sound ha1stage1b.wav {}", voice >= 0 ? "looping" : "failed to play");
}

void Stage1bScript::followHeroes(Stage& stage) {
    if (voice < 0 || !stage.context->audio) return;
    const Vec3 heli = heliWorld.translationPart();
    const Vec3& aim = stage.camera.focus;
    volume = int(-50.0f * (std::fabs(heli.z - aim.z) + std::fabs(heli.x - aim.x)));
    pan = int(-1000.0f * (heli.z - aim.z));
    stage.context->audio->setVoiceVolume(voice, volume);
    stage.context->audio->setVoicePan(voice, pan);
}

void Stage1bScript::trace(Stage& stage, float dt) {
    traceTimer += dt;
    if (!(traceTimer > 5.0f)) return;
    traceTimer = 0.0f;
    const Vec3 heli = heliWorld.translationPart();
    const Vec3 boss = stage.boss ? stage.boss->pelvisPosition : Vec3{};
    logInfo("stage1b: helicopter frame {:.0f} at ({:.1f},{:.1f},{:.1f}), boss at ({:.1f},{:.1f},{:.1f})", frame, heli.x,
            heli.y, heli.z, boss.x, boss.y, boss.z);
    if (voice >= 0) logInfo("stage1b: helicopter sound volume {} pan {}", volume, pan);
}

void Stage1bScript::render(Stage& stage, render::RenderWorld& world) {
    if (!stage.xSceneModel || heliNode < 0) return;
    const scene::Model& model = *stage.xSceneModel;
    submitNodeMeshesDefault(world, model, heliNode, heliWorld, nullptr, false);
    if (mainRotorNode >= 0) submitNodeMeshesDefault(world, model, mainRotorNode, mainRotorWorld, nullptr, false);
    if (tailRotorNode >= 0) submitNodeMeshesDefault(world, model, tailRotorNode, tailRotorWorld, nullptr, false);
    if (mainRotorNode < 0 || !(washBlend > 0.0f)) return;
    // The wash starts 12 m above the ground and is full from 4 m down.
    const Vec3 hub = mainRotorWorld.translationPart();
    float ground = stage.world.geometry.highestFloorTop(0, hub.x, hub.z, -1e30f);
    if (ground <= -1e30f) ground = 0.0f;
    const float strength = std::clamp((12.0f - (hub.y - ground)) * 0.125f, 0.0f, 1.0f) * washBlend;
    if (strength > 0.0f) world.rotorWash.push_back({hub.x, hub.y, hub.z, ground, strength});
}

void Stage1bScript::onUnload(Stage& stage) {
    if (voice >= 0 && stage.context->audio) stage.context->audio->stopVoice(voice);
    voice = -1;
}

}  // namespace vexa::gameplay
