// stage1's scene: the street model with its static houses, props and machinery, the .x scene
// that carries their motions (the props' hit, break and idle ranges, the fan's loop, the door's
// swing), the specular lamp, the car's glass and two puddles; the pictures they wear; the scene
// and prop keys of stage1.json; and the overlay's still file that stops the fan.
#include "pack.h"
#include "scene_writer.h"
#include "stage_parts.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace content {

namespace {

using nlohmann::json;

// stage_parts.cpp keeps its own byte in an unnamed namespace, out of reach from here.
uint8_t byte(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

// A soft warm glow, bright in its middle and clear at its edge.
Image glow(int size, double r, double g, double b) {
    Image image(size, size, 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double c = (size - 1) * 0.5;
            // Distance is scaled to 1 at the middle of each side, so the corners lie beyond 1 and
            // the max below keeps them clear. size must be above 1, or c is zero and this divides
            // by it.
            const double d = std::hypot(x - c, y - c) / c;
            const double a = std::max(0.0, 1.0 - d);
            uint8_t* p = image.at(x, y);
            // The colour is the same in every pixel and the glow's shape lies in alpha alone.
            // Squaring makes it fall off quickly: halfway out, a = 0.5 gives 63 of 255.
            p[0] = byte(r), p[1] = byte(g), p[2] = byte(b), p[3] = byte(255 * a * a);
        }
    }
    return image;
}

// Grey-brown smudges for the dirtied wreck.
Image dirt(Random& random) {
    Image image(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Two slow waves make the smudges and the noise roughens them. At s = 0.5 the pixel is
            // (120, 102, 85).
            const double s = 0.5 + 0.25 * std::sin(x * 0.3) * std::cos(y * 0.25) + 0.25 * random.unit();
            uint8_t* p = image.at(x, y);
            p[0] = byte(120 * s + 60), p[1] = byte(105 * s + 50), p[2] = byte(90 * s + 40);
        }
    }
    return image;
}

const Quat kRest;

// Boxes side by side along x from x0 to x1, each `step` wide, so that their pictures repeat.
std::vector<std::array<float, 6>> row(float x0, float x1, float step, float y, float z, float halfY, float halfZ) {
    std::vector<std::array<float, 6>> boxes;
    for (float x = x0; x < x1 - 0.01f; x += step) {
        // x0 and x1 are given in street coordinates, while the boxes are relative to a piece
        // standing at x 20, hence the -20. For row(-5, 45, 4, ...) the first centre is -23, which
        // lands at x -3. A piece placed elsewhere would shift its whole row.
        boxes.push_back({x + step * 0.5f - 20.0f, y, z, step * 0.5f, halfY, halfZ});
    }
    return boxes;
}

