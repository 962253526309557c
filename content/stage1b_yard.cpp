// Stage 1b, the heliport yard where Roger arrives by helicopter: a walled yard along -z with the
// boss section at its far end, the helicopter pad and a 2 m loading dock by it there; its scene
// model and pictures; the ".x" scene with the helicopter (open cabin on its right side) and its
// two rotors modelled around their hubs, flown by its motion: a hover over the pad, a circuit
// over the yard that comes back to the same hover (the waiting loop), then the landing on the
// pad; and the overlay's rig and flight files, the flight sampled along the same path.
#include "pack.h"
#include "scene_writer.h"
#include "stage_parts.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using nlohmann::json;

// The yard: x from -3 (the warehouse) to 9 (the kerb), z from -42 to -108; the path runs along
// x = 3. The helicopter lands with its main rotor's hub over the pad at (0.24, -98.4), in the boss
// section, where the heroes fight when it comes down.
constexpr double kFar = -3.0;
constexpr double kNear = 9.0;
constexpr double kStartZ = -42.0;
constexpr double kEndZ = -108.0;
constexpr double kPathX = 3.0;
constexpr float kPadX = 0.24f;
constexpr float kPadZ = -98.4f;
// The dock along the warehouse by the pad, 2 m high, and the crate that steps up to it.
constexpr double kDockX1 = -1.4;
constexpr double kDockZ0 = -94.5;
constexpr double kDockZ1 = -102.5;
constexpr double kCrateZ0 = -93.0;

uint8_t tone(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

void put(Image& image, int x, int y, double r, double g, double b) {
    uint8_t* p = image.at(x, y);
    p[0] = tone(r), p[1] = tone(g), p[2] = tone(b);
}

// Grey slabs with dark joints every 16 texels and a little grain.
Image concreteSlabs(double base, uint32_t seed) {
    Image image(64, 64, 3);
    Random random;
    random.state = seed;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double v = base * (0.85 + 0.15 * random.unit()) * (x % 32 == 0 || y % 32 == 0 ? 0.6 : 1.0);
            put(image, x, y, v, v * 0.98, v * 0.94);
        }
    }
    return image;
}

// The pad: a yellow ring and a yellow H on dark asphalt.
Image heliPad() {
    Image image(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            const bool ring = d > 25.0 && d < 29.0;
            const bool h = (std::abs(x - 22) < 3 || std::abs(x - 41) < 3 || std::abs(y - 31.5) < 2.5) &&
                           std::abs(x - 31.5) < 13 && std::abs(y - 31.5) < 15;
            ring || h ? put(image, x, y, 235, 190, 40) : put(image, x, y, 55, 57, 62);
        }
    }
    return image;
}

// Corrugated sheet metal: vertical ribs in a blue-grey.
Image sheetMetal() {
    Image image(32, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double rib = 0.75 + 0.25 * std::cos(x * 0.785);
            put(image, x, y, 95 * rib, 110 * rib, 125 * rib);
        }
    }
    return image;
}

// Yellow and black stripes across the diagonal, for the dock's edge and the hangar door.
Image warningStripes() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ((x + y) / 8) % 2 == 0 ? put(image, x, y, 225, 180, 30) : put(image, x, y, 25, 25, 25);
        }
    }
    return image;
}

// Wooden planks for the crate.
Image crateWood() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double v = (y % 8 == 0 ? 0.55 : 0.9) + 0.08 * std::sin(x * 0.5 + y);
            put(image, x, y, 160 * v, 115 * v, 65 * v);
        }
    }
    return image;
}

// Olive paint with a pale band and a row of rivets.
Image helicopterPaint() {
    Image image(64, 64, 3);
    Random random;
    random.state = 7117;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double wear = 0.88 + 0.12 * random.unit();
            if (y >= 40 && y < 46) {
                put(image, x, y, 210 * wear, 205 * wear, 180 * wear);
            } else if (y == 12 && x % 6 == 0) {
                put(image, x, y, 40, 45, 30);
            } else {
                put(image, x, y, 78 * wear, 92 * wear, 55 * wear);
            }
        }
    }
    return image;
}

