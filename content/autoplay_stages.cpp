// The bot's test stage gamedata/stages/autoplay_stuck.json: a walled street whose exit lies
// beyond a wall 4 m high, far above any jump, so that the bot walks up to it and reports itself
// stuck. It is played on stage1's street but is no stage of the game's list.
#include "pack.h"

namespace content {

namespace {

using nlohmann::json;

json quad(double x0, double z0, double x1, double z1) {
    return json::array({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}});
}

json wall(double ax, double az, double bx, double bz, double height) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {0.0, height}}};
}

json stuckStage() {
    // The cross wall reaches past the planner's area on both sides, so no route goes round it.
    json street = {{"start", {0.0, 0.0, 0.0}},
                   {"end", {20.0, 0.0, 0.0}},
                   {"lengthSq", 400.0},
                   {"view", {{"minX", -2.0}, {"maxX", 22.0}, {"minZ", -6.0}, {"maxZ", 6.0}, {"minY", 1.0}}},
                   {"camDist", {5.0, 8.0}},
                   {"vplanes", {wall(-5.0, -6.0, 25.0, -6.0, 4.0), wall(-5.0, 6.0, 25.0, 6.0, 4.0),
                                wall(8.0, -30.0, 8.0, 30.0, 4.0)}},
                   {"hplanes", {{{"quad", quad(-5.0, -6.0, 25.0, 6.0)}, {"y", 0.0}, {"id", 0}}}},
                   {"exit", {{"end", true}}}};
    return {{"id", "autoplay_stuck"},
            {"meshes", {{"stage", "stage1.mme"}, {"x", "stage1.x"}}},
            {"render", {{"fov", 0.785375}, {"near", 1.5}, {"far", 140.0}, {"clearColor", {0.16, 0.14, 0.22}}}},
            {"ambientColor", {0.3, 0.3, 0.35}},
            {"fog", {{"enabled", true}, {"start", 20.0}, {"end", 70.0}, {"color", {0.2, 0.18, 0.25}}}},
            {"camera", {{"keys", {{{"start", {0.0, 2.5, 7.0}}, {"end", {20.0, 2.5, 7.0}}}}}}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 1.0}, {"y", 0.1}, {"z", 0.0}}}}},
            {"checkpoints", {street}}};
}

}  // namespace

void writeAutoplayStages(const Pack& pack) {
    writeJson(pack.asset("gamedata/stages/autoplay_stuck.json"), stuckStage());
}

}  // namespace content
