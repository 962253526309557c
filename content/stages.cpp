// The stage descriptions of the pack: stage1, a street of two checkpoints with a crate to stand
// on, stage4c, the street of the bulldozer, the characters' test playroom, the disco, the
// demolition site and the final street of the scripted stages; and stage1's planes overlay in the
// overlay folder, which moves its walls and floors without changing their count. (Stage1b's yard
// has a file of its own.)
#include "stage_parts.h"

namespace content {

namespace {

using nlohmann::json;

// Stage1's two streets, each closed at both ends so that a fight stays in its own street: the
// first from x -5 to 25, the second from x 10 (behind where the first lets the heroes on) to 45.
// The overlay's walls stand half a metre inward at the sides.
json firstStreet(double inset = 0.0) {
    json ck = withinHall(streetCheckpoint(0.0, 20.0, 4.0), -5.0, 25.0, 0.0, 4.0);
    ck["vplanes"][0] = wallEntry(-5.0, -6.0 + inset, 25.0, -6.0 + inset, 4.0);
    ck["vplanes"][1] = wallEntry(-5.0, 6.0 - inset, 25.0, 6.0 - inset, 4.0);
    return ck;
}

json secondStreet(double inset = 0.0) {
    json ck = withinHall(streetCheckpoint(20.0, 40.0, 5.0), 10.0, 45.0, 0.0, 5.0);
    ck["vplanes"][0] = wallEntry(10.0, -6.0 + inset, 45.0, -6.0 + inset, 5.0);
    ck["vplanes"][1] = wallEntry(10.0, 6.0 - inset, 45.0, 6.0 - inset, 5.0);
    return ck;
}

json stage1() {
    json first = firstStreet();
    first["props"] = {0};
    first["onEnter"] = {{{"op", "arrow"}, {"kind", 0}, {"pos", {6.0, 0.0, 0.0}}, {"yaw", 0.0}, {"time", 5.0}},
                        {{"op", "text"}, {"kind", 1}, {"pos", {3.0, 1.5, 0.0}}, {"time", 3.0}},
                        {{"op", "lightOn"}, {"lights", {0}}},
                        {{"op", "delay"}, {"s", 2.0}, {"then", {{{"op", "hideMesh"}, {"mesh", "crate"}}}}}};
    // At the end of the street the camera goes on; before it, the heroes go on once all stand
    // past the crate.
    first["exit"] = {{"branch",
                      {{"delay", 5.0},
                       {"whenEndPassed", {{"next", 1}, {"camera", "end"}}},
                       {"otherwise", {{"next", 1}, {"camera", "before"}, {"allPlayers", {{"axis", "x"}, {"ge", 12.0}}}}}}}};
    // Three thugs wait down the street; past it two more, a brute and a last thug by the car.
    first["enemies"] = {enemyAt(0, 9.0, 2.0, 20), enemyAt(0, 12.0, -2.0, 20), enemyAt(0, 15.0, 1.0, 25)};
    json second = secondStreet();
    second["onEnter"] = {{{"op", "lightOn"}, {"lights", {0, 2}}}};
    // The stage ends with the camera at the street's end or every hero near it: the view's walls
    // can hold a hero short of where the camera would reach its end.
    second["exit"] = {{"end", true}, {"requireEndPassed", false}, {"orEndPassed", true}, {"allPlayers", {{"axis", "x"}, {"ge", 33.0}}}};
    second["enemies"] = {enemyAt(0, 26.0, 1.5, 30), enemyAt(0, 27.5, -2.0, 30), enemyAt(1, 33.0, -1.0, 40),
                         enemyAt(0, 36.0, 1.5, 30)};

    json crate = {{"id", 0},
                  {"mesh", "crate"},
                  {"pos", {10.0, 0.0, -3.0}},
                  {"half", {1.0, 1.0}},
                  {"height", 1.2},
                  {"tops", {{{"quad", groundQuad(9.0, -4.0, 11.0, -2.0)}, {"y", 1.2}}}}};
    const json sun = sunLight();
    // The street lamp's warm pool of light.
    json lamp = {{"type", "point"},
                 {"diffuse", {1.0, 0.75, 0.45, 1.0}},
                 {"specular", {0.5, 0.4, 0.3, 1.0}},
                 {"ambient", {0.0, 0.0, 0.0, 1.0}},
                 {"position", {18.0, 3.2, 4.6}},
                 {"range", 9.0},
                 {"attenuation", {1.0, 0.15, 0.02}},
                 {"onAfterInit", true}};
    // A shop's spot over the second street, lit when the heroes get there.
    json shopSpot = {{"type", "spot"},
                     {"diffuse", {0.55, 0.7, 1.0, 1.0}},
                     {"specular", {0.3, 0.3, 0.4, 1.0}},
                     {"ambient", {0.0, 0.0, 0.0, 1.0}},
                     {"position", {28.0, 6.0, -2.0}},
                     {"direction", {0.0, -1.0, 0.2}},
                     {"range", 14.0},
                     {"falloff", 1.0},
                     {"attenuation", {1.0, 0.05, 0.0}},
                     {"theta", 0.5},
                     {"phi", 0.9},
                     {"onAfterInit", false}};
    return {{"id", "stage1"},
            {"enemies", {"thug", "brute"}},
            {"camera", {{"keys", {cameraKey(0.0, 20.0), cameraKey(20.0, 40.0)}}}},
            {"props", {crate}},
            {"lights", {sun, lamp, shopSpot}},
            {"stageLights", {0, 1, 2}},
            // The sun turns with the view; a baking pipeline bakes it and the shop's spot.
            {"cameraLight", 0},
            {"bake", {{"rangeScale", 2}, {"lights", {0, 2}}}},
            {"sounds", {{"ambient", {{{"file", "hwind2.wav"}, {"loop", true}, {"volume", -1200}, {"pan", 0}}}}}},
            {"music", {{"track", "stage1.mp3"}}},
            // Sparks from a broken lamp at the crate, an evening sky, light rain and a bat to pick up.
            {"emitters", {{{"pos", {10.0, 2.2, -3.0}}, {"velocity", {0.0, 2.0, 0.5}}, {"rate", 12.0}, {"theta", 0.4},
                           {"baseColor", "ff8000"}, {"fadeColor", "802000"}, {"collision", "elastic"}}}},
            {"skydome", {{"numSubdiv", 6}, {"vertSweep", 80.0}, {"radius", 60.0}, {"heightScale", 0.4},
                         {"origin", {20.0, -2.0, 0.0}}}},
            {"rain", {{"radius", 3.0}, {"height", 8.0}, {"speed", 2.5}, {"sound", "hrain1.wav"}}},
            // A bat and a knife by the crate, a bazooka, a machine gun and a pistol further on.
            {"weapons", {{{"type", 0}, {"id", 0}, {"pos", {6.0, 0.0, 2.0}}},
                         {{"type", 3}, {"id", 1}, {"pos", {7.0, 0.0, 2.5}}},
                         {{"type", 5}, {"id", 2}, {"pos", {13.0, 0.0, 1.5}}},
                         {{"type", 6}, {"id", 3}, {"pos", {15.0, 0.0, -1.5}}},
                         {{"type", 7}, {"id", 4}, {"pos", {17.0, 0.0, 2.0}}}}},
            {"intro", {{"titleFile", "stage1text.x"}}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            // The heroes start facing up the street (+x), the way the stage goes.
            {"players", {{"spawn", {{"x", 1.0}, {"y", 0.1}, {"z", 0.0}, {"direction", -1.5708}}}}},
            {"checkpoints", {first, second}}};
}

json thug(double x, double z) { return enemyAt(0, x, z, 40); }

// Stage 4c: six stretches of stage1's street; the bulldozer of its ".x" scene drives across the
// heroes' start (content/script_stages.cpp) where a thug waits on its path; two more wait in the
// third stretch.
json stage4c() {
    const double ends[] = {0.0, 8.0, 14.0, 20.0, 26.0, 32.0, 40.0};
    json checkpoints = json::array();
    json keys = json::array();
    for (int c = 0; c < 6; ++c) {
        checkpoints.push_back(streetCheckpoint(ends[c], ends[c + 1], 4.0));
        keys.push_back(cameraKey(ends[c], ends[c + 1]));
    }
    checkpoints[0]["enemies"] = json::array({thug(2.0, 3.0)});
    checkpoints[2]["enemies"] = json::array({thug(17.0, 1.5), thug(18.0, -1.5)});
    for (const int c : {0, 2}) {
        for (json& entry : checkpoints[size_t(c)]["enemies"]) entry["life"] = 5;
    }
    return {{"id", "stage4c"},
            {"script", "stage4c"},
            {"enemies", {"thug"}},
            {"meshes", {{"stage", "stage4c.mme"}, {"x", "stage4c.x"}}},
            {"camera", {{"keys", keys}}},
            {"music", {{"track", "stage4c.mp3"}}},
            {"endStatus", "chapterEnd"},
            {"lights", {sunLight()}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 1.0}, {"y", 0.1}, {"z", 0.0}}}}},
            {"checkpoints", checkpoints}};
}

