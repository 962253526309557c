// The world step of play and of the end: named sections in a fixed order, so that the camera and
// the checkpoint logic see the previous step's positions, this step's spawns come before the
// characters move, the director sees them after they moved and the gone leave last.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "gameplay/stage/stage_json.h"
#include "gameplay/stage/stage_switches.h"
#include "io/input/input.h"
#include "state/game_context.h"

#include <algorithm>
#include <vector>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

bool startPhaseEnemies(const Stage& stage) {
    return boolOr(stage.description->description, "startPhaseEnemies", false);
}

// Power-ups 0 to 9 and weapons 0 to 8 in two rows beside the first hero.
json layItemsActions(const Vec3& p) {
    json actions = json::array();
    for (int i = 0; i < 10; ++i) {
        const float x = p.x - 1.5f + 0.3f * static_cast<float>(i);
        actions.push_back({{"op", "addPowerup"}, {"type", i}, {"id", 9400 + i}, {"pos", {x, p.y, p.z + 1.0f}}});
    }
    for (int i = 0; i < 9; ++i) {
        const float x = p.x - 1.2f + 0.3f * static_cast<float>(i);
        actions.push_back({{"op", "addWeapon"}, {"type", i}, {"id", 9500 + i}, {"pos", {x, p.y, p.z + 1.6f}}});
    }
    return actions;
}

void layItems(Stage& stage) {
    // The done mark belongs to the stage, not to the shared switches, so each stage lays its own
    // set. It waits for play, for more than 0.5 s on the clock and for a hero to place the items
    // beside.
    if (!stageSwitches().layItems || stage.layItemsDone || stage.phase != PhasePlay ||
        stage.world.stageClock <= 0.5f || stage.world.heroes.empty()) {
        return;
    }
    stage.layItemsDone = true;
    stage.runActions(layItemsActions(stage.world.heroes.front()->position));
    logInfo("stage {}: VEXA_LAY_ITEMS - power-ups 0-9 and weapons 0-8 laid beside the first hero", stage.name);
}

// The exit key's state for the latch and the drop-in: the recorded pause bit in a replay.
bool exitKeyDown(const Stage& stage) {
    // Tells whether the key is held, unlike exitKeyPressed(), which reports the press. In a replay
    // the one recorded bit answers both.
    if (stage.recorder && stage.recorder->replaying()) {
        return stage.recordedPause;
    }
    return stage.context->input && stage.context->input->pauseDown();
}

void easeHudJolts(Stage& stage) {
    // Both signs ease toward 0 and stop there: with k = 1 a jolt of 0.1 becomes 0, not -0.2.
    // Scaling by k keeps the speed at 24 units per second of world time.
    const float step = 0.3f * stage.world.k;
    for (Hero* hero : stage.world.heroes) {
        if (hero->hudJolt > 0.0f) {
            hero->hudJolt = std::max(hero->hudJolt - step, 0.0f);
        } else if (hero->hudJolt < 0.0f) {
            hero->hudJolt = std::min(hero->hudJolt + step, 0.0f);
        }
    }
}

}  // namespace

void Stage::traceSection(const char* section) const {
    if (stageSwitches().trace) {
        logInfo("trace {} {}", stepCounter, section);
    }
}

bool Stage::checkpointHasProp(int prop) const {
    const std::vector<int32_t>& list = currentCheckpoint().props;
    return std::find(list.begin(), list.end(), prop) != list.end();
}

// The clock advances even without rain. In the world step this follows cameraStep(), so the rain
// is given the eye as the camera has just left it.
void Stage::stepRain() {
    rainClock += world.worldDt;
    if (rain) {
        fx::Rain::update(rain.get(), rainClock, camera.eye);
    }
}

void Stage::stepEmitters() {
    for (fx::ParticleEmitter::Handle& sparks : sparkEmitters) {
        if (sparks) {
            fx::ParticleEmitter::update(sparks.get(), world.worldDt);
        }
    }
    for (fx::ParticleEmitter::Handle& emitter : emitters) {
        if (emitter) {
            fx::ParticleEmitter::update(emitter.get(), world.worldDt);
        }
    }
}

// Updates heroes first, then enemies. In the start phase heroes take their reduced update, while
// enemies, if the description allows them, take the full one.
void Stage::updateActors(bool startPhase) {
    const bool trace = stageSwitches().trace;
    // Iterates over a copy, so an update that changes world.heroes cannot invalidate the loop. The
    // pointers are still shared: a character must not be destroyed before its list has been
    // walked.
    const std::vector<Hero*> heroes = world.heroes;
    for (Hero* hero : heroes) {
        if (startPhase) {
            hero->updateStartPhase();
            continue;
        }
        if (trace) {
            logInfo("trace hero {}", heroStatusName(hero->status));
        }
        hero->update();
    }
    if (startPhase && !startPhaseEnemies(*this)) {
        return;
    }
    // Copied after the heroes have moved, so an enemy they add to the list still acts in this
    // step; one added by another enemy waits for the next.
    const std::vector<Enemy*> enemies = world.enemies;
    for (Enemy* enemy : enemies) {
        if (trace && !startPhase) {
            logInfo("trace enemy {} {}", enemy->def().id, enemyStatusName(enemy->status));
        }
        enemy->update();
    }
}

// Shared by stepPlay() and stepEnd(). The trace names mark the sections in the log, so the last
// one printed shows how far a step got.
void Stage::stepWorld(bool ending) {
    traceSection("camera");
    // The camera holds still while a hero is being selected, though the rest of the world goes on.
    if (!playerJoin.selectionOpen) {
        cameraStep();
    }

    traceSection("planes");
    stepRain();
    updateBodyWalls();
    updateSmokes();
    updateFlashes();
    stepEmitters();
    updateExternMeshes();
    if (script) {
        script->update(*this, world.worldDt, phase);
    }
    updateMeshAnimCues();

    traceSection("objects");
    runDebugEvents();
    updateProps();
    updateAmbientSounds();
    updateBossMusic();
    powerUps.update(world.worldDt, world.k);

    traceSection("weapons");
    weapons.update();
    hints.update(world.worldDt);
    updatePlayerIndications();
    updateWave();
    runDelayedActions();
    spawnPendingEnemy();

    traceSection("actors");
    updateActors(false);
    checkBounds();

    traceSection("boss");
    // No director in the end phase, but the script's boss update below still runs there.
    if (!ending) {
        updateDirector();
    }
    if (script) {
        script->bossUpdate(*this, world.worldDt, phase);
    }
    layItems(*this);

    traceSection("credits");
    // Releases the latch once the key is up. This comes before the latch is set, so a cancel in
    // this step is still latched when stepPlay() tests the exit key.
    if (escLatch && !exitKeyDown(*this)) {
        escLatch = false;
    }
    // cancelByEsc() comes last in the condition because it acts as well as answers: it must run
    // only for a pending drop-in and a fresh press.
    if (playerJoin.dropInPending() && exitKeyPressed() && playerJoin.cancelByEsc(world)) {
        escLatch = true;
    }
    updateGameOver();
    removeGoneCharacters();
    updateCorpses(world.worldDt);

    traceSection("done");
    easeHudJolts(*this);
}

}  // namespace vexa::gameplay