// Tinted glass with a bright streak.
Image cockpitGlass() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double streak = std::abs(x - y) < 3 ? 1.6 : 1.0;
            put(image, x, y, 70 * streak, 105 * streak, 130 * streak);
        }
    }
    return image;
}

// Dark blades with yellow tips.
Image rotorBlade() {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            x < 3 || x > 28 ? put(image, x, y, 220, 180, 40) : put(image, x, y, 38, 40, 44);
        }
    }
    return image;
}

void writePictures(const Pack& pack) {
    json entries = json::object();
    const auto tga = [&](const std::string& name, const Image& image) {
        writeTga(pack.asset("textures/original/" + name + ".tga"), image);
        entries[name + ".tga"] = json{{"png", name + ".tga"}};
    };
    tga("yard_concrete", concreteSlabs(150, 61));
    tga("dock_concrete", concreteSlabs(120, 62));
    tga("heli_pad", heliPad());
    tga("yard_metal", sheetMetal());
    tga("yard_stripes", warningStripes());
    tga("yard_crate", crateWood());
    tga("heli_paint", helicopterPaint());
    tga("heli_glass", cockpitGlass());
    tga("rotor_blade", rotorBlade());
    addTextureEntries(pack, entries);
}

using Boxes = std::vector<std::array<float, 6>>;

// Boxes along z from z0 down to z1, each `step` long, at x with the given half sizes.
Boxes alongZ(float z0, float z1, float step, float x, float y, float halfX, float halfY) {
    Boxes boxes;
    for (float z = z0; z > z1 + 0.01f; z -= step) {
        boxes.push_back({x, y, z - step * 0.5f, halfX, halfY, step * 0.5f});
    }
    return boxes;
}

void writeYard(const Pack& pack) {
    SceneWriter s;
    const float width = float(kNear - kFar) + 1.0f;
    const float middle = float(kFar + kNear) * 0.5f;
    s.piece({"yard_ground", {0, 0, 0}, alongZ(-41, -109, 4, middle, -0.05f, width * 0.5f, 0.05f), "yard_concrete", "KOVR_1LT"});
    s.piece({"yard_pad", {kPadX, 0, kPadZ}, {{0, 0.012f, 0, 3.0f, 0.012f, 3.0f}}, "heli_pad", "KOVR_1LT"});
    s.piece({"warehouse", {0, 0, 0}, alongZ(-41, -109, 4, float(kFar) - 0.5f, 3.5f, 0.5f, 3.5f), "yard_metal", "KOVR_1LT"});
    s.piece({"kerb", {0, 0, 0}, alongZ(-41, -109, 4, float(kNear) + 0.25f, 0.15f, 0.25f, 0.15f), "dock_concrete", "KOVR_1LT"});
    s.piece({"gate_wall", {middle, 0, float(kStartZ) + 0.4f}, {{0, 1.5f, 0, width * 0.5f, 1.5f, 0.3f}}, "yard_metal",
             "KOVR_1LT"});
    s.piece({"hangar_door", {middle, 0, float(kEndZ) - 0.4f}, {{0, 3.3f, 0, width * 0.5f, 2.7f, 0.3f}}, "yard_metal",
             "KOVR_1LT"});
    s.piece({"hangar_sill", {middle, 0, float(kEndZ) - 0.45f}, {{0, 0.3f, 0, width * 0.5f, 0.3f, 0.35f}}, "yard_stripes",
             "KOVR_1LT"});
    const float dockMidX = float(kFar + kDockX1) * 0.5f;
    const float dockHalfX = float(kDockX1 - kFar) * 0.5f;
    s.piece({"dock", {dockMidX, 0, float(kDockZ0 + kDockZ1) * 0.5f},
             {{0, 1.0f, 0, dockHalfX, 1.0f, float(kDockZ0 - kDockZ1) * 0.5f}}, "dock_concrete", "KOVR_1LT"});
    s.piece({"dock_edge", {float(kDockX1), 0, float(kDockZ0 + kDockZ1) * 0.5f},
             {{-0.06f, 1.94f, 0, 0.07f, 0.07f, float(kDockZ0 - kDockZ1) * 0.5f}}, "yard_stripes", "KOVR_1LT"});
    s.piece({"step_crate", {dockMidX, 0, float(kCrateZ0 + kDockZ0) * 0.5f},
             {{0, 0.5f, 0, dockHalfX, 0.5f, float(kCrateZ0 - kDockZ0) * 0.5f}}, "yard_crate", "KOVR_1LT"});
    // Drums and crates against the warehouse further on: only to look at, out of the way.
    s.piece({"drums", {-2.5f, 0, -64}, {{0, 0.45f, 0, 0.35f, 0.45f, 0.35f}, {0, 0.45f, -0.9f, 0.35f, 0.45f, 0.35f}},
             "yard_stripes", "KOVR_1LT"});
    s.piece({"crates", {-2.4f, 0, -80}, {{0, 0.5f, 0, 0.5f, 0.5f, 0.5f}, {0, 1.35f, -0.2f, 0.35f, 0.35f, 0.35f}},
             "yard_crate", "KOVR_1LT"});
    s.save(pack.asset("models/stages/stage1b.glb"));
}