// The playroom: a small walled floor with two steps, 0.3 m and 0.5 m high, and a box hung at
// head height that a jump reaches from below; the characters' tests stand fighters on its steps
// and under its box.
json playroom() {
    json room = {{"start", {0.0, 0.0, 0.0}},
                 {"end", {10.0, 0.0, 0.0}},
                 {"lengthSq", 100.0},
                 {"view", {{"minX", -2.0}, {"maxX", 12.0}, {"minZ", -4.0}, {"maxZ", 4.0}, {"minY", 1.0}}},
                 {"camDist", {4.0, 6.0}},
                 {"vplanes", {wallEntry(-2.0, -4.0, 12.0, -4.0, 4.0), wallEntry(-2.0, 4.0, 12.0, 4.0, 4.0)}},
                 // The ground, the low step (x 2..3) and the high step (x 5..6).
                 {"hplanes", {floorEntry(-2.0, -4.0, 12.0, 4.0, 0.0, 0), floorEntry(2.0, -2.0, 3.0, 2.0, 0.3, 1),
                              floorEntry(5.0, -2.0, 6.0, 2.0, 0.5, 2)}},
                 {"props", {0}},
                 {"exit", {{"never", true}}}};
    // Its bottom at 1.9 m: above a standing head, within a jump's reach.
    json box = {{"id", 0},
                {"mesh", "big_crate"},
                {"pos", {8.0, 1.9, 0.0}},
                {"half", {0.5, 0.5}},
                {"height", 0.4}};
    // The street's sun, turning with the view, and a white work lamp over the steps, so that every
    // fighter tried here is seen in full light.
    json lamp = {{"type", "point"},
                 {"diffuse", {0.9, 0.9, 0.85, 1.0}},
                 {"specular", {0.4, 0.4, 0.4, 1.0}},
                 {"ambient", {0.1, 0.1, 0.1, 1.0}},
                 {"position", {4.0, 3.5, 2.0}},
                 {"range", 12.0},
                 {"attenuation", {1.0, 0.08, 0.01}},
                 {"onAfterInit", true}};
    return {{"id", "playroom"},
            {"script", "playroom"},
            {"camera", {{"keys", {{{"start", {0.0, 2.0, 5.0}}, {"end", {10.0, 2.0, 5.0}}}}}}},
            {"props", {box}},
            {"lights", {sunLight(), lamp}},
            {"stageLights", {0, 1}},
            {"cameraLight", 0},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}}}},
            {"checkpoints", {room}}};
}