// The street: ground, the houses behind it and the kerb in front, the props and the machinery.
void writeStreet(const Pack& pack) {
    SceneWriter s;
    // This strip and the next are each 6 m deep, at z -3 and 3, and together cover z -6 to 6. A
    // centre of -0.05 with half height 0.05 puts the top at y 0, the height of the checkpoints'
    // floor.
    std::vector<std::array<float, 6>> ground = row(-5, 45, 4, -0.05f, -3, 0.05f, 3);
    for (const auto& b : row(-5, 45, 4, -0.05f, 3, 0.05f, 3)) {
        ground.push_back(b);
    }
    s.piece({"street", {20, 0, 0}, ground, "street_asphalt", "KOVR_1LT"});
    // Eight houses 5 m high fill x -5 to 21, then eight of 6 m fill 21 to 45. Their fronts are at
    // z -6.1, just behind the street's side wall at -6.
    std::vector<std::array<float, 6>> houses = row(-5, 21, 3.25f, 2.5f, -6.6f, 2.5f, 0.5f);
    for (const auto& b : row(21, 45, 3, 3.0f, -6.6f, 3.0f, 0.5f)) {
        houses.push_back(b);
    }
    s.piece({"houses", {20, 0, 0}, houses, "brick_wall", "KOVR_1LT"});
    s.piece({"kerb", {20, 0, 0}, row(-5, 45, 5, 0.1f, 6.3f, 0.1f, 0.3f), "concrete", "KOVR_1LT"});
    // Centre and half height are both 0.6, so the crate stands on the ground with its top at 1.2.
    // The prop's height and its standing surface in stage1.json use the same 1.2, so change them
    // together.
    s.piece({"crate", {10, 0, -3}, {{0, 0.6f, 0, 1, 0.6f, 1}}, "big_crate", "KOVR_1LT"});
    s.piece({"barrel", {14, 0, 3}, {{0, 0.5f, 0, 0.4f, 0.5f, 0.4f}}, "barrel_metal", "KOVR_1LT"});
    s.piece({"box", {16, 0, -4}, {{0, 0.4f, 0, 0.5f, 0.4f, 0.5f}}, "cardboard", "KOVR_1LT"});
    s.piece({"block", {6, 0, -5}, {{0, 0.5f, 0, 0.6f, 0.5f, 0.6f}}, "concrete", "KOVR_1LT"});
    s.piece({"platform", {24, 0, -4}, {{0, 0.25f, 0, 1.5f, 0.25f, 1}}, "concrete", "KOVR_1LT"});
    s.piece({"lamp", {18, 0, 5.5f}, {{0, 1.6f, 0, 0.08f, 1.6f, 0.08f}, {0, 3.2f, -0.3f, 0.25f, 0.08f, 0.35f}},
             "lamp_metal", "KOVR_1LT"});
    s.piece({"car", {30, 0, 3}, {{0, 0.45f, 0, 2, 0.35f, 0.9f}, {0.2f, 1.0f, 0, 1.1f, 0.25f, 0.8f}}, "car_paint", "KOVR_1LT"});
    s.piece({"wreck", {30, 0, 3}, {{0, 0.35f, 0, 2, 0.3f, 0.9f}, {0.3f, 0.8f, 0, 1, 0.2f, 0.8f}}, "car_burnt", "KOVR_1LT"});
    // The glass is 2 cm larger than the car's cabin in x and z (1.12 against 1.1, 0.82 against
    // 0.8), which keeps its sides from coinciding with the cabin's.
    s.piece({"car_glass", {30, 0, 3}, {{0.2f, 1.0f, 0, 1.12f, 0.2f, 0.82f}}, "shop_glass", "KOVR_1LT"});
    s.piece({"fan", {12, 3.5f, -6}, {{0, 0, 0, 0.7f, 0.12f, 0.05f}, {0, 0, 0, 0.12f, 0.7f, 0.05f}}, "fan_metal", "KOVR_1LT"});
    // The box is pushed 0.6 along x, its own half width, so one edge lies on the node's origin.
    // The turn about y in writeMotions then swings the door on that edge instead of spinning it
    // about its middle.
    s.piece({"door", {35, 0, -6}, {{0.6f, 1.1f, 0, 0.6f, 1.1f, 0.06f}}, "door_wood", "KOVR_1LT"});
    s.piece({"shop_window", {22, 1.6f, -6}, {{0, 0, 0.02f, 1.5f, 0.8f, 0.04f}}, "shop_glass", "KOVR_1LT"});
    s.piece({"lamp_ray", {18, 0, 5.2f}, {{0, 1.6f, -0.2f, 0.5f, 1.5f, 0.5f}}, "light_ray", "KOVR_1LT"});
    // extendStage1 lists this mesh under hideMeshes.
    s.piece({"debug_marker", {0, 0, 0}, {{0, 2, 0, 0.2f, 0.2f, 0.2f}}, "concrete", "KOVR_1LT"});
    s.save(pack.asset("models/stages/stage1.glb"));
}

