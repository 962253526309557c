// Stage action lists: conditions, the light switches, the delay queue, the visual subset and
// the menu backdrop's jump along a checkpoint path.
#include "gameplay/stage/stage.h"

#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "state/game_context.h"

#include <algorithm>
#include <string>

namespace vexa::gameplay {

namespace {

// The action's numbers are positions in the description's stageLights, whose values are the switch
// bits. A bad number skips that element only.
void switchLights(Stage& stage, const nlohmann::json& action, bool on) {
    const std::vector<int32_t>& stageLights = stage.description->stageLights;
    for (const nlohmann::json& element : listOr(action, "lights")) {
        const int32_t i = jsonInt(element);
        if (i < 0 || static_cast<size_t>(i) >= stageLights.size()) {
            continue;
        }
        const int32_t bit = stageLights[size_t(i)];
        // The bit is checked against both the count and the words present, because the two are
        // stored separately and jumpToCheckpoints replaces the words alone.
        if (bit < 0 || bit >= stage.lightSwitchCount || static_cast<size_t>(bit / 32) >= stage.lightSwitches.size()) {
            continue;
        }
        // Bits are packed 32 to a word: bit 37 lies in word 1 under mask 1 << 5.
        uint32_t& word = stage.lightSwitches[size_t(bit / 32)];
        const uint32_t mask = 1u << (bit % 32);
        word = on ? (word | mask) : (word & ~mask);
    }
}

int settingOr(const GameContext* context, int32_t Settings::*field, int32_t fallback) {
    return context && context->settings ? context->settings->*field : fallback;
}

// These operations touch only the light switches, nodeOwner and the see-through flags, the three
// states jumpToCheckpoints restores before it replays. "delay" is not among them, so visual
// changes nested in its "then" are left out of a replay.
bool isVisualOp(const std::string& op) {
    return op == "lightOn" || op == "lightOff" || op == "showMesh" || op == "hideMesh" || op == "seeThrough";
}

}  // namespace

// The conditions present must all hold; an absent one does not count, and an action without "if"
// passes.
bool Stage::actionConditionsHold(const nlohmann::json& action) const {
    if (!action.is_object() || !action.contains("if")) {
        return true;
    }
    const nlohmann::json& conditions = action["if"];
    // A life of 0 alone could mean a destroyed prop or a bad index, so inList tells them apart.
    // With 10 props, index 12 fails "propAlive" but satisfies "propDestroyed".
    const auto propLife = [this](int32_t index, bool& inList) {
        inList = index >= 0 && static_cast<size_t>(index) < props.size();
        return inList ? props[size_t(index)].life : 0;
    };
    bool inList = false;
    if (const nlohmann::json* v = memberOf(conditions, "propAlive")) {
        const int32_t life = propLife(jsonInt(*v), inList);
        if (!inList || life < 1) {
            return false;
        }
    }
    if (const nlohmann::json* v = memberOf(conditions, "propDestroyed")) {
        const int32_t life = propLife(jsonInt(*v), inList);
        if (inList && life > 0) {
            return false;
        }
    }
    if (const nlohmann::json* v = memberOf(conditions, "playersAtLeast")) {
        if (world.playerCount < jsonInt(*v)) {
            return false;
        }
    }
    // The comparison is strict: a value of 2 passes at detail 1 and fails at 2. Without settings
    // the detail counts as 2, and the music volume below as 10.
    if (const nlohmann::json* v = memberOf(conditions, "lightsDetail<")) {
        if (!(settingOr(context, &Settings::lightsDetail, 2) < jsonInt(*v))) {
            return false;
        }
    }
    if (const nlohmann::json* v = memberOf(conditions, "musicVolume>")) {
        if (!(settingOr(context, &Settings::musicVolume, 10) > jsonInt(*v))) {
            return false;
        }
    }
    return true;
}

void Stage::actionLightOn(const nlohmann::json& action) { switchLights(*this, action, true); }

void Stage::actionLightOff(const nlohmann::json& action) { switchLights(*this, action, false); }

void Stage::runDelayedActions() {
    std::vector<nlohmann::json> due;
    std::vector<DelayedAction> kept;
    for (DelayedAction& delay : delayedActions) {
        // An entry queued in another checkpoint goes into neither list, so leaving a checkpoint
        // cancels its pending delays.
        if (delay.checkpoint != checkpoint) {
            continue;
        }
        // Time is taken from worldDt, one call at a time: 0.05 s at 0.02 per call leaves 0.03,
        // then 0.01, and falls due on the third call.
        delay.seconds -= world.worldDt;
        if (delay.seconds <= 0.0f) {
            due.push_back(std::move(delay.then));
        } else {
            kept.push_back(std::move(delay));
        }
    }
    // The queue must be replaced before the due lists run. Their "delay" actions append to it,
    // which would break the loop above if run there, or be overwritten if this assignment came
    // last.
    delayedActions = std::move(kept);
    for (const nlohmann::json& list : due) {
        runActions(list);  // new delays join the queue and count from the next step
    }
}

// Whole elements are copied in order, "if" included, so runActions still checks their conditions.
void Stage::runVisualActions(const nlohmann::json& actions) {
    nlohmann::json visual = nlohmann::json::array();
    const auto gather = [&visual](const nlohmann::json& action) {
        if (action.is_object() && isVisualOp(stringOr(action, "op", ""))) {
            visual.push_back(action);
        }
    };
    if (actions.is_array() || actions.is_object()) {
        for (const nlohmann::json& action : actions) {
            gather(action);
        }
    }
    runActions(visual);
}

void Stage::jumpToCheckpoints(const std::vector<int32_t>& path, float fraction) {
    backdropProgress = std::clamp(fraction, 0.0f, 1.0f);
    // The same path again, as when only the fraction moves, keeps the state already built.
    if (path.empty() || path == checkpointsEntered) {
        return;
    }
    // The whole path is checked before the checkpoint or any visual state changes, so one bad
    // index cannot leave a half-finished jump.
    for (const int32_t c : path) {
        if (c < 0 || static_cast<size_t>(c) >= checkpoints.size()) {
            return;
        }
    }
    checkpointsEntered = path;
    checkpoint = path.back();
    // The replay below starts from the saved state; without this, switches set along the previous
    // path would remain.
    lightSwitches = savedLightSwitches;  // the switch count is the load's and stays
    nodeOwner = savedMeshVisibility;
    std::vector<SeeThroughMesh>& seeThrough = seeThroughMeshes;
    for (size_t i = 0; i < seeThrough.size() && i / 32 < savedSeeThrough.size(); ++i) {
        // Saved flags are packed like the light switches: entry 40 reads word 1, bit 8.
        seeThrough[i].on = (savedSeeThrough[i / 32] >> (i % 32)) & 1u;
    }
    for (size_t i = 0; i < path.size(); ++i) {
        const CheckpointDef& ck = checkpoints[size_t(path[i])];
        runVisualActions(ck.onEnter);
        // Each checkpoint before the last counts as cleared. Path 0, 2, 3 runs enter 0, cleared 0,
        // enter 2, cleared 2, enter 3.
        if (i + 1 < path.size()) {
            runVisualActions(ck.onCleared);
        }
    }
}

}  // namespace vexa::gameplay