json cameraKeyAt(double x0, double x1, double z) {
    return {{"start", {x0, 2.5, z + 7.0}}, {"end", {x1, 2.5, z + 7.0}}};
}

// A spot light of the disco, switched by the script.
json discoSpot(const json& position, const json& direction, const json& colour, bool on) {
    return {{"type", "spot"},
            {"diffuse", colour},
            {"specular", {0.2, 0.2, 0.2, 1.0}},
            {"ambient", {0.0, 0.0, 0.0, 1.0}},
            {"position", position},
            {"direction", direction},
            {"range", 12.0},
            {"falloff", 1.0},
            {"attenuation", {1.0, 0.05, 0.0}},
            {"theta", 0.4},
            {"phi", 0.8},
            {"onAfterInit", on}};
}

// The disco: a hall along x at z 23 in six checkpoints, the dance floor at the second; four
// light heads over it, a dim house light and the strobe; at the first checkpoint the front wall
// turns see-through while a hero stands beyond x -4.7.
json stage2b() {
    const double z = 23.0;
    const double edges[7] = {-14.0, -4.0, 4.0, 12.0, 20.0, 28.0, 36.0};
    json checkpoints = json::array();
    json keys = json::array();
    for (int c = 0; c < 6; ++c) {
        json ck = withinHall(shiftedZ(streetCheckpoint(edges[c], edges[c + 1], 5.0), z), -16.0, 38.0, z, 5.0);
        // The heroes go on once all stand near the checkpoint's end.
        ck["exit"] = {{"allPlayers", {{"axis", "x"}, {"ge", edges[c + 1] - 1.0}}}};
        checkpoints.push_back(ck);
        keys.push_back(cameraKeyAt(edges[c], edges[c + 1], z));
    }
    checkpoints.back()["exit"]["end"] = true;
    // Two thugs on the dance floor, two further down the hall and one by the far end.
    checkpoints[1]["enemies"] = {thug(2.0, z + 1.5), thug(3.0, z - 1.5)};
    checkpoints[3]["enemies"] = {thug(18.0, z + 1.5), thug(19.0, z - 1.5)};
    checkpoints[5]["enemies"] = json::array({thug(34.0, z)});
    json lights = {discoSpot({0.967, 4.448, 17.304}, {0.0, -1.0, 1.0}, {1.0, 0.2, 0.2, 1.0}, false),
                   discoSpot({-4.312, 4.448, 25.783}, {1.0, -1.0, 0.0}, {0.2, 1.0, 0.3, 1.0}, false),
                   discoSpot({0.967, 4.448, 29.523}, {0.0, -1.0, -1.0}, {0.3, 0.4, 1.0, 1.0}, false),
                   discoSpot({3.558, 4.448, 25.783}, {-1.0, -1.0, 0.0}, {1.0, 0.9, 0.2, 1.0}, false)};
    // The house light, always on, dim and purple.
    lights.push_back({{"type", "point"}, {"diffuse", {0.45, 0.3, 0.55, 1.0}}, {"specular", {0.0, 0.0, 0.0, 1.0}},
                      {"ambient", {0.15, 0.1, 0.2, 1.0}}, {"position", {10.0, 4.5, 23.0}}, {"range", 40.0},
                      {"attenuation", {1.0, 0.0, 0.0}}, {"onAfterInit", true}});
    // The strobe: white and strong over the floor.
    lights.push_back({{"type", "point"}, {"diffuse", {1.0, 1.0, 1.0, 1.0}}, {"specular", {0.5, 0.5, 0.5, 1.0}},
                      {"ambient", {0.3, 0.3, 0.3, 1.0}}, {"position", {0.0, 4.0, 23.0}}, {"range", 25.0},
                      {"attenuation", {1.0, 0.02, 0.0}}, {"onAfterInit", false}});
    return {{"id", "stage2b"},
            {"script", "stage2b"},
            {"enemies", {"thug"}},
            {"meshes", {{"stage", "stage2b.mme"}, {"x", nullptr}}},
            {"seeThrough", {{"murotras01", {{"material", {{"diffuse", {0.6, 0.5, 0.8, 0.35}}, {"power", 10}}}, {"on", false}}}}},
            {"camera", {{"keys", keys}}},
            {"lights", lights},
            {"stageLights", {0, 1, 2, 3, 4, 5}},
            {"music", {{"track", "stage2b.mp3"}}},
            {"endStatus", "chapterEnd"},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", -12.0}, {"y", 0.0}, {"z", z}}}}},
            {"checkpoints", checkpoints}};
}