// The motion set: the moving nodes at the street's places, with their motions; the specular
// lamp, the car's glass and two puddles (the second without texture coordinates).
void writeMotions(const Pack& pack) {
    SceneWriter s;
    const float f = 1.0f / 30.0f;  // seconds per frame
    // Pieces without boxes carry a name, a place and a motion; their shapes are in the street
    // model under the same names. The place is written twice because breakMotion keys whole
    // positions, so both copies have to agree.
    breakMotion(s, s.piece({"crate", {10, 0, -3}, {}, "", ""}), 0.6f, 0.8f, {10, 0, -3});
    breakMotion(s, s.piece({"barrel", {14, 0, 3}, {}, "", ""}), 1.4f, 0.3f, {14, 0, 3});
    breakMotion(s, s.piece({"box", {16, 0, -4}, {}, "", ""}), 0.9f, 0.5f, {16, 0, -4});
    // The lamp is specular: the .x scene holds its shining version. Its idle loop (40..70) sways.
    const int lamp = s.piece({"lamp", {18, 0, 5.5f}, {{0, 1.6f, 0, 0.08f, 1.6f, 0.08f}, {0, 3.2f, -0.3f, 0.25f, 0.08f, 0.35f}},
                              "lamp_metal", "KOVR_1LTSpt"});
    // Frames 0 to 8 are the shake. The sway starts and ends on the same tilt of 0.04, so the range
    // 40..70 repeats without a jump. The frames match the three ranges in the lamp's prop entry.
    s.rotations(lamp, {0, 4 * f, 8 * f, 40 * f, 55 * f, 70 * f},
                {kRest, axisTurn(0, 0, 1, 0.1f), kRest, axisTurn(0, 0, 1, 0.04f), axisTurn(0, 0, 1, -0.04f),
                 axisTurn(0, 0, 1, 0.04f)});
    const int car = s.piece({"car", {30, 0, 3}, {}, "", ""});
    // A hit lifts the car 8 cm by frame 4 and sets it down again by frame 8, the end of its first
    // range in stage1.json.
    s.channel(car, "translation", {0, 4 * f, 8 * f}, {30, 0, 3, 30, 0.08f, 3, 30, 0, 3});
    const int wreck = s.piece({"wreck", {30, 0, 3}, {}, "", ""});
    // The wreck drops from 3 m and levels out over 20 frames, the second range of its prop entry.
    s.channel(wreck, "translation", {0, 20 * f}, {30, 3, 3, 30, 0, 3});
    s.rotations(wreck, {0, 20 * f}, {axisTurn(0, 0, 1, 0.3f), kRest});
    // The fan turns once a second; the door swings open over 45 frames.
    const int fan = s.piece({"fan", {12, 3.5f, -6}, {}, "", ""});
    // Quarter turns are needed because rotations are blended the shorter way round: with keys at 0
    // and a full turn alone, both poses would be the same and the fan would stand still.
    s.rotations(fan, {0, 7.5f * f, 15 * f, 22.5f * f, 30 * f},
                {kRest, axisTurn(0, 0, 1, 1.5708f), axisTurn(0, 0, 1, 3.1416f), axisTurn(0, 0, 1, 4.7124f),
                 axisTurn(0, 0, 1, 6.2832f)});
    const int door = s.piece({"door", {35, 0, -6}, {}, "", ""});
    // The 45 frames here and the "frames" value of the door's meshAnims entry have to stay equal.
    s.rotations(door, {0, 45 * f}, {kRest, axisTurn(0, 1, 0, -1.4f)});
    s.piece({"car_glass", {0, 0, 0}, {{0.2f, 1.0f, 0, 1.12f, 0.2f, 0.82f}}, "shop_glass", "KOVR_1LTAlf"});
    s.piece({"puddle1", {8, 0.01f, 2}, {{0, 0, 0, 1.2f, 0.005f, 0.8f}}, "splash1", "KOVR_1LTAlp"});
    s.piece({"puddle2", {26, 0.01f, -1}, {{0, 0, 0, 0.9f, 0.005f, 0.6f}}, "splash1", "KOVR_1LTAlp"}, false);
    s.save(pack.asset("models/x/stage1.glb"));
}

void writePictures(const Pack& pack) {
    Random random;
    random.state = 9191;
    json entries = json::object();
    // Writes the picture and notes its entry in one step, so the two cannot drift apart; the
    // entries are handed over together at the end. The names have to match those given to the
    // pieces in writeStreet and writeMotions.
    const auto tga = [&](const std::string& name, const Image& image) {
        writeTga(pack.asset("textures/original/" + name + ".tga"), image);
        entries[name + ".tga"] = json{{"png", name + ".tga"}};
    };
    tga("street_asphalt", surface(64, 64, 70, 72, 78, 4, 11));
    tga("brick_wall", surface(64, 64, 150, 70, 50, 1, 12));
    tga("barrel_metal", surface(32, 32, 180, 40, 30, 3, 13));
    tga("cardboard", surface(32, 32, 170, 130, 80, 2, 14));
    tga("concrete", surface(32, 32, 140, 140, 135, 0, 15));
    tga("lamp_metal", surface(16, 16, 60, 70, 60, 0, 16));
    tga("car_paint", surface(32, 32, 40, 90, 170, 0, 17));
    tga("car_burnt", surface(32, 32, 50, 45, 40, 0, 18));
    tga("fan_metal", surface(16, 16, 160, 160, 170, 3, 19));
    tga("door_wood", surface(32, 64, 110, 70, 40, 2, 20));
    tga("shop_glass", surface(16, 16, 150, 200, 230, 0, 21));
    tga("light_ray", surface(16, 16, 255, 230, 160, 0, 22));
    writeBmp(pack.asset("textures/original/light1.bmp"), glow(32, 255, 220, 150));
    entries["light1.bmp"] = json{{"png", "light1.bmp"}};
    writeTga(pack.asset("textures/original/splash1.tga"), glow(32, 180, 200, 230));
    entries["splash1.tga"] = json{{"png", "splash1.tga"}};
    writeBmp(pack.asset("textures/original/sporco.bmp"), dirt(random));
    entries["sporco.bmp"] = json{{"png", "sporco.bmp"}};
    addTextureEntries(pack, entries);
}

