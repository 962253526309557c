// Level (level_kit.h): a story stage's scene model and description built together.
#include "level_kit.h"

#include <algorithm>
#include <utility>

namespace content {

using nlohmann::json;

namespace {

// The walls stand 8 m high, so that a thrown body meets them rather than flying over.
constexpr double kWallHeight = 8.0;

}  // namespace

// Needs at least two edges, in rising order: n edges make n - 1 checkpoints, and both front() and
// the last checkpoint's exit are read without a check. The body reads edges_, since the parameter
// has already been moved from.
Level::Level(std::string id, std::vector<double> edges) : id_(std::move(id)), edges_(std::move(edges)) {
    const double first = edges_.front();
    const double last = edges_.back();
    // With edges 0, 20, 45 the first stretch is closed from -5 to 25 and the second from 14 to 50,
    // so neighbours overlap while the outer ends stay 5 m beyond the level.
    for (size_t c = 0; c + 1 < edges_.size(); ++c) {
        const double x0 = edges_[c];
        const double x1 = edges_[c + 1];
        // Closed a little behind its start and past its end, so that a fight stays in its stretch;
        // it is left once every hero nears its end, or with the camera at its end (the view's
        // walls can hold a hero short of where the camera would reach it).
        json ck = withinHall(streetCheckpoint(x0, x1, kWallHeight), std::max(first - 5.0, x0 - 6.0),
                             std::min(last + 5.0, x1 + 5.0), 0.0, kWallHeight);
        ck["exit"] = {{"requireEndPassed", false}, {"orEndPassed", true}, {"allPlayers", {{"axis", "x"}, {"ge", x1 - 3.0}}}};
        ck["props"] = json::array();
        checkpoints_.push_back(ck);
    }
    // Just the last checkpoint's exit carries the end mark, so this has to follow the loop that
    // fills the array.
    checkpoints_.back()["exit"]["end"] = true;
}

// The model runs 6 m past the outer edges, 1 m beyond where the outer checkpoints are closed, so
// the end walls stay out of reach.
void Level::shell(const Shell& look) {
    const float x0 = float(edges_.front()) - 6.0f;
    const float x1 = float(edges_.back()) + 6.0f;
    Boxes ground = tiles(x0, x1, 4.0f, -0.05f, -3.25f, 0.05f, 3.25f);
    for (const auto& box : tiles(x0, x1, 4.0f, -0.05f, 3.25f, 0.05f, 3.25f)) {
        ground.push_back(box);
    }
    scene.piece({"ground", {0, 0, 0}, ground, look.ground, "KOVR_1LT"});
    // Half the height serves as both centre and half extent, which stands the wall on y 0.
    const float h = look.backHeight * 0.5f;
    scene.piece({"back_wall", {0, 0, 0}, tiles(x0, x1, 4.0f, h, -7.0f, h, 0.5f), look.back, "KOVR_1LT"});
    const float e = look.edgeHeight * 0.5f;
    scene.piece({"front_edge", {0, 0, 0}, tiles(x0, x1, 4.0f, e, 6.8f, e, 0.3f), look.edge, "KOVR_1LT"});
    scene.piece({"end_walls", {0, 0, 0}, {{x0 - 0.3f, h, 0, 0.3f, h, 7.5f}, {x1 + 0.3f, h, 0, 0.3f, h, 7.5f}}, look.back,
                 "KOVR_1LT"});
}

// The position is the middle of the box's base: the piece is raised by half[1], so a half height
// of 0.5 gives a box 1 m high.
void Level::block(const char* mesh, const char* texture, std::array<float, 3> at, std::array<float, 3> half) {
    scene.piece({mesh, at, {{0, half[1], 0, half[0], half[1], half[2]}}, texture, "KOVR_1LT"});
    const double height = 2.0 * half[1];
    addProp({{"mesh", mesh}, {"pos", at}, {"half", {half[0], half[2]}}, {"height", height}, {"result", 0},
             {"tops", {{{"quad", groundQuad(at[0] - half[0], at[2] - half[2], at[0] + half[0], at[2] + half[2])},
                        {"y", height}}}}},
            at[0]);
}

void Level::breakable(const char* mesh, const char* texture, std::array<float, 3> at, std::array<float, 3> half,
                      int life, int result, int soundType) {
    // The piece comes first because breakMotion needs the node number it returns.
    const int node = scene.piece({mesh, at, {{0, half[1], 0, half[0], half[1], half[2]}}, texture, "KOVR_1LT"});
    breakMotion(scene, node, 0.9f, half[1] * 1.5f, at);
    addProp({{"mesh", mesh}, {"pos", at}, {"half", {half[0], half[2]}}, {"height", 2.0 * half[1]}, {"breakable", true},
             {"life", life}, {"result", result}, {"anims", {{0, 8}, {10, 40}}}, {"soundType", soundType}},
            at[0]);
}

void Level::weapon(int type, double x, double z) {
    // The id is the count before the push, so ids run 0, 1, 2 in the order of the calls.
    weapons_.push_back({{"type", type}, {"id", int(weapons_.size())}, {"pos", {x, 0.0, z}}});
}

// An x on an inner edge belongs to the later stretch, and one outside the level goes to the
// nearest end. With edges 0, 20, 45, x 19.9 gives 0, while 20 and 60 both give 1.
int Level::checkpointAt(double x) const {
    for (size_t c = 0; c + 2 < edges_.size(); ++c) {
        if (x < edges_[c + 1]) {
            return int(c);
        }
    }
    return int(edges_.size()) - 2;
}

// A prop's id is its index in props_, and its checkpoint lists that id, so props must not be
// reordered or removed afterwards.
void Level::addProp(json prop, double x) {
    const int id = int(props_.size());
    prop["id"] = id;
    props_.push_back(std::move(prop));
    checkpoints_[size_t(checkpointAt(x))]["props"].push_back(id);
}

// Copies what has been gathered so far; props, weapons, lights or enemies added later do not reach
// a description already returned.
json Level::description(const std::vector<std::string>& enemyTypes, const char* music, const json& clear,
                        const json& fog, const json& more) const {
    json keys = json::array();
    for (size_t c = 0; c + 1 < edges_.size(); ++c) {
        keys.push_back(cameraKey(edges_[c], edges_[c + 1]));
    }
    json stageLights = json::array();
    for (size_t i = 0; i < lights_.size(); ++i) {
        stageLights.push_back(int(i));
    }
    json d = withLook({{"id", id_},
              {"enemies", enemyTypes},
              {"meshes", {{"stage", id_ + ".mme"}, {"x", nullptr}}},
              {"camera", {{"keys", keys}}},
              {"props", props_},
              {"weapons", weapons_},
              {"lights", lights_},
              {"stageLights", stageLights},
              {"music", {{"track", music}}},
              {"timing", {{"startStage", 40}, {"endStage", 30}}},
              {"players", {{"spawn", {{"x", edges_.front() + 1.0}, {"y", 0.1}, {"z", 0.0}}}}},
              {"checkpoints", checkpoints_}},
                      clear, fog);
    // A key of more replaces the whole value, without merging: a "camera" given there discards the
    // keys built above.
    for (const auto& [key, value] : more.items()) {
        d[key] = value;
    }
    return d;
}

// Saves the pieces the scene holds now, so call it after the last piece is added.
void Level::saveScene(const Pack& pack) { scene.save(pack.asset("models/stages/" + id_ + ".glb")); }

json skyDome(double x) {
    return {{"numSubdiv", 6}, {"vertSweep", 80.0}, {"radius", 60.0}, {"heightScale", 0.4}, {"origin", {x, -2.0, 0.0}}};
}

// Starts from sunLight, so whatever is not replaced here follows any change made there.
json moonLight() {
    json light = sunLight();
    light["diffuse"] = {0.45, 0.5, 0.75, 1.0};
    light["ambient"] = {0.18, 0.18, 0.26, 1.0};
    light["direction"] = {0.2, -1.0, 0.5};
    return light;
}

// The colour goes into the diffuse part alone; the specular stays a dim grey and the ambient
// black.
json pointLight(std::array<double, 3> at, std::array<double, 3> colour, double range) {
    return {{"type", "point"},
            {"diffuse", {colour[0], colour[1], colour[2], 1.0}},
            {"specular", {0.2, 0.2, 0.2, 1.0}},
            {"ambient", {0.0, 0.0, 0.0, 1.0}},
            {"position", at},
            {"range", range},
            {"attenuation", {1.0, 0.08, 0.01}},
            {"onAfterInit", true}};
}

}  // namespace content
