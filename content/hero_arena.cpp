// The heroes' test stage gamedata/stages/arena.json: a floor at y 0, a crate 0.5 m high with its
// top floor and collision box (the heroes start on it), a breakable barrel, a wall across the room
// at x = 6, a row of weapons (a club, a knife and the three guns) and a score coin on the far
// side, and the stages' effects library; and its scene models/stages/arena.glb: the floor, the walls,
// the crate and the barrel with its hit and break motions, in stage1's pictures.
#include "stage_parts.h"

#include <string>

namespace content {

namespace {

using nlohmann::json;

json arena() {
    json room = {{"start", {0.0, 0.0, 0.0}},
                 {"end", {5.0, 0.0, 0.0}},
                 {"lengthSq", 25.0},
                 {"view", {{"minX", -8.0}, {"maxX", 8.0}, {"minZ", -6.0}, {"maxZ", 6.0}, {"minY", 1.0}}},
                 {"camDist", {5.0, 8.0}},
                 // The side walls and the checkpoint's wall across the room.
                 {"vplanes", {arenaWall(-8.0, -5.0, 8.0, -5.0), arenaWall(-8.0, 5.0, 8.0, 5.0),
                              arenaWall(-8.0, -5.0, -8.0, 5.0), arenaWall(6.0, -5.0, 6.0, 5.0)}},
                 {"hplanes", {{{"quad", arenaQuad(-8.0, -5.0, 8.0, 5.0)}, {"y", 0.0}, {"id", 0}}}},
                 {"props", {0, 1}},
                 {"onEnter", json::array({{{"op", "addPowerup"}, {"type", 0}, {"id", 0}, {"pos", {-4.0, 0.0, -3.0}}}})},
                 {"exit", {{"never", true}}}};
    json crate = {{"id", 0},
                  {"mesh", "crate"},
                  {"pos", {2.0, 0.0, -2.0}},
                  {"half", {0.5, 0.5}},
                  {"height", 0.5},
                  {"tops", {{{"quad", arenaQuad(1.5, -2.5, 2.5, -1.5)}, {"y", 0.5}}}}};
    json barrel = {{"id", 1},
                   {"mesh", "barrel"},
                   {"pos", {-2.0, 0.0, -3.5}},
                   {"half", {0.4, 0.4}},
                   {"height", 1.0},
                   {"breakable", true},
                   {"life", 30},
                   {"result", -1},
                   {"anims", {{0, 8}, {10, 40}}},
                   {"soundType", 1}};
    // The weapons lie 1.5 m apart on the side away from the crate, out of each other's reach.
    json weapons = json::array();
    const int types[5] = {0, 3, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        weapons.push_back({{"type", types[i]}, {"id", i}, {"pos", {-5.0 + 1.5 * i, 0.0, 2.5}}});
    }
    return {{"id", "arena"},
            {"enemies", {"thug"}},
            {"meshes", {{"stage", "arena.mme"}, {"x", nullptr}}},
            {"camera", {{"keys", {{{"start", {0.0, 2.5, 7.0}}, {"end", {5.0, 2.5, 7.0}}}}}}},
            {"props", {crate, barrel}},
            {"weapons", weapons},
            {"lights", json::array({sunLight()})},
            {"stageLights", {0}},
            {"gfx", stageEffectsLibrary()},
            {"render", {{"fov", 0.785375}, {"near", 1.5}, {"far", 140.0}, {"clearColor", {0.16, 0.14, 0.22}}}},
            {"ambientColor", {0.3, 0.3, 0.35}},
            {"fog", {{"enabled", true}, {"start", 20.0}, {"end", 70.0}, {"color", {0.2, 0.18, 0.25}}}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 2.0}, {"y", 0.55}, {"z", -2.0}}}}},  // on the crate
            {"checkpoints", json::array({room})}};
}

void writeScene(const Pack& pack) {
    SceneWriter s;
    s.piece({"floor", {0, 0, 0}, tiles(-8, 8, 4, -0.05f, 0, 0.05f, 5), "concrete", "KOVR_1LT"});
    s.piece({"walls", {0, 0, 0}, {{0, 1.5f, -5.2f, 8, 2.5f, 0.2f}, {-8.2f, 1.5f, 0, 0.2f, 2.5f, 5}}, "brick_wall",
             "KOVR_1LT"});
    s.piece({"front", {0, 0, 0}, tiles(-8, 8, 4, 0.1f, 5.2f, 0.1f, 0.2f), "concrete", "KOVR_1LT"});
    s.piece({"cross_wall", {6, 0, 0}, {{0, 1.5f, 0, 0.15f, 2.5f, 5}}, "brick_wall", "KOVR_1LT"});
    s.piece({"crate", {2, 0, -2}, {{0, 0.25f, 0, 0.5f, 0.25f, 0.5f}}, "big_crate", "KOVR_1LT"});
    const int barrel = s.piece({"barrel", {-2, 0, -3.5f}, {{0, 0.5f, 0, 0.4f, 0.5f, 0.4f}}, "barrel_metal", "KOVR_1LT"});
    breakMotion(s, barrel, 1.4f, 0.3f, {-2, 0, -3.5f});
    s.save(pack.asset("models/stages/arena.glb"));
}

}  // namespace

void writeHeroArena(const Pack& pack) {
    writeJson(pack.asset("gamedata/stages/arena.json"), arena());
    writeScene(pack);
}

}  // namespace content