json prop(const char* mesh, std::array<float, 3> pos, float half, float height, const json& extra) {
    json p = {{"mesh", mesh}, {"pos", pos}, {"half", {half, half}}, {"height", height}};
    // extra is applied last, so it can replace the values set above. The platform uses this: its
    // square half of 1.0 becomes 1.5 by 1.0.
    for (const auto& [key, value] : extra.items()) {
        p[key] = value;
    }
    return p;
}

json lightSprite() {
    const auto vertex = [](float x, float y, float u, float v, const char* key, const char* colour) {
        return json{{"pos", {x, y, 0.0}}, {"uv", {u, v}}, {key, colour}};
    };
    // The sprite sits at the lamp's head: the lamp stands at (18, 0, 5.5) and its head is offset
    // by (0, 3.2, -0.3), so the centre is (18, 3.2, 5.2), 0.1 above the sprite. Moving the lamp
    // means moving this too.
    return {{"texture", "light1.bmp"},
            {"vertices", {vertex(-0.6f, 0.6f, 0, 0, "color", "0xffffe0b0"), vertex(0.6f, 0.6f, 1, 0, "color", "0xffffe0b0"),
                          vertex(0.6f, -0.6f, 1, 1, "diffuse", "0xffffe0b0"), vertex(-0.6f, -0.6f, 0, 1, "color", "0xffffe0b0")}},
            {"position", {18.0, 3.1, 5.2}}};
}