// The helicopter in its own frame: the nose along -z, the cabin's floor 1.9 m under the origin
// (where Roger stands, by the door), the door open on the right (+x), the main rotor's mast on
// the roof and the tail boom along +z to the tail rotor on its left.
Boxes helicopterBody() {
    return {
        {0, -1.98f, -0.3f, 1.1f, 0.08f, 1.7f},      // the cabin's floor
        {0, 0.12f, -0.1f, 1.1f, 0.1f, 1.5f},        // the roof
        {-1.05f, -0.88f, -0.3f, 0.05f, 1.0f, 1.7f}, // the left wall
        {0, -0.88f, 1.35f, 1.1f, 1.0f, 0.05f},      // the back wall
        {1.05f, -0.88f, -1.75f, 0.05f, 1.0f, 0.15f},// the door's front pillar
        {1.05f, -0.88f, 1.25f, 0.05f, 1.0f, 0.1f},  // and its rear pillar
        {0, -1.6f, -2.35f, 0.9f, 0.38f, 0.4f},      // the chin under the windscreen
        {0, -1.55f, 1.0f, 0.9f, 0.3f, 0.3f},        // the bench at the back
        {0, 0.36f, 0.45f, 0.5f, 0.16f, 0.8f},       // the engine on the roof
        {0, 0.37f, -0.08f, 0.06f, 0.09f, 0.06f},    // the mast
        {0, -0.3f, 2.4f, 0.14f, 0.14f, 1.1f},       // the tail boom
        {0, -0.26f, 4.2f, 0.05f, 0.08f, 0.8f},      // its thin end
        {0, 0.12f, 4.95f, 0.03f, 0.45f, 0.25f},     // the fin
        {0, -0.26f, 4.5f, 0.7f, 0.03f, 0.15f},      // the tailplane
        {0.8f, -2.85f, -1.2f, 0.04f, 0.8f, 0.04f},  // the struts
        {-0.8f, -2.85f, -1.2f, 0.04f, 0.8f, 0.04f},
        {0.8f, -2.85f, 0.8f, 0.04f, 0.8f, 0.04f},
        {-0.8f, -2.85f, 0.8f, 0.04f, 0.8f, 0.04f},
        {0.85f, -3.65f, -0.2f, 0.06f, 0.05f, 2.0f}, // the skids
        {-0.85f, -3.65f, -0.2f, 0.06f, 0.05f, 2.0f},
    };
}

// The main rotor's hub on the mast and the tail rotor's, as the model has them.
constexpr std::array<float, 3> kMainHub = {0.0f, 0.47f, -0.08f};
constexpr std::array<float, 3> kTailHub = {-0.1f, -0.08f, 4.98f};

// The hub the game takes for the landing site, without the overlay's rig.
constexpr std::array<float, 3> kGameHub = {0.019f, 0.439f, -0.074f};

