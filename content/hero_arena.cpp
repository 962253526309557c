// The heroes' test stage gamedata/stages/arena.json: a floor at y 0, a crate 0.5 m high with its
// top floor and collision box (the heroes start on it), a breakable barrel, a wall across the room
// at x = 6, a row of weapons (a club, a knife and the three guns) and a score coin on the far
// side, and the effect frames of every flash and dust type on the soft particle dot.
#include "pack.h"

#include <string>

namespace content {

namespace {

using nlohmann::json;

// One frame: a square of the given half size on the particle dot, in one ARGB colour.
json frame(double half, const char* argb) {
    json vertices = json::array();
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        vertices.push_back({{"pos", {c[0] * half, c[1] * half, 0.0}},
                            {"uv", {c[0] > 0 ? 1.0 : 0.0, c[1] > 0 ? 0.0 : 1.0}},
                            {"color", argb}});
    }
    return {{"texture", "particle.bmp"}, {"vertices", vertices}};
}

// The blow flashes grow and fade from yellow to red, the dust grows grey and thins out.
json effects() {
    const json flash = {frame(0.12, "FFFFF0A0"), frame(0.2, "C0FFA040"), frame(0.26, "60FF4020")};
    const json dust = {frame(0.1, "A0B0A890"), frame(0.18, "70A09880"), frame(0.25, "30908870")};
    json gfx = json::object();
    for (int type = 1; type <= 8; ++type) {
        gfx["general.Gfx" + std::to_string(type) + "Frame"] = type == 6 ? dust : flash;
    }
    gfx["stage.Gfx1Frame"] = flash;
    gfx["stage.Gfx2Frame"] = dust;
    return gfx;
}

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
            {"camera", {{"keys", {{{"start", {0.0, 2.5, 7.0}}, {"end", {5.0, 2.5, 7.0}}}}}}},
            {"props", {crate, barrel}},
            {"weapons", weapons},
            {"gfx", effects()},
            {"render", {{"fov", 0.785375}, {"near", 1.5}, {"far", 140.0}, {"clearColor", {0.16, 0.14, 0.22}}}},
            {"ambientColor", {0.3, 0.3, 0.35}},
            {"fog", {{"enabled", true}, {"start", 20.0}, {"end", 70.0}, {"color", {0.2, 0.18, 0.25}}}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 2.0}, {"y", 0.55}, {"z", -2.0}}}}},  // on the crate
            {"checkpoints", json::array({room})}};
}

}  // namespace

void writeHeroArena(const Pack& pack) { writeJson(pack.asset("gamedata/stages/arena.json"), arena()); }

}  // namespace content