// json::parse throws when the file is missing or empty, so the description must have been written
// before.
json readBack(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// The scene and prop keys of stage1.
void extendStage1(const Pack& pack) {
    // Works on the file writeStages leaves behind and saves it in place. The door action and the
    // wind are appended to lists already there, so running this twice without writeStages in
    // between would add them twice.
    const std::filesystem::path path = pack.asset("gamedata/stages/stage1.json");
    json d = readBack(path);
    // Frame ranges of the hit and the break, the same frames that breakMotion keys.
    const json breaks = {{0, 8}, {10, 40}};
    json props = json::array();
    // Ids follow the order in which the props are pushed, and the lists further down refer to
    // props by these numbers, so a new prop belongs at the end.
    props.push_back(prop("crate", {10, 0, -3}, 1.0f, 1.2f,
                         {{"id", 0}, {"breakable", true}, {"life", 10}, {"result", -1}, {"anims", breaks},
                          {"tops", d["props"][0]["tops"]}}));
    props.push_back(prop("barrel", {14, 0, 3}, 0.4f, 1.0f,
                         {{"id", 1}, {"breakable", true}, {"life", 5}, {"result", 12}, {"anims", breaks}, {"soundType", 1}}));
    props.push_back(prop("box", {16, 0, -4}, 0.5f, 0.8f,
                         {{"id", 2}, {"breakable", true}, {"life", 5}, {"result", 6}, {"anims", breaks}}));
    props.push_back(prop("block", {6, 0, -5}, 0.6f, 1.0f, {{"id", 3}, {"result", 0}}));
    props.push_back(prop("platform", {24, 0, -4}, 1.0f, 0.5f, {{"id", 4}, {"result", 0}, {"half", {1.5, 1.0}}}));
    props.push_back(prop("lamp", {18, 0, 5.5f}, 0.15f, 3.3f,
                         {{"id", 5}, {"breakable", true}, {"specular", true}, {"life", 20}, {"result", 0}, {"nAnims", 3},
                          {"anims", {{0, 8}, {10, 40}, {40, 70}}}}));
    props.push_back(prop("car", {30, 0, 3}, 2.0f, 1.3f,
                         {{"id", 6}, {"breakable", true}, {"life", 15}, {"result", 0}, {"anims", {{0, 8}, {10, 12}}},
                          {"half", {2.0, 0.9}}}));
    // The wreck shares the car's place. It is in hiddenProps and in neither checkpoint's list, and
    // its id is one past the car's 6, in line with the wreckOffset of 1.
    props.push_back(prop("wreck", {30, 0, 3}, 2.0f, 1.1f,
                         {{"id", 7}, {"breakable", true}, {"life", 0}, {"result", 0}, {"anims", {{0, 1}, {0, 20}}},
                          {"half", {2.0, 0.9}}}));
    // The old list can go only now, since the crate's entry above copied its tops from it.
    d["props"] = props;
    d["checkpoints"][0]["props"] = {0, 1, 2, 3, 4, 5};
    d["checkpoints"][1]["props"] = {6};
    // The id names the meshAnims entry below, so the door opens on entering the second checkpoint.
    d["checkpoints"][1]["onEnter"].push_back({{"op", "playMeshAnim"}, {"id", "door"}});
    d["meshes"] = {{"stage", "stage1.mme"}, {"x", "stage1.x"}};
    d["hideMeshes"] = {"debug_marker"};
    d["externMeshes"] = {{{"mesh", "fan"}, {"stillWithOverlay", true}}};
    d["meshAnims"] = {{{"id", "door"}, {"mesh", "door"}, {"frames", 45}, {"removeAtEnd", false}, {"fadeFrom", -1},
                       {"cues", {{{"frame", 0}, {"sfx", "Metal"}}, {{"frame", 40}, {"sfx", "Metal"}}}}}};
    d["seeThrough"] = {{"// the shop window turns see-through when the heroes pass", json::object()},
                       {"shop_window", {{"material", {{"diffuse", {0.7, 0.85, 1.0, 0.6}}, {"power", 20}}}, {"on", false}}}};
    d["lightRays"] = {{{"mesh", "lamp_ray"}}};
    d["puddles"] = {{"minAtmosphereDetail", 1}, {"meshes", {"puddle1", "puddle2"}}, {"renderState", "KOVR_1LTAlp"},
                    {"texture", "splash1.tga"}};
    d["smokes"] = {{"count", 1}};
    d["lightSprites"] = json::array({lightSprite()});
    d["hiddenProps"] = {7};
    d["randomDrop"] = {{"pointsBigDivisor", 4}};
    d["compoundProps"] = {{{"prop", 6}, {"glass", "car_glass"}}};
    d["wrecks"] = {{"props", {7}}, {"crushFrames", 8}, {"power", 10}, {"blow", 100}, {"tolerance", 0.1}, {"smokeSlotBase", 6}};
    d["carExplosions"] = {{"props", {6}},  {"power", 10},       {"blow", 100},
                          {"radiusSq", 10}, {"wreckOffset", 1}, {"points", 2000}, {"detailTexture", "sporco.bmp"}};
    // The street's wind follows the view along z and stops when the barrel goes.
    d["sounds"]["ambient"].push_back({{"file", "hwind1.wav"}, {"loop", true}, {"distanceZ", -4.0}, {"stopWhenPropDestroyed", 1}});
    writeJson(path, d);
    // The playroom and the enemy arena are played on the same street.
    for (const char* other : {"playroom", "enemy_arena"}) {
        const std::filesystem::path otherPath = pack.asset(std::string("gamedata/stages/") + other + ".json");
        json o = readBack(otherPath);
        // Replaces the meshes key and leaves the rest of the description as it was read.
        o["meshes"] = {{"stage", "stage1.mme"}, {"x", "stage1.x"}};
        writeJson(otherPath, o);
    }
    // With the overlay folder in use the fan stands still.
    writeJson(pack.data / "TheVexa" / "overlay" / "gamedata" / "stages" / "stage1.still.json", {{"meshes", {"fan"}}});
}

}  // namespace

// Call this after writeStages: extendStage1 reads stage1.json and playroom.json back from disk. It
// also needs enemy_arena.json to be there.
void writeStageScene(const Pack& pack) {
    writeStreet(pack);
    writeMotions(pack);
    writePictures(pack);
    extendStage1(pack);
}

}  // namespace content