// The helicopter's place: its origin stands 3.7 m over the ground when landed, so that its skids
// touch the pad.
constexpr float kLanded = 3.7f;

struct FlightKey {
    float frame;
    std::array<float, 3> at;
    bool hover;  // level, the nose along -z
};

// The motion, in frames (30 a second): the hover over the pad (0), the climb and a circuit over
// the yard low enough to be seen from the street, out to the hangar door, up to the gate and back
// down the yard to the pad (1050, the descent begins), down to the hover again (1100, where the
// waiting helicopter starts over) and onto the pad (1110).
const std::vector<FlightKey>& flightKeys() {
    const float x = kPadX - kGameHub[0];
    const float z = kPadZ - kGameHub[2];
    static const std::vector<FlightKey> keys = {
        {0, {x, 5.2f, z}, true},          {45, {x + 0.1f, 7.0f, z - 1.5f}, true}, {130, {1.5f, 7.2f, -106}, false},
        {220, {5.0f, 7.5f, -109}, false}, {310, {8.0f, 7.5f, -100}, false},       {430, {8.5f, 7.0f, -80}, false},
        {550, {8.0f, 7.0f, -60}, false},  {660, {6.0f, 7.5f, -46}, false},        {740, {2.5f, 7.5f, -42}, false},
        {820, {0.5f, 7.0f, -50}, false},  {920, {0.2f, 7.0f, -68}, false},        {1000, {0.2f, 7.5f, -86}, false},
        {1050, {x, 8.0f, z}, true},       {1080, {x, 6.8f, z}, true},             {1100, {x, 5.2f, z}, true},
        {1110, {x, kLanded, z}, true},
    };
    return keys;
}