// The demolition site: a street along x at z -17 whose crane swings its wrecking ball across
// the way, in two checkpoints.
json stage4b() {
    const double z = -17.0;
    json first = withinHall(shiftedZ(streetCheckpoint(-10.0, 6.0, 4.0), z), -16.0, 26.0, z, 4.0);
    json second = withinHall(shiftedZ(streetCheckpoint(6.0, 20.0, 4.0), z), -16.0, 26.0, z, 4.0);
    first["exit"] = {{"allPlayers", {{"axis", "x"}, {"ge", 5.0}}}};
    second["exit"] = {{"end", true}, {"allPlayers", {{"axis", "x"}, {"ge", 19.0}}}};
    // A thug under the crane's swing, two more past it.
    first["enemies"] = json::array({thug(2.0, z + 1.5)});
    second["enemies"] = {thug(14.0, z - 1.5), thug(16.0, z + 1.0)};
    return {{"id", "stage4b"},
            {"script", "stage4b"},
            {"enemies", {"thug"}},
            {"meshes", {{"stage", "stage4b.mme"}, {"x", nullptr}}},
            {"externMeshes", {{{"mesh", "bracciodem"}, {"frames", 60}}}},
            {"camera", {{"keys", {cameraKeyAt(-10.0, 6.0, z), cameraKeyAt(6.0, 20.0, z)}}}},
            {"lights", {sunLight()}},
            {"stageLights", {0}},
            {"music", {{"track", "stage4b.mp3"}}},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", -8.0}, {"y", 0.0}, {"z", z}}}}},
            {"checkpoints", {first, second}}};
}

