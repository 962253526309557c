// Checkpoint clearing and exits: once the current checkpoint's enemies are gone and its second
// wave no longer holds the exit, its "onCleared" actions run in the step the list shrank, and
// its "exit" rules (a timed two-way branch, or the camera at the end, destroyed props, heroes in
// a zone and the script's consent) move the stage on to the next checkpoint or end it.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "gameplay/stage/checkpoint_path.h"
#include "gameplay/stage/stage_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

const json& partOf(const json& object, const char* key) {
    static const json none = json::object();
    const json* part = object.is_object() ? memberOf(object, key) : nullptr;
    return part ? *part : none;
}

bool everyHeroHolds(const Stage& stage, const json& target) {
    const json* zone = target.is_object() ? memberOf(target, "allPlayers") : nullptr;
    if (!zone) {
        return true;
    }
    return std::all_of(stage.world.heroes.begin(), stage.world.heroes.end(),
                       [&](const Hero* hero) { return positionConditionHolds(*zone, hero->pelvisPosition, 0.0f); });
}

// The enemies that still hold the checkpoint.
size_t enemiesLeft(const Stage& stage, bool excludeBoss) {
    const std::vector<Enemy*>& enemies = stage.world.enemies;
    size_t n = enemies.size();
    if (excludeBoss && stage.boss && std::find(enemies.begin(), enemies.end(), stage.boss) != enemies.end()) {
        --n;
    }
    return n;
}

bool waveHoldsExit(const Stage& stage) {
    const json& wave = stage.currentCheckpoint().wave;
    if (wave.is_null() || stage.waveStarted != 0) {
        return false;
    }
    return wave.is_object() ? boolOr(wave, "blocksExit", true) : true;
}

bool propsDestroyed(const Stage& stage, const json& exit) {
    const json* list = memberOf(exit, "requirePropsDestroyed");
    if (!list) {
        return true;
    }
    bool ok = true;
    for (const json& entry : *list) {
        // A prop index outside the stage's props counts as destroyed.
        const int index = jsonInt(entry);
        if (index >= 0 && static_cast<size_t>(index) < stage.props.size() &&
            stage.props[static_cast<size_t>(index)].life > 0) {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

// Leaves for next; a next that is no checkpoint of the stage, or end, ends the stage as after
// the last checkpoint (unless the drop-in service is busy). True when a checkpoint began.
bool Stage::leaveCheckpoint(int next, bool end) {
    if (!end && next >= 0 && static_cast<size_t>(next) < checkpoints.size()) {
        exitCheckpoint(next);
        return true;
    }
    if (!playerJoin.selectionOpen) {
        hints.release(-1);
        phase = PhaseEnd;
        logInfo("stage {}: end (last checkpoint passed) t={:.1f}", name, world.stageClock);
    }
    return false;
}

void Stage::updateCheckpointExit() {
    const CheckpointDef& ck = currentCheckpoint();
    static const json noExit = json::object();
    const json& exit = ck.exit.is_object() ? ck.exit : noExit;
    if (enemiesLeft(*this, boolOr(exit, "excludeBoss", false)) != 0 || waveHoldsExit(*this)) {
        return;
    }
    if (world.enemies.size() < static_cast<size_t>(std::max(bodyWallEnemies, 0))) {
        runActions(ck.onCleared);
        logInfo("stage {}: checkpoint {} cleared t={:.1f}", name, checkpoint, world.stageClock);
    }
    bool changed = false;
    if (const json* branch = memberOf(exit, "branch")) {
        branchClock += world.worldDt;
        if (branchClock < floatOr(*branch, "delay", 5.0f)) {
            return;
        }
        const json& w = partOf(*branch, "whenEndPassed");
        const json& o = partOf(*branch, "otherwise");
        if (cameraRuleHolds(w, true, cameraAtEnd) && everyHeroHolds(*this, w)) {
            changed = leaveCheckpoint(intOr(w, "next", -1), false);
        } else if (cameraRuleHolds(o, false, cameraAtEnd) && everyHeroHolds(*this, o)) {
            changed = leaveCheckpoint(intOr(o, "next", -1), false);
        }
    } else {
        if ((!cameraAtEnd && boolOr(exit, "requireEndPassed", true)) || boolOr(exit, "never", false)) {
            return;
        }
        bool ok = propsDestroyed(*this, exit);
        if (!everyHeroHolds(*this, exit) && !(boolOr(exit, "orEndPassed", false) && cameraAtEnd)) {
            ok = false;
        }
        const bool scriptAgrees = script ? script->mayClearCheckpoint(*this, checkpoint) : true;
        if (scriptAgrees && ok) {
            changed = leaveCheckpoint(intOr(exit, "next", checkpoint + 1), boolOr(exit, "end", false));
        }
    }
    if (changed) {
        checkpointChangeTimer = cameraNumber("ckChangeTime", 1.0f);
    }
}

void Stage::exitCheckpoint(int next) {
    std::string heroes;
    for (const Hero* hero : world.heroes) {
        heroes += fmt::format(" ({:.3f}, {:.3f})", hero->pelvisPosition.x, hero->pelvisPosition.z);
    }
    logInfo("stage {}: checkpoint {} exit to {}, heroes at{}{}", name, checkpoint, next, heroes,
            cameraAtEnd ? ", the camera at its end" : "");
    world.debugEvent(fmt::format("checkpoint {} exit to {}", checkpoint, next));
    checkpoint = next;
    startCheckpoint(next);
    hints.release(next);
    hints.endArrows();
}

}  // namespace vexa::gameplay
