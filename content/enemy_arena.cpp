// The enemies' test stages: gamedata/stages/enemy_arena.json, a low floor and a platform 0.6 m
// above it with a ledge between them, walls on three sides and a bench to sit on; and
// enemy_walled.json, the same room with a wall across its middle.
#include "pack.h"

namespace content {

using nlohmann::json;

json arenaQuad(double x0, double z0, double x1, double z1) {
    return json::array({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}});
}

json arenaWall(double ax, double az, double bx, double bz) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {-1.0, 4.0}}};
}

namespace {

json arena() {
    json room = {{"start", {0.0, 0.0, 0.0}},
                 {"end", {8.0, 0.0, 0.0}},
                 {"lengthSq", 64.0},
                 {"view", {{"minX", -8.0}, {"maxX", 12.0}, {"minZ", -6.0}, {"maxZ", 6.0}, {"minY", 1.0}}},
                 {"camDist", {5.0, 8.0}},
                 {"vplanes",
                  {arenaWall(-8.0, -5.0, 12.0, -5.0), arenaWall(-8.0, 5.0, 12.0, 5.0), arenaWall(-8.0, -5.0, -8.0, 5.0)}},
                 // The low floor ends at x = 4, where the platform's ledge rises 0.6 m.
                 {"hplanes", {{{"quad", arenaQuad(-8.0, -5.0, 4.0, 5.0)}, {"y", 0.0}, {"id", 0}},
                              {{"quad", arenaQuad(4.0, -5.0, 12.0, 5.0)}, {"y", 0.6}, {"id", 1}}}},
                 {"props", {0}},
                 {"exit", {{"never", true}}}};
    json bench = {{"id", 0},
                  {"mesh", "crate"},
                  {"pos", {-4.0, 0.0, -3.0}},
                  {"half", {0.6, 0.3}},
                  {"height", 0.45},
                  {"tops", {{{"quad", arenaQuad(-4.6, -3.3, -3.4, -2.7)}, {"y", 0.45}}}}};
    return {{"id", "enemy_arena"},
            {"enemies", {"thug", "thugflat"}},
            {"camera", {{"keys", {{{"start", {0.0, 2.5, 7.0}}, {"end", {8.0, 2.5, 7.0}}}}}}},
            {"props", {bench}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}}}},
            {"checkpoints", {room}}};
}

// The same room with a wall across its middle, between the enemies' side and the heroes'.
json walledArena() {
    json stage = arena();
    stage["id"] = "enemy_walled";
    stage["checkpoints"][0]["vplanes"].push_back(arenaWall(0.0, -2.0, 0.0, 2.0));
    return stage;
}

}  // namespace

void writeEnemyArena(const Pack& pack) {
    writeJson(pack.asset("gamedata/stages/enemy_arena.json"), arena());
    writeJson(pack.asset("gamedata/stages/enemy_walled.json"), walledArena());
}

}  // namespace content
