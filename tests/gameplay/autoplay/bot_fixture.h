// Stages for the bot's tests: a walled room made in code (with extra floors, walls or an exit a
// test asks for) on the headless stage with the bot switched on, and the hand placement of
// heroes and the pack's thugs, so that one call of the bot sees exactly the scene a case sets.
#pragma once

#include "support/stage/headless_stage.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vexa::test {

// A floor quad from (x0, z0) to (x1, z1) with its top at y.
inline nlohmann::json floorQuad(double x0, double z0, double x1, double z1, double y, int id) {
    return {{"quad", nlohmann::json::array({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})}, {"y", y}, {"id", id}};
}

inline nlohmann::json wallLine(double ax, double az, double bx, double bz, double height) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {0.0, height}}};
}

// One checkpoint from x = 0 to 20, walled at z = -6 and 6, its ground at 0.
inline nlohmann::json botCheckpoint() {
    return {{"start", {0.0, 0.0, 0.0}},
            {"end", {20.0, 0.0, 0.0}},
            {"lengthSq", 400.0},
            {"view", {{"minX", -2.0}, {"maxX", 22.0}, {"minZ", -6.0}, {"maxZ", 6.0}, {"minY", 1.0}}},
            {"vplanes", {wallLine(-5, -6, 25, -6, 4), wallLine(-5, 6, 25, 6, 4)}},
            {"hplanes", {floorQuad(-5, -6, 25, 6, 0, 0)}}};
}

inline HeadlessStage::Options botRoom(const std::vector<nlohmann::json>& checkpoints, int players = 1) {
    HeadlessStage::Options options;
    options.stage = "botroom";
    options.players = players;
    options.description = {{"id", "botroom"},
                           {"enemies", {"thug"}},
                           {"camera", {{"keys", {{{"start", {0.0, 2.5, 7.0}}, {"end", {20.0, 2.5, 7.0}}}}}}},
                           {"timing", {{"startStage", 40}, {"endStage", 30}}},
                           {"players", {{"spawn", {{"x", 1.0}, {"y", 0.0}, {"z", 0.0}}}}},
                           {"checkpoints", nlohmann::json(checkpoints)}};
    return options;
}

// Puts a character's body and feet at a body point.
inline void placeBody(gameplay::Character& c, const Vec3& body) {
    c.pelvisPosition = body;
    c.position = {body.x, body.y - 0.9f, body.z};
}

// One of the pack's thugs with its body at p; null when it does not spawn.
inline gameplay::Enemy* thugAt(HeadlessStage& run, const Vec3& p) {
    gameplay::EnemySpawn spawn;
    spawn.type = run->enemyTypeIndex("thug");
    spawn.pos = {p.x, 0.0f, p.z};
    spawn.life = 40;
    gameplay::Enemy* e = run->spawnEnemy(spawn.type, spawn);
    if (e) {
        placeBody(*e, p);
    }
    return e;
}

}  // namespace vexa::test