// The final stage: four stretches of stage1's street with thugs, brutes and gunners on the way,
// and Mr Drug leaping in with two followers at the last; the script sends reinforcements while
// he fights and ends the stage once he is defeated and his followers are down.
json stage6b() {
    const double edges[5] = {0.0, 10.0, 20.0, 30.0, 40.0};
    const auto enemy = [](int type, double x, double z, int life) {
        return json{{"type", type}, {"pos", {x, 0.0, z}}, {"dir", 1.571}, {"life", life}};
    };
    json checkpoints = json::array();
    json keys = json::array();
    for (int c = 0; c < 4; ++c) {
        // The street is walled whole: a fight that wanders back stays on it.
        json ck = withinHall(streetCheckpoint(edges[c], edges[c + 1], 5.0), -4.0, 44.0, 0.0, 5.0);
        ck["enemies"] = {enemy(c % 3, edges[c + 1] - 3.0, 1.5, 30), enemy((c + 1) % 3, edges[c + 1] - 2.0, -1.5, 30)};
        checkpoints.push_back(ck);
        keys.push_back(cameraKey(edges[c], edges[c + 1]));
    }
    json boss = enemy(3, 37.0, 0.0, 24);
    boss["behaviour"] = 0;    // his leaping entrance
    boss["stupidity"] = 50;   // about two seconds between his decisions: room to strike back
    checkpoints[3]["enemies"] = {boss, enemy(0, 35.0, 2.0, 30), enemy(1, 35.0, -2.0, 30)};
    checkpoints[3]["exit"] = {{"end", true}};
    // A machine gun at each gunner's spawn for its entrance to pick up, and a stick and a golf
    // club by two fighters for them to fetch.
    const auto weapon = [](int type, int id, double x, double z) {
        return json{{"type", type}, {"id", id}, {"pos", {x, 0.0, z}}};
    };
    const json weapons = {weapon(6, 60, 18.0, -1.5), weapon(6, 61, 27.0, 1.5), weapon(1, 62, 7.6, 1.5),
                          weapon(2, 63, 30.5, -1.0)};
    // Those two stand waiting (behaviour 1), not dancing: they see the weapons while the heroes
    // are still far off. The first is nox, the stick fighter.
    checkpoints[0]["enemies"][0]["type"] = 4;
    checkpoints[0]["enemies"][0]["behaviour"] = 1;
    checkpoints[2]["enemies"][1]["behaviour"] = 1;
    return {{"id", "stage6b"},
            {"script", "stage6b"},
            {"weapons", weapons},
            {"enemies", {"thug", "brute", "gunner", "mrdrug", "nox"}},
            {"boss", {{"checkpoint", 3}, {"type", 3}, {"director", "script"}}},
            {"meshes", {{"stage", "stage6b.mme"}, {"x", nullptr}}},
            {"camera", {{"keys", keys}}},
            {"lights", {sunLight()}},
            {"stageLights", {0}},
            {"music", {{"track", "stage6b.mp3"}}},
            {"endStatus", "chapterEnd"},
            {"timing", {{"startStage", 40}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 1.0}, {"y", 0.0}, {"z", 0.0}}}}},
            {"checkpoints", checkpoints}};
}

// Moves stage1's side walls half a metre inward: as many walls and floors as before, so the stage
// reads tables of the same sizes with and without it.
json stage1Planes() {
    const json first = firstStreet(0.5);
    const json second = secondStreet(0.5);
    return {{"checkpoints",
             {{"0", {{"vplanes", first["vplanes"]}, {"hplanes", first["hplanes"]}}},
              {"1", {{"vplanes", second["vplanes"]}}}}}};
}

}  // namespace

void writeStages(const Pack& pack) {
    writeJson(pack.asset("gamedata/stages/stage1.json"), withLook(stage1(), {0.16, 0.14, 0.22}, {0.2, 0.18, 0.25}));
    writeJson(pack.asset("gamedata/stages/stage4c.json"), withLook(stage4c(), {0.35, 0.4, 0.5}, {0.45, 0.45, 0.5}));
    writeJson(pack.asset("gamedata/stages/playroom.json"), withLook(playroom(), {0.3, 0.3, 0.32}, {0.3, 0.3, 0.32}));
    writeJson(pack.asset("gamedata/stages/stage2b.json"), withLook(stage2b(), {0.05, 0.02, 0.08}, {1.0, 0.0, 0.0}));
    writeJson(pack.asset("gamedata/stages/stage4b.json"), withLook(stage4b(), {0.45, 0.5, 0.55}, {0.5, 0.52, 0.55}));
    writeJson(pack.asset("gamedata/stages/stage6b.json"), withLook(stage6b(), {0.2, 0.2, 0.24}, {0.25, 0.25, 0.3}));
    const std::filesystem::path overlay = pack.data / "TheVexa" / "overlay";
    writeJson(overlay / "gamedata" / "stages" / "stage1.planes.json", stage1Planes());
}

}  // namespace content
