// The playroom: a small walled floor with two steps, 0.3 m and 0.5 m high, and a box hung at head
// height that a jump reaches from below; the characters' tests stand fighters on its steps and
// under its box.
#include "pack.h"

namespace content {

namespace {

using nlohmann::json;

json quad(double x0, double z0, double x1, double z1) {
    return json::array({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}});
}

json level(double x0, double z0, double x1, double z1, double y, int id) {
    return {{"quad", quad(x0, z0, x1, z1)}, {"y", y}, {"id", id}};
}

json wall(double ax, double az, double bx, double bz) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {0.0, 4.0}}};
}

json playroom() {
    json room = {{"start", {0.0, 0.0, 0.0}},
                 {"end", {10.0, 0.0, 0.0}},
                 {"lengthSq", 100.0},
                 {"view", {{"minX", -2.0}, {"maxX", 12.0}, {"minZ", -4.0}, {"maxZ", 4.0}, {"minY", 1.0}}},
                 {"camDist", {4.0, 6.0}},
                 {"vplanes", {wall(-2.0, -4.0, 12.0, -4.0), wall(-2.0, 4.0, 12.0, 4.0)}},
                 // The ground, the low step (x 2..3) and the high step (x 5..6).
                 {"hplanes", {level(-2.0, -4.0, 12.0, 4.0, 0.0, 0), level(2.0, -2.0, 3.0, 2.0, 0.3, 1),
                              level(5.0, -2.0, 6.0, 2.0, 0.5, 2)}},
                 {"props", {0}},
                 {"exit", {{"never", true}}}};
    // Its bottom at 1.9 m: above a standing head, within a jump's reach.
    json box = {{"id", 0},
                {"mesh", "big_crate"},
                {"pos", {8.0, 1.9, 0.0}},
                {"half", {0.5, 0.5}},
                {"height", 0.4}};
    return {{"id", "playroom"},
            {"camera", {{"keys", {{{"start", {0.0, 2.0, 5.0}}, {"end", {10.0, 2.0, 5.0}}}}}}},
            {"props", {box}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}}}},
            {"checkpoints", {room}}};
}

}  // namespace

void writePlayroom(const Pack& pack) { writeJson(pack.asset("gamedata/stages/playroom.json"), playroom()); }

}  // namespace content