Quat product(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Each key's rotation: level over the pad; in flight the nose turned along the way (from the
// neighbouring keys) and dipped a little. Signs follow the previous key so every blend takes the
// short way round.
std::vector<Quat> flightRotations(const std::vector<FlightKey>& keys) {
    std::vector<Quat> turns;
    for (size_t i = 0; i < keys.size(); ++i) {
        Quat q;
        if (!keys[i].hover) {
            const auto& a = keys[i - 1].at;
            const auto& b = keys[i + 1].at;
            const float heading = std::atan2(-(b[0] - a[0]), -(b[2] - a[2]));
            q = product(axisTurn(0, 1, 0, heading), axisTurn(1, 0, 0, -0.12f));
        }
        if (!turns.empty()) {
            const Quat& p = turns.back();
            if (p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z < 0.0f) {
                q = {-q.w, -q.x, -q.y, -q.z};
            }
        }
        turns.push_back(q);
    }
    return turns;
}

// The motion's key times in seconds.
std::vector<float> keySeconds(const std::vector<FlightKey>& keys) {
    std::vector<float> times;
    for (const FlightKey& k : keys) {
        times.push_back(k.frame / 30.0f);
    }
    return times;
}

// Both rotors modelled around their own hubs: the main rotor turns about its y, the tail rotor
// about its x.
Boxes mainRotor() {
    return {{0, 0, 0, 4.6f, 0.025f, 0.14f}, {0, 0, 0, 0.14f, 0.025f, 4.6f}, {0, 0, 0, 0.2f, 0.07f, 0.2f}};
}

Boxes tailRotor() {
    return {{0, 0, 0, 0.025f, 0.75f, 0.09f}, {0, 0, 0, 0.025f, 0.09f, 0.75f}, {0, 0, 0, 0.04f, 0.08f, 0.08f}};
}

void writeHelicopter(const Pack& pack) {
    SceneWriter s;
    const std::vector<FlightKey>& keys = flightKeys();
    const int heli = s.piece({"elicottero", keys.front().at, helicopterBody(), "heli_paint", "KOVR_1LT"});
    // The windscreen is a second part of the helicopter's own mesh, in glass.
    const int glassMaterial = s.w.add("materials", json{{"name", "elicottero_glass"},
                                                        {"extras", {{"renderState", "KOVR_1LT"},
                                                                    {"textures", json::array({"heli_glass"})}}}});
    MeshData glass;
    glass.addBox({0, -0.75f, 2.2f}, {1.0f, 0.75f, 0.3f});  // glTF's z is the game's mirrored
    const int mesh = s.w.doc["nodes"][size_t(heli)]["mesh"].get<int>();
    s.w.doc["meshes"][size_t(mesh)]["primitives"].push_back(glass.primitive(s.w, glassMaterial));
    s.piece({"elicotter0", {kPadX, kLanded + kMainHub[1], kPadZ}, mainRotor(), "rotor_blade", "KOVR_1LT"});
    s.piece({"elicotter1", {kPadX, kLanded + kTailHub[1], kPadZ - kMainHub[2] + kTailHub[2]}, tailRotor(), "rotor_blade",
             "KOVR_1LT"});
    std::vector<float> places;
    for (const FlightKey& k : keys) {
        places.insert(places.end(), k.at.begin(), k.at.end());
    }
    s.channel(heli, "translation", keySeconds(keys), places);
    s.rotations(heli, keySeconds(keys), flightRotations(keys));
    s.save(pack.asset("models/x/stage1b.glb"));
}

// The flight file's frames along the motion: its Hermite curve through the keys (the tangents
// of neighbouring keys shared by the intervals' lengths) and a spherical blend between turns.
std::array<float, 3> curveAt(const std::vector<FlightKey>& keys, float frame) {
    const size_t n = keys.size();
    size_t a = 1;
    while (a < n - 1 && keys[a].frame <= frame) {
        ++a;
    }
    const auto tangents = [&](size_t i, bool out) {
        std::array<float, 3> t = {0, 0, 0};
        const size_t lo = i == 0 ? 0 : i - 1;
        const size_t hi = i + 1 < n ? i + 1 : i;
        const float before = i == 0 ? 0 : keys[i].frame - keys[i - 1].frame;
        const float after = i + 1 < n ? keys[i + 1].frame - keys[i].frame : 0;
        const float share = i == 0 || i + 1 == n ? 1.0f : (out ? after : before) / (before + after);
        for (size_t k = 0; k < 3; ++k) {
            t[k] = (keys[hi].at[k] - keys[lo].at[k]) * share;
        }
        return t;
    };
    const FlightKey& p = keys[a - 1];
    const FlightKey& q = keys[a];
    const float u = std::clamp((frame - p.frame) / (q.frame - p.frame), 0.0f, 1.0f);
    const float h = 3 * u * u - 2 * u * u * u;
    const std::array<float, 3> out = tangents(a - 1, true);
    const std::array<float, 3> in = tangents(a, false);
    std::array<float, 3> at{};
    for (size_t k = 0; k < 3; ++k) {
        at[k] = h * q.at[k] + (1 - h) * p.at[k] + (u * u * u - 2 * u * u + u) * out[k] + (u * u * u - u * u) * in[k];
    }
    return at;
}

Quat blendTurns(const Quat& a, const Quat& b, float u) {
    const float dot = std::clamp(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
    const float angle = std::acos(dot);
    const float s = std::sin(angle);
    const float wa = s > 1e-5f ? std::sin((1 - u) * angle) / s : 1 - u;
    const float wb = s > 1e-5f ? std::sin(u * angle) / s : u;
    return {wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
}

json flightFile() {
    const std::vector<FlightKey>& keys = flightKeys();
    const std::vector<Quat> turns = flightRotations(keys);
    json frames = json::array();
    size_t i = 0;
    const int last = int(keys.back().frame);
    for (int f = 0; f <= last; ++f) {
        while (i + 2 < keys.size() && keys[i + 1].frame <= float(f)) {
            ++i;
        }
        const float u = std::clamp((float(f) - keys[i].frame) / (keys[i + 1].frame - keys[i].frame), 0.0f, 1.0f);
        const std::array<float, 3> at = curveAt(keys, float(f));
        const Quat q = blendTurns(turns[i], turns[i + 1], u);
        const auto rounded = [](float v) { return std::round(v * 10000.0f) / 10000.0f; };
        frames.push_back({rounded(at[0]), rounded(at[1]), rounded(at[2]), rounded(q.x), rounded(q.y), rounded(q.z),
                          rounded(q.w)});
    }
    return {{"frames", frames}, {"length", last}, {"landFrame", 1050}, {"loopFrame", 1100}};
}

// Walls from 1 m below the floor; the heroes meet them at the pelvis lowered by half a metre.
json wall(double ax, double az, double bx, double bz, double height) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {-1.0, height}}};
}

