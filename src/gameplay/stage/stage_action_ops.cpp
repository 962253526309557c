// The operations of a stage action list, each element run when its conditions hold.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <string>

namespace vexa::gameplay {

namespace {

// "showMesh" and "hideMesh": only a node shown or hidden changes; a prop's node stays the prop's.
void setMeshVisibility(Stage& stage, const std::string& mesh, int32_t value) {
    if (!stage.sceneModel) {
        return;
    }
    // The index found in sceneModel is used directly on nodeOwner, which runs parallel to the
    // model's nodes; an unknown name or a list too short for the node changes nothing.
    const int node = stage.sceneModel->findNode(mesh);
    if (node < 0 || static_cast<size_t>(node) >= stage.nodeOwner.size()) {
        return;
    }
    int32_t& visibility = stage.nodeOwner[size_t(node)];
    // Here -1 means shown and -2 hidden. A node holding 5 belongs to prop 5 and keeps that value,
    // otherwise hiding it would lose the link to its prop.
    if (visibility == -1 || visibility == -2) {
        visibility = value;
    }
}

// Fields missing from the element fall back to defaults, such as life 50 and stupidity 8, while
// players is 1 whatever the element says.
EnemySpawn spawnEntry(const nlohmann::json& element) {
    EnemySpawn entry;
    entry.type = intOr(element, "type", 0);
    entry.pos = jsonVec3(element.value("pos", nlohmann::json()));
    entry.dir = floatOr(element, "dir", 0.0f);
    entry.life = intOr(element, "life", 50);
    entry.behaviour = intOr(element, "behaviour", 0);
    entry.stupidity = intOr(element, "stupidity", 8);
    entry.players = 1;
    return entry;
}

void spawnEvils(Stage& stage, const nlohmann::json& action) {
    if (stage.checkpoint < 0 || static_cast<size_t>(stage.checkpoint) >= stage.checkpoints.size()) {
        return;
    }
    // The entries join the stage's working copy and not the shared description. Appending may
    // reallocate the list, so no pointer or reference to one of its entries may be kept across
    // this call.
    std::vector<EnemySpawn>& entries = stage.checkpoints[size_t(stage.checkpoint)].enemies;
    const size_t first = entries.size();
    for (const nlohmann::json& element : listOr(action, "enemies")) {
        entries.push_back(spawnEntry(element));
    }
    const size_t added = entries.size() - first;
    // A negative index means no entry is waiting, so it is set to the first new one: with 4
    // entries listed and 2 added it becomes 4. An index already at 2 stays there, so earlier
    // entries are not skipped.
    if (stage.nextPendingEnemy < 0 && added > 0) {
        stage.nextPendingEnemy = static_cast<int32_t>(first);
    }
    logInfo("stage {}: checkpoint {} adds {} enemies t={:.1f}", stage.name, stage.checkpoint, added,
            stage.world.stageClock);
}

}  // namespace

void Stage::runActions(const nlohmann::json& actions) {
    if (!actions.is_array() && !actions.is_object()) {
        return;  // null: nothing
    }
    for (const nlohmann::json& action : actions) {  // an object's members in key order
        if (!actionConditionsHold(action)) {
            continue;
        }
        const std::string op = stringOr(action, "op", "");
        const Vec3 pos = jsonVec3(action.value("pos", nlohmann::json()));
        if (op == "lightOn") {
            actionLightOn(action);
        } else if (op == "lightOff") {
            actionLightOff(action);
        } else if (op == "arrow") {
            hints.addArrow(intOr(action, "kind", 0), pos, floatOr(action, "yaw", 0.0f), floatOr(action, "time", 10.0f),
                           floatOr(action, "up", 0.0f), floatOr(action, "up2", 0.0f));
        } else if (op == "text") {
            hints.addSign(intOr(action, "kind", 0), pos, floatOr(action, "time", 5.0f));
        } else if (op == "playMeshAnim") {
            const std::string id = stringOr(action, "id", "");
            // The loop does not stop at the first match, so all animations sharing the id are
            // rewound together.
            for (MeshAnim& anim : meshAnims) {
                if (anim.id == id) {
                    anim.frame = 0.0f;
                }
            }
        } else if (op == "addWeapon") {
            // Unlike the optional fields, "id" and "type" are required: at() throws when the key
            // is absent, which also abandons the rest of the list.
            const int id = jsonInt(action.at("id"));
            weapons.add(jsonInt(action.at("type")), id, jsonVec3(action.value("pos", nlohmann::json())));
        } else if (op == "addPowerup") {
            const int id = jsonInt(action.at("id"));
            powerUps.spawn(jsonInt(action.at("type")), id, jsonVec3(action.value("pos", nlohmann::json())));
        } else if (op == "seeThrough") {
            // Leaving out "on" switches the mesh on; switching it off needs an explicit false.
            const bool on = boolOr(action, "on", true);
            const std::string mesh = stringOr(action, "mesh", "");
            for (SeeThroughMesh& see : seeThroughMeshes) {
                if (see.mesh == mesh) {
                    see.on = on;
                }
            }
        } else if (op == "showMesh") {
            setMeshVisibility(*this, stringOr(action, "mesh", ""), -1);
        } else if (op == "hideMesh") {
            setMeshVisibility(*this, stringOr(action, "mesh", ""), -2);
        } else if (op == "delay") {
            // The nested list is copied because the queue outlives this call. It is stamped with
            // the current checkpoint, which runDelayedActions compares later, and a missing "then"
            // queues an empty list that does nothing when due.
            const nlohmann::json* then = memberOf(action, "then");
            delayedActions.push_back({floatOr(action, "s", 0.0f), checkpoint, then ? *then : nlohmann::json::array()});
        } else if (op == "spawnEvils") {
            spawnEvils(*this, action);
        } else if (op == "setMaxEvilsPerGood") {
            world.maxEvilsPerGood = intOr(action, "value", 3);
        } else if (op == "crossfadeMusic") {
            // With no settings or the music volume at 0 the fade value stays as it was, so no
            // crossfade begins.
            if (context->settings && context->settings->musicVolume > 0) {
                bossMusicFade = 0.0f;  // the director fades the boss music in from here
            }
        } else {
            // An unknown operation is only logged, and the elements after it still run.
            logWarn("stage {}: unhandled action '{}'", name, op);
        }
    }
}

}  // namespace vexa::gameplay