json level(double x0, double z0, double x1, double z1, double y, int id) {
    return {{"quad", json::array({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})}, {"y", y}, {"id", id}};
}

// Every checkpoint stands in the whole yard: its fence, the dock and its step. The fence holds
// up to 12 m, so that a blast's victim flies into it rather than over it.
void yardGeometry(json& checkpoint) {
    checkpoint["vplanes"] = {wall(kFar, kStartZ, kFar, kEndZ, 12.0),         wall(kNear, kStartZ, kNear, kEndZ, 12.0),
                             wall(kFar, kStartZ, kNear, kStartZ, 12.0),       wall(kFar, kEndZ, kNear, kEndZ, 12.0),
                             wall(kDockX1, kDockZ0, kDockX1, kDockZ1, 2.0),   wall(kFar, kDockZ1, kDockX1, kDockZ1, 2.0),
                             wall(kFar, kDockZ0, kDockX1, kDockZ0, 2.0),      wall(kDockX1, kCrateZ0, kDockX1, kDockZ0, 1.0),
                             wall(kFar, kCrateZ0, kDockX1, kCrateZ0, 1.0)};
    checkpoint["hplanes"] = {level(kFar - 0.5, kStartZ, kNear + 0.5, kEndZ, 0.0, 0),
                             level(kFar, kDockZ0, kDockX1, kDockZ1, 2.0, 1),
                             level(kFar, kCrateZ0, kDockX1, kDockZ0, 1.0, 2)};
}

json stretch(double z0, double z1) {
    const double length = z0 - z1;
    json ck = {{"start", {kPathX, 0.0, z0}},
               {"end", {kPathX, 0.0, z1}},
               {"lengthSq", length * length},
               {"view", {{"minX", kFar + 1.0}, {"maxX", kNear - 1.0}, {"minZ", z1 - 2.0}, {"maxZ", z0 + 2.0}, {"minY", 1.0}}},
               {"camDist", {5.0, 8.0}},
               // The boss rides the helicopter meanwhile: he does not hold the way on.
               {"exit", {{"excludeBoss", true}}}};
    yardGeometry(ck);
    return ck;
}

json thug(double x, double z, int life) {
    return {{"type", 0}, {"pos", {x, 0.0, z}}, {"dir", 3.1416}, {"life", life}};
}

json stage1b() {
    // The boss section ends 4.6 m past the pad, so that the heroes are far enough into it for Roger
    // to jump down once they fight the thugs by the helicopter.
    const double ends[5] = {-44.0, -58.0, -72.0, -86.0, -103.0};
    json checkpoints = json::array();
    json keys = json::array();
    for (int c = 0; c < 4; ++c) {
        checkpoints.push_back(stretch(ends[c], ends[c + 1]));
        keys.push_back({{"start", {kNear + 1.0, 2.5, ends[c]}}, {"end", {kNear + 1.0, 2.5, ends[c + 1]}}});
    }
    // The first checkpoint: three thugs, their second wave, and Roger last, in the helicopter
    // (behaviour 0) from the start; the wave's count leaves him out.
    json& first = checkpoints[0];
    first["enemies"] = {thug(5.0, -55.0, 5), thug(6.5, -57.0, 5), thug(4.0, -57.5, 5)};
    first["enemies"].push_back({{"type", 1}, {"pos", {kPadX, 0.0, kPadZ}}, {"dir", 3.1416}, {"life", 60}, {"behaviour", 0}});
    first["wave"] = {{"after", 4.0}, {"afterClear", 1.0}, {"count", 3}};
    first["onEnter"] = json::array({{{"op", "crossfadeMusic"}}});
    checkpoints[1]["enemies"] = {thug(5.0, -66.0, 10), thug(2.0, -68.0, 10)};
    checkpoints[2]["enemies"] = {thug(6.0, -80.0, 10), thug(3.0, -82.0, 10)};
    // The boss section: its thugs, and the places of the reinforcements the director sends while
    // Roger lives.
    json& boss = checkpoints[3];
    boss["enemies"] = {thug(3.0, -100.0, 40), thug(5.0, -102.0, 40), thug(1.0, -102.0, 40)};
    boss["exit"] = {{"never", true}};
    json sun = {{"type", "directional"},
                {"diffuse", {1.0, 0.92, 0.8, 1.0}},
                {"specular", {0.3, 0.3, 0.3, 1.0}},
                {"ambient", {0.25, 0.25, 0.3, 1.0}},
                {"position", {0.0, 10.0, 0.0}},
                {"direction", {-0.4, -1.0, -0.3}},
                {"attenuation", {1.0, 0.0, 0.0}},
                {"onAfterInit", true}};
    return {{"id", "stage1b"},
            {"script", "stage1b"},
            {"enemies", {"thug", "roger"}},
            {"meshes", {{"stage", "stage1b.mme"}, {"x", "stage1b.x"}}},
            {"camera", {{"keys", keys}}},
            // The director keeps the heroes busy while Roger lives, then clears the field and ends
            // the stage.
            // The enemies move from the first step: Roger rides the helicopter through the start.
            {"startPhaseEnemies", true},
            {"boss", {{"checkpoint", 3}, {"type", 1}, {"interval", 10.0}, {"perHero", 2}, {"pool", json::array({0})},
                      {"whenCleared", "end"}}},
            {"music", {{"track", "@continue"}, {"fallback", "stage1.mp3"}}},
            // The yard ends the first chapter: the story map and its points tally follow.
            {"endStatus", "chapterEnd"},
            // The title plate, seen level as it pulls back.
            {"intro", {{"titleFile", "stage1btext.x"},
                       {"camera", {{"eye", {0.0, 1.5, -3.0}}, {"eyeDelta", {0.0, 0.0, -6.0}}, {"target", {0.0, 1.5, 0.0}}}}}},
            {"weapons", json::array({{{"type", 6}, {"id", 0}, {"pos", {6.0, 0.0, -60.0}}}})},
            {"lights", json::array({sun})},
            {"gfx", stageEffectsLibrary()},
            {"render", {{"fov", 0.785375}, {"near", 1.5}, {"far", 140.0}, {"clearColor", {0.2, 0.2, 0.24}}}},
            {"ambientColor", {0.3, 0.3, 0.35}},
            // The yard keeps its ambient colour at every light detail.
            {"ambient", {{"lowDetailOnly", false}}},
            {"fog", {{"enabled", true}, {"start", 25.0}, {"end", 80.0}, {"color", {0.25, 0.25, 0.3}}}},
            // A start of 4 s: long enough for the progress shot of its title.
            {"timing", {{"startStage", 100}, {"endStage", 30}}},
            {"players", {{"spawn", {{"x", 3.5}, {"y", 0.0}, {"z", -46.0}}}}},
            {"checkpoints", checkpoints}};
}

}  // namespace

void writeStage1bYard(const Pack& pack) {
    writePictures(pack);
    writeYard(pack);
    writeHelicopter(pack);
    writeJson(pack.asset("gamedata/stages/stage1b.json"), stage1b());
    // The overlay's rig: the rotors' hubs as the model has them (the game's own pivots are a
    // little off) and a landing slid half a metre along the nose, and the recorded flight.
    const std::filesystem::path overlay = pack.data / "TheVexa" / "overlay" / "gamedata" / "stages";
    writeJson(overlay / "stage1b.rig.json", {{"fans", {kMainHub, kTailHub}}, {"landForward", 0.5}});
    writeJson(overlay / "stage1b.flight.json", flightFile(), -1);
}

}  // namespace content
