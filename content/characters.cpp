// The fighters: the descriptions gamedata/characters/max.json, alfred.json and thug.json, their
// models (a full biped rig with a jaw, toes, footsteps and a sprung ponytail, boxes coloured by
// a skin texture, and clips of real motion: guard, walk, run, punches, kicks, jump, hits, falls,
// rises and death), their skin pictures, and the overlay folder's replacement of max's model.
#include "biped.h"
#include "fighter_body.h"
#include "pack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

namespace content {

namespace {

using nlohmann::json;

// The fighters' rig in glTF's frame: the figure faces +z, its left side is +x.
std::vector<Bone> fighterBones(float scale) {
    const float s = scale;
    std::vector<Bone> b = {
        {"BIP01", -1, {0, 1.0f * s, 0}, {0, 0, 0}, {0, 0, 0}},
        {"BIP01 Pelvis", Root, {0, 0, 0}, {0.15f, 0.08f, 0.1f}, {0, 0.02f, 0}},
        {"BIP01 Spine", Pelvis, {0, 0.1f * s, 0}, {0.15f, 0.1f, 0.1f}, {0, 0.1f, 0}},
        {"BIP01 Spine1", Spine, {0, 0.2f * s, 0}, {0.18f, 0.12f, 0.11f}, {0, 0.1f, 0}},
        {"BIP01 Neck", Spine1, {0, 0.24f * s, 0}, {0.05f, 0.05f, 0.05f}, {0, 0.04f, 0}},
        {"BIP01 Head", Neck, {0, 0.08f * s, 0}, {0.1f, 0.12f, 0.11f}, {0, 0.1f, 0}},
        {"BIP01 Jaw", Head, {0, 0.03f * s, 0.02f}, {0.07f, 0.025f, 0.07f}, {0, -0.01f, 0.02f}},
        {"BIP01 L Clavicle", Neck, {0.03f, -0.03f * s, 0}, {0.07f, 0.04f, 0.05f}, {0.07f, 0, 0}},
        {"BIP01 L UpperArm", LClavicle, {0.16f, 0, 0}, {0.055f, 0.14f, 0.055f}, {0, -0.14f, 0}},
        {"BIP01 L Forearm", LUpperArm, {0, -0.28f * s, 0}, {0.045f, 0.13f, 0.045f}, {0, -0.13f, 0}},
        {"BIP01 L Hand", LForearm, {0, -0.26f * s, 0}, {0.045f, 0.06f, 0.035f}, {0, -0.06f, 0}},
        {"BIP01 R Clavicle", Neck, {-0.03f, -0.03f * s, 0}, {0.07f, 0.04f, 0.05f}, {-0.07f, 0, 0}},
        {"BIP01 R UpperArm", RClavicle, {-0.16f, 0, 0}, {0.055f, 0.14f, 0.055f}, {0, -0.14f, 0}},
        {"BIP01 R Forearm", RUpperArm, {0, -0.28f * s, 0}, {0.045f, 0.13f, 0.045f}, {0, -0.13f, 0}},
        {"BIP01 R Hand", RForearm, {0, -0.26f * s, 0}, {0.045f, 0.06f, 0.035f}, {0, -0.06f, 0}},
        {"BIP01 L Thigh", Pelvis, {0.09f, -0.06f * s, 0}, {0.075f, 0.21f, 0.075f}, {0, -0.21f, 0}},
        {"BIP01 L Calf", LThigh, {0, -0.42f * s, 0}, {0.06f, 0.2f, 0.06f}, {0, -0.2f, 0}},
        {"BIP01 L Foot", LCalf, {0, -0.42f * s, 0}, {0.055f, 0.04f, 0.09f}, {0, -0.04f, 0.03f}},
        {"BIP01 L Toe0", LFoot, {0, -0.06f * s, 0.1f}, {0.05f, 0.02f, 0.04f}, {0, 0.005f, 0.03f}},
        {"BIP01 R Thigh", Pelvis, {-0.09f, -0.06f * s, 0}, {0.075f, 0.21f, 0.075f}, {0, -0.21f, 0}},
        {"BIP01 R Calf", RThigh, {0, -0.42f * s, 0}, {0.06f, 0.2f, 0.06f}, {0, -0.2f, 0}},
        {"BIP01 R Foot", RCalf, {0, -0.42f * s, 0}, {0.055f, 0.04f, 0.09f}, {0, -0.04f, 0.03f}},
        {"BIP01 R Toe0", RFoot, {0, -0.06f * s, 0.1f}, {0.05f, 0.02f, 0.04f}, {0, 0.005f, 0.03f}},
        {"BIP01 Footsteps", Root, {0, -1.0f * s, 0}, {0, 0, 0}, {0, 0, 0}},
        {"Ponytail1", Head, {0, 0.12f * s, -0.1f}, {0.03f, 0.06f, 0.03f}, {0, -0.06f, 0}},
        {"Ponytail2", Tail1, {0, -0.12f * s, 0}, {0.025f, 0.06f, 0.025f}, {0, -0.06f, 0}},
    };
    return b;
}

// The skin picture's regions: skin at the top left with the face below it, shirt at the top
// right under the HUD portrait's corner, trousers at the bottom left, boots and hair at the
// bottom right.
enum Part { Skin, Shirt, Trousers, Boots, Hair, Face };

const UvRegion kRegions[6] = {{0.02f, 0.02f, 0.48f, 0.23f}, {0.52f, 0.25f, 0.98f, 0.48f},
                              {0.02f, 0.52f, 0.48f, 0.98f}, {0.52f, 0.52f, 0.98f, 0.73f},
                              {0.52f, 0.77f, 0.98f, 0.98f}, {0.05f, 0.27f, 0.45f, 0.48f}};

std::vector<UvRegion> fighterRegions() {
    const Part parts[BoneCount] = {Skin, Trousers, Shirt, Shirt, Skin, Hair, Skin,
                                   Shirt, Shirt, Skin, Skin, Shirt, Shirt, Skin, Skin,
                                   Trousers, Trousers, Boots, Boots, Trousers, Trousers, Boots, Boots,
                                   Skin, Hair, Hair};
    std::vector<UvRegion> regions;
    for (Part p : parts) {
        regions.push_back(kRegions[p]);
    }
    return regions;
}

struct Colour {
    uint8_t r, g, b;
};

// Which region a texel of the 128 x 128 skin falls in.
Part regionAt(int x, int y) {
    if (x < 64) {
        return y < 30 ? Skin : y < 64 ? Face : Trousers;
    }
    return y < 64 ? Shirt : (y < 96 ? Boots : Hair);
}

// The face's features in its region (u, v from 0 to 1; v grows up the head): brows, eyes, mouth.
bool feature(float u, float v) {
    const bool eye = v > 0.5f && v < 0.62f && ((u > 0.22f && u < 0.38f) || (u > 0.62f && u < 0.78f));
    const bool brow = v > 0.7f && v < 0.75f && ((u > 0.2f && u < 0.4f) || (u > 0.6f && u < 0.8f));
    const bool mouth = v > 0.18f && v < 0.24f && u > 0.35f && u < 0.65f;
    return eye || brow || mouth;
}

// A 128 x 128 skin: the regions in their colours (the face on skin colour), with cloth noise and
// seams.
Image skinPicture(const Colour (&colours)[5], uint32_t seed) {
    Image image(128, 128, 4);
    Random random;
    random.state = seed;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const Part region = regionAt(x, y);
            const Colour c = colours[region == Face ? Skin : region];
            const int noise = int(random.next() % 18) - 9;
            const bool seam = (x % 64 < 3) || (y % 64 < 3) || (region == Shirt && (x - 64) % 16 == 0);
            int shade = seam && region != Face ? -40 : noise;
            if (region == Face) {
                const UvRegion& r = kRegions[Face];
                const float u = ((float(x) + 0.5f) / 128.0f - r[0]) / (r[2] - r[0]);
                const float v = ((float(y) + 0.5f) / 128.0f - r[1]) / (r[3] - r[1]);
                shade = feature(u, v) ? -150 : noise / 2;
            }
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t(std::clamp(int(c.r) + shade, 0, 255));
            p[1] = uint8_t(std::clamp(int(c.g) + shade, 0, 255));
            p[2] = uint8_t(std::clamp(int(c.b) + shade, 0, 255));
            p[3] = 255;
        }
    }
    const auto rgb = [&](Part part) {
        const Colour& c = colours[part];
        return std::array<uint8_t, 3>{c.r, c.g, c.b};
    };
    const auto skin = rgb(Skin), hair = rgb(Hair), shirt = rgb(Shirt);
    paintSkinPortrait(image, {skin[0], skin[1], skin[2]}, {hair[0], hair[1], hair[2]}, {shirt[0], shirt[1], shirt[2]});
    return image;
}

// One key pose: rotations per bone as angles about x, y and z (radians), and the root's place.
struct KeyPose {
    std::map<int, std::array<float, 3>> angles;
    std::array<float, 3> root = {0, 1.0f, 0};
};

std::array<float, 4> eulerQuat(const std::array<float, 3>& a) {
    // Applied x first, then y, then z; glTF's (x, y, z, w).
    const float cx = std::cos(a[0] / 2), sx = std::sin(a[0] / 2);
    const float cy = std::cos(a[1] / 2), sy = std::sin(a[1] / 2);
    const float cz = std::cos(a[2] / 2), sz = std::sin(a[2] / 2);
    return {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
            cx * cy * cz + sx * sy * sz};
}

// The guard: fists up before the chin, the left foot forward, knees a little bent.
KeyPose guardPose(float height) {
    KeyPose p;
    p.root = {0, 0.95f * height, 0};
    p.angles = {
        {Spine, {0.12f, 0.15f, 0}},   {Spine1, {0.05f, 0.1f, 0}}, {Neck, {-0.1f, -0.15f, 0}},
        {Head, {-0.05f, -0.1f, 0}},   {LUpperArm, {-0.7f, 0, 0.25f}}, {LForearm, {-1.9f, 0, 0}},
        {LHand, {0.1f, 0, 0}},        {RUpperArm, {-0.45f, 0, -0.3f}}, {RForearm, {-2.1f, 0, 0}},
        {RHand, {0.1f, 0, 0}},        {LThigh, {-0.35f, 0, 0.05f}}, {LCalf, {0.4f, 0, 0}},
        {LFoot, {-0.05f, 0, 0}},      {RThigh, {0.15f, 0, -0.05f}}, {RCalf, {0.35f, 0, 0}},
        {RFoot, {-0.3f, 0, 0}},       {Jaw, {0, 0, 0}},             {Tail1, {0.2f, 0, 0}},
    };
    return p;
}

// A pose from the guard with some bones set (replacing their angles) and the root moved.
KeyPose from(const KeyPose& base, std::map<int, std::array<float, 3>> changes, std::array<float, 3> rootShift = {0, 0, 0}) {
    KeyPose p = base;
    for (const auto& [bone, angles] : changes) {
        p.angles[bone] = angles;
    }
    for (size_t k = 0; k < 3; ++k) {
        p.root[k] += rootShift[k];
    }
    return p;
}

// One animation of key poses at the given times: a rotation channel for every bone any key
// turns, and the root's translation and rotation. Sampling sets only the nodes a clip drives, so
// the root's rotation is in every clip: a clip that follows a fall stands the body up again.
void addPoseClip(GltfWriter& w, const std::string& name, const std::vector<float>& times,
                 const std::vector<KeyPose>& keys, int firstBone) {
    const int input = w.floats(times, "SCALAR", 1);
    std::map<int, bool> bones = {{Root, true}};
    for (const KeyPose& k : keys) {
        for (const auto& entry : k.angles) {
            bones[entry.first] = true;
        }
    }
    json samplers = json::array();
    json channels = json::array();
    auto channel = [&](const std::vector<float>& values, const char* type, int components, int node, const char* path) {
        samplers.push_back({{"input", input}, {"output", w.floats(values, type, components)}, {"interpolation", "LINEAR"}});
        channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", node}, {"path", path}}}});
    };
    std::vector<float> root;
    for (const KeyPose& k : keys) {
        root.insert(root.end(), k.root.begin(), k.root.end());
    }
    channel(root, "VEC3", 3, firstBone + Root, "translation");
    for (const auto& [bone, used] : bones) {
        std::vector<float> values;
        for (const KeyPose& k : keys) {
            const auto found = k.angles.find(bone);
            const auto q = eulerQuat(found == k.angles.end() ? std::array<float, 3>{0, 0, 0} : found->second);
            values.insert(values.end(), q.begin(), q.end());
        }
        channel(values, "VEC4", 4, firstBone + bone, "rotation");
    }
    w.add("animations", {{"name", name}, {"samplers", samplers}, {"channels", channels},
                         {"extras", {{"keyFramesPerSecond", 30}}}});
}

// The grip of a held weapon: one key on the right forearm and hand only. The game samples it
// over whatever clip plays while a weapon is held, so a channel of any other bone (or of the
// root) would hold the whole body still in that pose through walks, blows and jumps.
void addGripClip(GltfWriter& w, int firstBone) {
    const int input = w.floats({0}, "SCALAR", 1);
    json samplers = json::array();
    json channels = json::array();
    const std::map<int, std::array<float, 3>> grip = {{RForearm, {-1.5f, 0, 0}}, {RHand, {0.4f, 0, 0}}};
    for (const auto& [bone, angles] : grip) {
        const auto q = eulerQuat(angles);
        samplers.push_back({{"input", input},
                            {"output", w.floats(std::vector<float>(q.begin(), q.end()), "VEC4", 4)},
                            {"interpolation", "LINEAR"}});
        channels.push_back(
            {{"sampler", samplers.size() - 1}, {"target", {{"node", firstBone + bone}, {"path", "rotation"}}}});
    }
    w.add("animations", {{"name", "holdweapon"}, {"samplers", samplers}, {"channels", channels},
                         {"extras", {{"keyFramesPerSecond", 30}}}});
}

// Key times spread evenly over a clip.
std::vector<float> evenTimes(float seconds, int keys) {
    std::vector<float> t;
    for (int k = 0; k < keys; ++k) {
        t.push_back(seconds * float(k) / float(keys - 1));
    }
    return t;
}

// A stride: one step of each leg over the clip, the root carried forward by travel.
void addStride(GltfWriter& w, const std::string& name, const KeyPose& guard, float seconds, float swing,
               float travel, float bounce, int firstBone) {
    std::vector<KeyPose> keys;
    const std::vector<float> times = evenTimes(seconds, 9);
    for (size_t k = 0; k < times.size(); ++k) {
        const float phase = float(k) / 8.0f * 6.2831853f;
        const float a = swing * std::sin(phase);
        const float lift = std::max(0.0f, std::sin(phase));
        const float liftR = std::max(0.0f, -std::sin(phase));
        KeyPose p = from(guard, {{LThigh, {-a - 0.1f, 0, 0.03f}}, {RThigh, {a - 0.1f, 0, -0.03f}},
                                 {LCalf, {0.25f + 0.9f * swing * liftR, 0, 0}}, {RCalf, {0.25f + 0.9f * swing * lift, 0, 0}},
                                 {LFoot, {0.0f, 0, 0}}, {RFoot, {0.0f, 0, 0}},
                                 {Spine, {0.12f, 0.15f + 0.1f * a, 0}}},
                         {0, bounce * std::abs(std::sin(phase)), travel * float(k) / 8.0f});
        keys.push_back(p);
    }
    addPoseClip(w, name, times, keys, firstBone);
}

// The jump: crouch, spring up with the knees tucked, land, and back to the guard.
const std::vector<float> kJumpTimes = {0, 0.15f, 0.4f, 0.65f, 0.8f, 0.95f};
std::vector<KeyPose> jumpKeys(const KeyPose& g) {
    return {g,
            from(g, {{LThigh, {-0.9f, 0, 0}}, {LCalf, {1.4f, 0, 0}}, {RThigh, {-0.6f, 0, 0}}, {RCalf, {1.3f, 0, 0}},
                     {Spine, {0.45f, 0, 0}}}, {0, -0.25f, 0}),
            from(g, {{LThigh, {-1.3f, 0, 0}}, {LCalf, {1.9f, 0, 0}}, {RThigh, {-1.1f, 0, 0}}, {RCalf, {1.8f, 0, 0}}},
                 {0, 0.7f, 0.3f}),
            from(g, {{LThigh, {-0.5f, 0, 0}}, {RThigh, {-0.2f, 0, 0}}}, {0, 0.35f, 0.6f}),
            from(g, {{LThigh, {-0.8f, 0, 0}}, {LCalf, {1.3f, 0, 0}}, {RThigh, {-0.5f, 0, 0}}, {RCalf, {1.2f, 0, 0}},
                     {Spine, {0.4f, 0, 0}}}, {0, -0.22f, 0.7f}),
            from(g, {}, {0, 0, 0.7f})};
}

// The jump kicks: the jump's own keys, with the kick held from the top of the leap to the start
// of the landing. The game blends a jump kick over the jump at the jump's time, so each kick's
// root follows the jump's and a kick in the air stays in the air. The first is a flying front
// kick of the left leg, the second (the punch button's) a knee with a right punch, the third a
// high kick of the right leg.
void addJumpKicks(GltfWriter& w, const KeyPose& g, int firstBone) {
    using Angles = std::map<int, std::array<float, 3>>;
    const Angles kicks[3] = {
        {{LThigh, {-1.55f, 0, 0.05f}}, {LCalf, {0.1f, 0, 0}}, {LFoot, {0.5f, 0, 0}}, {RThigh, {-0.9f, 0, -0.05f}},
         {RCalf, {1.9f, 0, 0}}, {Spine, {-0.25f, -0.25f, 0}}, {RUpperArm, {0.2f, 0, -0.6f}}, {RForearm, {-0.8f, 0, 0}}},
        {{LThigh, {-1.7f, 0, 0.05f}}, {LCalf, {2.0f, 0, 0}}, {RThigh, {0.1f, 0, -0.05f}}, {RCalf, {1.2f, 0, 0}},
         {Spine, {0.2f, -0.4f, 0}}, {RUpperArm, {-1.5f, 0, -0.1f}}, {RForearm, {-0.05f, 0, 0}}},
        {{RThigh, {-1.75f, 0, -0.1f}}, {RCalf, {0.05f, 0, 0}}, {RFoot, {0.6f, 0, 0}}, {LThigh, {-0.8f, 0, 0.05f}},
         {LCalf, {1.9f, 0, 0}}, {Spine, {-0.3f, 0.25f, 0}}, {LUpperArm, {0.1f, 0, 0.7f}}, {LForearm, {-0.9f, 0, 0}}},
    };
    const std::vector<KeyPose> jump = jumpKeys(g);
    for (int k = 0; k < 3; ++k) {
        std::vector<KeyPose> keys = jump;
        keys[2] = from(jump[2], kicks[k]);
        keys[3] = from(jump[3], kicks[k]);
        addPoseClip(w, "jumpkick" + std::to_string(k + 1), kJumpTimes, keys, firstBone);
    }
}

void addFighterClips(GltfWriter& w, float height, int firstBone) {
    const KeyPose g = guardPose(height);
    // Clip ends come back close to the guard, a little off as exported clips do.
    const KeyPose nearGuard = from(g, {{RUpperArm, {-0.42f, 0, -0.32f}}, {LThigh, {-0.33f, 0, 0.05f}}});
    addPoseClip(w, "guard", evenTimes(1.0f, 3), {g, from(g, {{Spine1, {0.08f, 0.1f, 0}}}, {0, -0.01f, 0}), g}, firstBone);
    addPoseClip(w, "idle", evenTimes(2.0f, 5),
                {g, from(g, {{Head, {0.1f, 0.4f, 0}}}), from(g, {{Head, {0.05f, -0.2f, 0}}, {Jaw, {0.2f, 0, 0}}}),
                 from(g, {{Head, {-0.05f, 0.1f, 0}}}), g},
                firstBone);
    // Locked in the hero selection: a fist raised, held to the clip's end.
    const KeyPose raised = from(g, {{RUpperArm, {-2.6f, 0, -0.2f}}, {RForearm, {-0.4f, 0, 0}}, {Head, {-0.15f, 0, 0}}});
    addPoseClip(w, "selected", {0, 0.3f, 1.0f, 1.5f}, {g, raised, raised, from(raised, {{Spine1, {-0.05f, 0, 0}}})},
                firstBone);
    addStride(w, "walk", g, 1.0f, 0.45f, 0.9f, 0.02f, firstBone);
    addStride(w, "run", g, 0.6f, 0.8f, 1.5f, 0.06f, firstBone);
    // A right jab and a left cross: the arm straightens toward +z, the body turns into it.
    addPoseClip(w, "punch1", {0, 0.12f, 0.22f, 0.45f},
                {g, from(g, {{RUpperArm, {-1.45f, 0, -0.1f}}, {RForearm, {-0.15f, 0, 0}}, {Spine, {0.15f, -0.35f, 0}}}),
                 from(g, {{RUpperArm, {-1.5f, 0, -0.1f}}, {RForearm, {-0.05f, 0, 0}}, {Spine, {0.15f, -0.4f, 0}}}),
                 nearGuard},
                firstBone);
    addPoseClip(w, "punch2", {0, 0.14f, 0.26f, 0.5f},
                {g, from(g, {{LUpperArm, {-1.5f, 0, 0.1f}}, {LForearm, {-0.1f, 0, 0}}, {Spine, {0.2f, 0.55f, 0}}},
                         {0, -0.03f, 0.08f}),
                 from(g, {{LUpperArm, {-1.55f, 0, 0.1f}}, {LForearm, {-0.05f, 0, 0}}, {Spine, {0.2f, 0.6f, 0}}},
                      {0, -0.03f, 0.1f}),
                 g},
                firstBone);
    addPoseClip(w, "punch3", {0, 0.15f, 0.3f, 0.6f},
                {g, from(g, {{RUpperArm, {-2.4f, 0, -0.2f}}, {RForearm, {-0.6f, 0, 0}}, {Spine, {0.0f, -0.3f, 0}}},
                         {0, 0.05f, 0}),
                 from(g, {{RUpperArm, {-2.8f, 0, -0.1f}}, {RForearm, {-0.2f, 0, 0}}, {Spine, {-0.1f, -0.2f, 0}}},
                      {0, 0.08f, 0.05f}),
                 g},
                firstBone);
    // A front kick with the right leg and a high kick with the left.
    addPoseClip(w, "kick1", {0, 0.15f, 0.3f, 0.45f, 0.7f},
                {g, from(g, {{RThigh, {-1.2f, 0, 0}}, {RCalf, {1.6f, 0, 0}}, {Spine, {-0.05f, 0.15f, 0}}}),
                 from(g, {{RThigh, {-1.5f, 0, 0}}, {RCalf, {0.1f, 0, 0}}, {RFoot, {0.6f, 0, 0}}, {Spine, {-0.2f, 0.15f, 0}}}),
                 from(g, {{RThigh, {-1.0f, 0, 0}}, {RCalf, {1.2f, 0, 0}}}), nearGuard},
                firstBone);
    addPoseClip(w, "kick2", {0, 0.2f, 0.35f, 0.55f, 0.8f},
                {g, from(g, {{LThigh, {-1.0f, 0, 0.3f}}, {LCalf, {1.4f, 0, 0}}, {Spine, {-0.2f, -0.4f, -0.2f}}}),
                 from(g, {{LThigh, {-1.7f, 0, 0.5f}}, {LCalf, {0.15f, 0, 0}}, {Spine, {-0.4f, -0.5f, -0.35f}}},
                      {0, 0.03f, 0}),
                 from(g, {{LThigh, {-0.9f, 0, 0.3f}}, {LCalf, {1.1f, 0, 0}}, {Spine, {-0.1f, -0.2f, -0.1f}}}),
                 from(g, {}, {0, -0.02f, 0})},
                firstBone);
    addPoseClip(w, "jump", kJumpTimes, jumpKeys(g), firstBone);
    // Hits: doubled over, and thrown back.
    addPoseClip(w, "hitlow", {0, 0.12f, 0.5f},
                {g, from(g, {{Spine, {0.7f, 0, 0}}, {Spine1, {0.3f, 0, 0}}, {Head, {0.3f, 0, 0}}}, {0, -0.08f, -0.1f}),
                 from(g, {{Spine, {0.82f, 0, 0}}}, {0, -0.03f, -0.1f})},
                firstBone);
    addPoseClip(w, "hitstrong", {0, 0.15f, 0.6f},
                {g, from(g, {{Spine, {-0.5f, 0, 0}}, {Spine1, {-0.3f, 0, 0}}, {Head, {-0.4f, 0, 0}}, {Jaw, {0.3f, 0, 0}}},
                         {0, 0, -0.25f}),
                 from(g, {}, {0, 0, -0.3f})},
                firstBone);
    // The fall backwards ends lying on the floor; rising is the way back; dying stays down.
    const KeyPose lying = from(g, {{Root, {-1.5f, 0, 0}}, {Spine, {0, 0, 0}}, {Spine1, {0, 0, 0}},
                                   {LUpperArm, {-0.2f, 0, 0.8f}}, {LForearm, {-0.3f, 0, 0}},
                                   {RUpperArm, {-0.2f, 0, -0.8f}}, {RForearm, {-0.3f, 0, 0}},
                                   {LThigh, {-0.1f, 0, 0.1f}}, {LCalf, {0.1f, 0, 0}},
                                   {RThigh, {-0.3f, 0, -0.1f}}, {RCalf, {0.4f, 0, 0}}},
                               {0, 0.15f - 0.95f * height, -1.1f});
    const KeyPose tumbling = from(g, {{Root, {-0.7f, 0, 0}}, {Spine, {-0.3f, 0, 0}},
                                      {LUpperArm, {-1.5f, 0, 0.4f}}, {RUpperArm, {-1.5f, 0, -0.4f}},
                                      {LThigh, {-0.9f, 0, 0}}, {RThigh, {-0.6f, 0, 0}}},
                                  {0, -0.35f, -0.6f});
    addPoseClip(w, "fallback", {0, 0.35f, 0.7f, 1.2f}, {g, tumbling, lying, lying}, firstBone);
    addPoseClip(w, "riseback", {0, 0.4f, 0.8f, 1.1f},
                {lying,
                 from(lying, {{Root, {-0.9f, 0, 0}}, {LThigh, {-1.6f, 0, 0}}, {LCalf, {2.0f, 0, 0}}},
                      {0, 0.2f, 0.2f}),
                 from(g, {{Spine, {0.6f, 0, 0}}, {LThigh, {-1.0f, 0, 0}}, {LCalf, {1.3f, 0, 0}}}, {0, -0.3f, -0.9f}),
                 from(g, {}, {0, 0, -1.1f})},
                firstBone);
    addPoseClip(w, "die", {0, 0.4f, 0.9f, 1.6f},
                {g, from(tumbling, {{Head, {-0.6f, 0, 0}}}), from(lying, {{Head, {-0.3f, 0.6f, 0}}}),
                 from(lying, {{Head, {-0.2f, 0.9f, 0}}, {LUpperArm, {-0.1f, 0, 1.2f}}})},
                firstBone);
    addGripClip(w, firstBone);
    // The sandbox's moves: a jab, cross and uppercut in one, and a kick thrown out of a run.
    addPoseClip(w, "combo1", {0, 0.12f, 0.3f, 0.45f, 0.65f, 0.8f, 1.1f},
                {g, from(g, {{RUpperArm, {-1.5f, 0, -0.1f}}, {RForearm, {-0.05f, 0, 0}}, {Spine, {0.15f, -0.4f, 0}}}),
                 nearGuard,
                 from(g, {{LUpperArm, {-1.55f, 0, 0.1f}}, {LForearm, {-0.05f, 0, 0}}, {Spine, {0.2f, 0.6f, 0}}},
                      {0, -0.03f, 0.1f}),
                 g,
                 from(g, {{RUpperArm, {-2.8f, 0, -0.1f}}, {RForearm, {-0.2f, 0, 0}}, {Spine, {-0.1f, -0.2f, 0}}},
                      {0, 0.08f, 0.05f}),
                 g},
                firstBone);
    addPoseClip(w, "runkick", {0, 0.15f, 0.3f, 0.5f, 0.7f, 0.95f},
                {g, from(g, {{LThigh, {-0.8f, 0, 0}}, {RThigh, {0.5f, 0, 0}}, {Spine, {0.25f, 0, 0}}}, {0, 0.04f, 0.25f}),
                 from(g, {{RThigh, {-0.9f, 0, 0}}, {RCalf, {1.5f, 0, 0}}, {LThigh, {0.3f, 0, 0}}}, {0, 0.2f, 0.5f}),
                 from(g, {{RThigh, {-1.6f, 0, 0}}, {RCalf, {0.05f, 0, 0}}, {RFoot, {0.6f, 0, 0}}, {LThigh, {-0.3f, 0, 0}},
                          {LCalf, {0.9f, 0, 0}}, {Spine, {-0.3f, 0.1f, 0}}},
                      {0, 0.3f, 0.8f}),
                 from(g, {{RThigh, {-0.7f, 0, 0}}, {RCalf, {0.9f, 0, 0}}}, {0, -0.05f, 1.0f}), from(g, {}, {0, 0, 1.0f})},
                firstBone);
}

// The 39 hero clips: the animation each is copied from, start, end, hitTime, endHit. Every clip
// has an animation of its own name (walk and run play the strides in place). The guard's
// hitTime lies past its end: the stretch between is the idle joke. A knock-down's clip waits in
// the air from its endHit until the body nears the floor, and lands at its hitTime. The machine
// gun's blow (weaponblow5) keeps its hit window open past 0.22 s, where a held trigger loops it.
struct HeroClipRow {
    const char* name;
    const char* motion;
    float start, end, hitTime, endHit;
};
const HeroClipRow kHeroClipRows[] = {
    {"guard", "guard", 0, 1.0f, 1.6f, 0.5f},         {"walk", "walk", 0, 1.0f, 0.5f, 0.8f},
    {"turn", "turn", 0, 0.4f, 0.2f, 0.3f},           {"turnpunch", "punch1", 0, 0.45f, 0.12f, 0.22f},
    {"turnkick", "kick1", 0, 0.7f, 0.3f, 0.45f},     {"superblow", "superblow", 0, 1.0f, 0.45f, 0.7f},
    {"run", "run", 0, 0.6f, 0.3f, 0.45f},        {"runblow", "runblow", 0, 0.8f, 0.25f, 0.55f},
    {"jump", "jump", 0, 0.95f, 0.4f, 0.65f},         {"jumpkick1", "jumpkick1", 0, 0.95f, 0.3f, 0.6f},
    {"jumpkick2", "jumpkick2", 0, 0.95f, 0.15f, 0.5f},  {"jumpkick3", "jumpkick3", 0, 0.95f, 0.35f, 0.7f},
    {"guardhold", "guard", 0.1f, 0.9f, 0.5f, 0.7f},  {"guardholdback", "guard", 0.2f, 0.8f, 0.4f, 0.6f},
    {"guardheld", "hitlow", 0, 0.5f, 0.2f, 0.4f},    {"guardheldback", "hitstrong", 0, 0.6f, 0.25f, 0.45f},
    {"holdpunch", "punch1", 0.02f, 0.45f, 0.13f, 0.24f}, {"holdkick", "kick1", 0.02f, 0.7f, 0.31f, 0.46f},
    {"holdbackpunch", "punch2", 0, 0.5f, 0.14f, 0.26f}, {"holdbackkick", "kick2", 0, 0.8f, 0.35f, 0.55f},
    {"holdjump", "holdjump", 0.05f, 0.95f, 0.42f, 0.66f}, {"holdbackjump", "holdjump", 0.1f, 0.9f, 0.45f, 0.7f},
    {"hitlow", "hitlow", 0, 0.5f, 0.15f, 0.35f},     {"hitdown", "hitlow", 0.02f, 0.5f, 0.16f, 0.36f},
    {"hitstrong", "hitstrong", 0, 0.6f, 0.2f, 0.4f}, {"hitback", "hitstrong", 0.02f, 0.6f, 0.21f, 0.41f},
    {"fallback", "fallback", 0, 1.2f, 0.7f, 0.5f},   {"fallforward", "fallback", 0.02f, 1.2f, 0.72f, 0.52f},
    {"riseback", "riseback", 0, 1.1f, 0.6f, 0.9f},   {"riseforward", "riseback", 0.02f, 1.1f, 0.62f, 0.92f},
    {"takingpowerup", "idle", 0, 0.8f, 0.4f, 0.6f},  {"weaponblow1", "punch1", 0, 0.45f, 0.11f, 0.2f},
    {"weaponblow2", "punch2", 0, 0.5f, 0.13f, 0.25f}, {"weaponblow3", "punch3", 0, 0.6f, 0.16f, 0.31f},
    {"weaponblow4", "weaponblow4", 0, 0.7f, 0.29f, 0.44f}, {"weaponblow5", "weaponblow5", 0.01f, 0.45f, 0.12f, 0.3f},
    {"weaponblow6", "weaponblow6", 0.01f, 0.5f, 0.14f, 0.27f}, {"backjump", "backjump", 0, 0.8f, 0.5f, 0.65f},
    {"hitheld1", "hitstrong", 0.05f, 0.6f, 0.25f, 0.5f},
};

// A copy of an animation under another name; its samplers are shared.
void copyAnimation(GltfWriter& w, const std::string& from, const std::string& to) {
    for (const json& a : w.doc["animations"]) {
        if (a["name"] == from) {
            json copy = a;
            copy["name"] = to;
            w.add("animations", copy);
            return;
        }
    }
}

// The guns' blows. The grip holds the forearm and hand still, so the shot's line (the hand's x
// for the machine gun and the pistol, its third axis for the bazooka) lies across the elbow and
// only the upper arm can aim it: each clip turns the upper arm until that line points the way
// the hero faces, level, and holds it there through the hit window (the machine gun's looped
// stretch too). The guns fire from the hip with the forearm out to the side and the chest
// turned toward the target, which brings the line of fire in near the body's middle, where a
// bullet meets an enemy straight ahead; the head keeps looking forward. The bazooka fires from
// the hip with the elbow drawn back.
void addGunBlows(GltfWriter& w, const KeyPose& g, int firstBone) {
    const KeyPose braced = from(g, {{LThigh, {-0.5f, 0, 0.1f}}, {LCalf, {0.6f, 0, 0}}, {RThigh, {0.25f, 0, -0.1f}},
                                    {RCalf, {0.5f, 0, 0}}},
                                {0, -0.04f, 0});
    const KeyPose sideOn = from(braced, {{Spine, {0.12f, 0.75f, 0}}, {Head, {-0.05f, -0.7f, 0}}});
    // Turning the upper arm about the line of fire lifts the gun without turning it off that line.
    const auto gunAt = [&](float lift) { return from(sideOn, {{RUpperArm, {lift, -2.274f, -0.069f}}}); };
    const KeyPose hip = gunAt(0.24f);
    addPoseClip(w, "weaponblow5", {0, 0.1f, 0.32f, 0.45f}, {g, hip, hip, g}, firstBone);
    const KeyPose aimed = gunAt(0.05f);
    const KeyPose kicked = from(gunAt(-0.15f), {}, {0, 0, -0.03f});
    addPoseClip(w, "weaponblow6", {0, 0.11f, 0.2f, 0.3f, 0.5f}, {g, aimed, aimed, kicked, g}, firstBone);
    const KeyPose tube = from(braced, {{RUpperArm, {1.05f, -0.11f, -0.17f}}});
    const KeyPose recoil = from(tube, {{Spine, {0.0f, 0.15f, 0}}}, {0, 0.02f, -0.08f});
    addPoseClip(w, "weaponblow4", {0, 0.22f, 0.31f, 0.42f, 0.7f}, {g, tube, tube, recoil, g}, firstBone);
}

// The heroes' own clips: walk and run in place (the game moves the hero), the combo rows, the
// holds, the turn, the run blow, the super blow and the back jump, which lifts and carries the
// root backward.
void addHeroClips(GltfWriter& w, float height, int firstBone) {
    const KeyPose g = guardPose(height);
    addStride(w, "herowalk", g, 1.0f, 0.45f, 0.0f, 0.02f, firstBone);
    addStride(w, "herorun", g, 0.6f, 0.8f, 0.0f, 0.06f, firstBone);
    const KeyPose jabR = from(g, {{RUpperArm, {-1.5f, 0, -0.1f}}, {RForearm, {-0.05f, 0, 0}}, {Spine, {0.15f, -0.4f, 0}}});
    const KeyPose jabL = from(g, {{LUpperArm, {-1.55f, 0, 0.1f}}, {LForearm, {-0.05f, 0, 0}}, {Spine, {0.2f, 0.5f, 0}}});
    const KeyPose upper = from(g, {{RUpperArm, {-2.8f, 0, -0.1f}}, {RForearm, {-0.2f, 0, 0}}, {Spine, {-0.1f, -0.2f, 0}}});
    const KeyPose kickR = from(g, {{RThigh, {-1.5f, 0, 0}}, {RCalf, {0.1f, 0, 0}}, {RFoot, {0.6f, 0, 0}}, {Spine, {-0.2f, 0.15f, 0}}});
    const KeyPose kickL = from(g, {{LThigh, {-1.7f, 0, 0.5f}}, {LCalf, {0.15f, 0, 0}}, {Spine, {-0.4f, -0.5f, -0.35f}}});
    addPoseClip(w, "combo1", {0, 0.12f, 0.35f, 0.5f, 0.72f, 0.85f, 1.2f}, {g, jabR, g, jabL, g, upper, g}, firstBone);
    addPoseClip(w, "combo2", {0, 0.15f, 0.4f, 0.55f, 0.75f, 0.9f, 1.5f}, {g, jabL, g, jabR, g, upper, g}, firstBone);
    addPoseClip(w, "combo3", {0, 0.25f, 0.5f, 0.7f, 1.0f}, {g, kickR, g, kickL, g}, firstBone);
    const KeyPose tuck = from(g, {{LThigh, {-1.3f, 0, 0}}, {LCalf, {1.9f, 0, 0}}, {RThigh, {-1.1f, 0, 0}}, {RCalf, {1.8f, 0, 0}}});
    // The hold rows: four short hooks into the held body, and two knees.
    const KeyPose hookR = from(g, {{RUpperArm, {-1.2f, 0, -0.3f}}, {RForearm, {-0.6f, 0, 0}}, {Spine, {0.35f, -0.35f, 0}}});
    const KeyPose hookL = from(g, {{LUpperArm, {-1.25f, 0, 0.3f}}, {LForearm, {-0.6f, 0, 0}}, {Spine, {0.35f, 0.4f, 0}}});
    addPoseClip(w, "holdfirmpunch", {0, 0.12f, 0.3f, 0.42f, 0.6f, 0.72f, 0.9f, 1.05f, 1.3f},
                {g, hookR, g, hookL, g, hookR, g, from(upper, {{Spine, {0.3f, 0, 0}}}), g}, firstBone);
    const KeyPose kneeR = from(g, {{RThigh, {-1.6f, 0, 0}}, {RCalf, {1.8f, 0, 0}}, {Spine, {0.3f, 0, 0}}}, {0, 0.03f, 0});
    const KeyPose kneeL = from(g, {{LThigh, {-1.6f, 0, 0}}, {LCalf, {1.8f, 0, 0}}, {Spine, {0.3f, 0, 0}}}, {0, 0.03f, 0});
    addPoseClip(w, "holdfirmkick", {0, 0.18f, 0.4f, 0.6f, 0.8f}, {g, kneeR, g, kneeL, g}, firstBone);
    // The hold jump vaults over the held enemy and lands on its far side.
    addPoseClip(w, "holdjump", {0, 0.2f, 0.42f, 0.66f, 0.8f, 0.95f},
                {g, from(g, {{LThigh, {-0.9f, 0, 0}}, {LCalf, {1.4f, 0, 0}}, {RThigh, {-0.6f, 0, 0}}, {RCalf, {1.3f, 0, 0}},
                             {Spine, {0.45f, 0, 0}}}, {0, -0.22f, 0.1f}),
                 from(tuck, {{Spine, {0.6f, 0, 0}}, {LUpperArm, {-1.2f, 0, 0.3f}}, {RUpperArm, {-1.2f, 0, -0.3f}}},
                      {0, 0.85f, 0.75f}),
                 from(g, {{LThigh, {-0.8f, 0, 0}}, {LCalf, {1.3f, 0, 0}}, {RThigh, {-0.5f, 0, 0}}, {RCalf, {1.2f, 0, 0}},
                          {Spine, {0.4f, 0, 0}}}, {0, -0.2f, 1.45f}),
                 from(g, {}, {0, -0.05f, 1.45f}), from(g, {}, {0, 0, 1.45f})},
                firstBone);
    // The turns carry the body round by half a turn about the root, so that their last frame
    // faces the way the hero faces once the turn is over: the game draws a turning hero the
    // way it faced before, and the next clip, which does not turn, the new way.
    const float half = 3.1416f;
    const auto turned = [](const KeyPose& p, float yaw) { return from(p, {{Root, {0, yaw, 0}}}); };
    addPoseClip(w, "turn", {0, 0.2f, 0.4f}, {g, turned(from(g, {{Spine, {0.12f, 0.8f, 0}}}), 1.6f), turned(g, half)},
                firstBone);
    addPoseClip(w, "heroturnpunch", {0, 0.12f, 0.3f, 0.45f}, {g, turned(jabR, 2.5f), turned(g, half), turned(g, half)},
                firstBone);
    addPoseClip(w, "heroturnkick", {0, 0.15f, 0.3f, 0.5f, 0.7f},
                {g, turned(g, 1.6f), turned(kickR, half), turned(kickR, half), turned(g, half)}, firstBone);
    addPoseClip(w, "runblow", {0, 0.25f, 0.55f, 0.8f}, {g, from(kickR, {}, {0, 0.15f, 0}), kickR, g}, firstBone);
    addPoseClip(w, "superblow", {0, 0.45f, 0.7f, 1.0f},
                {g, from(kickL, {{Spine, {-0.4f, 1.6f, -0.35f}}}, {0, 0.1f, 0}), kickL, g}, firstBone);
    // The hero's super blow leaps from a crouch into a spinning kick, hangs there while the hero
    // is in the air (its hold time is the clip's endHit) and lands in a crouch.
    const KeyPose crouch = from(g, {{LThigh, {-0.9f, 0, 0}}, {LCalf, {1.3f, 0, 0}}, {RThigh, {-0.8f, 0, 0}},
                                    {RCalf, {1.2f, 0, 0}}, {Spine, {0.35f, 0.15f, 0}}}, {0, -0.16f, 0});
    const KeyPose spin = from(kickL, {{Spine, {-0.4f, 1.6f, -0.35f}}, {RThigh, {-0.9f, 0, 0}}, {RCalf, {1.6f, 0, 0}}});
    addPoseClip(w, "superleap", {0, 0.2f, 0.45f, 0.7f, 0.85f, 1.0f},
                {g, crouch, from(spin, {}, {0, 0.6f, 0}), from(kickL, {{RThigh, {-0.7f, 0, 0}}, {RCalf, {1.4f, 0, 0}}}, {0, 0.5f, 0}),
                 crouch, g},
                firstBone);
    // Taking an item: the hero squats and reaches down with the right hand.
    addPoseClip(w, "pickup", {0, 0.4f, 0.8f},
                {g, from(crouch, {{Spine, {0.75f, 0, 0}}, {RUpperArm, {-0.9f, 0, -0.15f}}, {RForearm, {-0.25f, 0, 0}}},
                          {0, -0.14f, 0.05f}),
                 g},
                firstBone);
    addJumpKicks(w, g, firstBone);
    addGunBlows(w, g, firstBone);
    addPoseClip(w, "backjump", {0, 0.25f, 0.5f, 0.65f, 0.8f},
                {g, from(tuck, {}, {0, 0.45f, -0.4f}), from(tuck, {}, {0, 0.35f, -0.8f}), from(g, {}, {0, 0, -0.9f}),
                 from(g, {}, {0, 0, -0.9f})},
                firstBone);
    for (const HeroClipRow& r : kHeroClipRows) {
        if (std::string(r.name) != r.motion) {
            copyAnimation(w, r.motion, r.name);
        }
    }
}

// The enemies' own clips: a parry with both forearms raised before the face, a crouch that
// picks a weapon off the floor, and the brute's counter-throw that heaves its holder over.
void addEnemyClips(GltfWriter& w, float height, int firstBone) {
    const KeyPose g = guardPose(height);
    const KeyPose parry = from(g, {{LUpperArm, {-1.6f, 0, 0.5f}}, {LForearm, {-1.7f, 0, 0}}, {RUpperArm, {-1.5f, 0, -0.5f}},
                                   {RForearm, {-1.8f, 0, 0}}, {Spine, {-0.12f, 0, 0}}, {Head, {0.15f, 0, 0}}},
                               {0, 0, 0.05f});
    addPoseClip(w, "defense", {0, 0.12f, 0.35f, 0.5f}, {g, parry, parry, g}, firstBone);
    const KeyPose reach = from(g, {{LThigh, {-1.2f, 0, 0.1f}}, {LCalf, {1.7f, 0, 0}}, {RThigh, {-0.6f, 0, -0.1f}},
                                   {RCalf, {1.6f, 0, 0}}, {Spine, {0.9f, 0, 0}}, {RUpperArm, {-0.9f, 0, -0.2f}},
                                   {RForearm, {-0.3f, 0, 0}}},
                               {0, -0.4f * height, 0});
    addPoseClip(w, "takingweapon", {0, 0.3f, 0.5f, 0.8f}, {g, reach, reach, g}, firstBone);
    const KeyPose grab = from(g, {{LUpperArm, {-1.5f, 0, 0.2f}}, {LForearm, {-0.9f, 0, 0}}, {RUpperArm, {-1.5f, 0, -0.2f}},
                                  {RForearm, {-0.9f, 0, 0}}, {Spine, {0.35f, 0, 0}}},
                              {0, -0.1f, 0});
    const KeyPose heave = from(g, {{LUpperArm, {-2.9f, 0, 0.3f}}, {LForearm, {-0.6f, 0, 0}}, {RUpperArm, {-2.9f, 0, -0.3f}},
                                   {RForearm, {-0.6f, 0, 0}}, {Spine, {-0.5f, 1.2f, 0}}},
                               {0, 0.05f, 0});
    addPoseClip(w, "taking", {0, 0.3f, 0.7f, 1.0f, 1.3f}, {g, grab, heave, heave, g}, firstBone);
    // The entrance: two strides in from the guard and a knuckle crack before it again.
    const KeyPose crack = from(g, {{LUpperArm, {-1.2f, 0, 0.6f}}, {LForearm, {-1.6f, 0, 0}}, {RUpperArm, {-1.2f, 0, -0.6f}},
                                   {RForearm, {-1.6f, 0, 0}}, {Spine, {0.2f, 0, 0}}, {Head, {0.2f, 0, 0}}},
                               {0, 0, 1.0f});
    addPoseClip(w, "walkin", {0, 0.2f, 0.45f, 0.7f, 1.05f, 1.4f},
                {g, from(g, {{LThigh, {-0.5f, 0, 0}}, {RThigh, {0.3f, 0, 0}}}, {0, 0.02f, 0.25f}),
                 from(g, {{LThigh, {0.3f, 0, 0}}, {RThigh, {-0.5f, 0, 0}}}, {0, 0.02f, 0.6f}), from(g, {}, {0, 0, 1.0f}),
                 crack, from(g, {}, {0, 0, 1.0f})},
                firstBone);
    // An overhead swing of the held weapon.
    const KeyPose raised = from(g, {{RUpperArm, {-2.9f, 0, -0.2f}}, {RForearm, {-0.8f, 0, 0}}, {Spine, {-0.2f, -0.3f, 0}}});
    const KeyPose struck = from(g, {{RUpperArm, {-1.3f, 0, -0.1f}}, {RForearm, {-0.1f, 0, 0}}, {Spine, {0.45f, 0.3f, 0}}});
    addPoseClip(w, "weaponswing", {0, 0.3f, 0.45f, 0.9f}, {g, raised, struck, g}, firstBone);
    // The flip-rise: curled on the floor, it springs up tucked, lands in a crouch and stands.
    const KeyPose curled = from(g, {{Root, {-0.8f, 0, 0}}, {Spine, {0.7f, 0, 0}}, {LThigh, {-1.8f, 0, 0}}, {LCalf, {2.1f, 0, 0}},
                                    {RThigh, {-1.7f, 0, 0}}, {RCalf, {2.0f, 0, 0}}, {LUpperArm, {-0.6f, 0, 0.4f}},
                                    {RUpperArm, {-0.6f, 0, -0.4f}}},
                                {0, -0.6f * height, -0.3f});
    const KeyPose tucked = from(curled, {{Root, {0.2f, 0, 0}}, {Spine, {0.4f, 0, 0}}}, {0, 0.95f * height, 0.3f});
    const KeyPose landing = from(g, {{LThigh, {-0.9f, 0, 0}}, {LCalf, {1.4f, 0, 0}}, {RThigh, {-0.7f, 0, 0}}, {RCalf, {1.3f, 0, 0}},
                                     {Spine, {0.4f, 0, 0}}},
                                 {0, -0.25f, 0.1f});
    addPoseClip(w, "fliprise", {0, 0.35f, 0.7f, 1.0f}, {curled, tucked, landing, from(g, {}, {0, 0, 0.1f})}, firstBone);
}

struct FighterLook {
    float height;             // 1.0: the pack's standard fighter
    std::string texture;      // the model's own skin texture
    json rootExtras;          // the biped root's extras
    bool remade = false;      // the overlay's remake: see remakeBones
    bool bossClips = false;   // the boss cj100's entrances and missile volley
    void (*moreClips)(GltfWriter&, float, int) = nullptr;  // a boss's own moves
    bool bazooka = false;     // the boss roger's shoulder bazooka and his own clips
    FighterBuild build = {};  // how broad and thick, and what hair
};

// The overlay's remake of a fighter over its older model: a three-bone ponytail with a tip of
// its own, its names and a few others written in capitals (names match ignoring case), so the
// two skeletons share their nodes by name but not their shapes or triangle counts.
void remakeBones(std::vector<Bone>& bones, std::vector<UvRegion>& regions, float s) {
    bones[Tail1].name = "BIP01 PONYTAIL1";
    bones[Tail2].name = "BIP01 PONYTAIL2";
    bones[Tail1].offset = {0, 0.1f * s, -0.11f};
    bones[Tail2].offset = {0, -0.1f * s, -0.01f};
    bones.push_back({"BIP01 PONYTAIL3", Tail2, {0, -0.1f * s, -0.01f}, {0.02f, 0.05f, 0.02f}, {0, -0.05f, 0}});
    regions.push_back(kRegions[Hair]);
    bones[Pelvis].name = "BIP01 PELVIS";
    bones[LForearm].name = "BIP01 L FOREARM";
    bones[RForearm].name = "BIP01 R FOREARM";
}

json springOf(bool remade) {
    if (remade) {
        return {{"spring", {{"freq", 2.5}, {"damping", 0.6}, {"maxDeg", 35}, {"counter", 1}}}};
    }
    return {{"spring", {{"freq", 2.5}, {"damping", 0.5}, {"maxDeg", 40}, {"counter", 0.8}}}};
}

// The boss cj100's own clips: a landing from above that rises into a roar, a stride in with a
// beckon, and both arms thrust out to fire its hands' missiles.
void addBossClips(GltfWriter& w, float height, int firstBone) {
    const KeyPose g = guardPose(height);
    const KeyPose crouch = from(g, {{LThigh, {-1.4f, 0, 0.1f}}, {LCalf, {2.0f, 0, 0}}, {RThigh, {-1.2f, 0, -0.1f}},
                                    {RCalf, {1.9f, 0, 0}}, {Spine, {0.6f, 0, 0}}, {LUpperArm, {-0.3f, 0, 0.9f}},
                                    {RUpperArm, {-0.3f, 0, -0.9f}}},
                                {0, -0.45f * height, 0});
    const KeyPose roar = from(g, {{LUpperArm, {-0.2f, 0, 1.5f}}, {LForearm, {-0.6f, 0, 0}}, {RUpperArm, {-0.2f, 0, -1.5f}},
                                  {RForearm, {-0.6f, 0, 0}}, {Spine, {-0.25f, 0, 0}}, {Head, {-0.4f, 0, 0}}, {Jaw, {0.4f, 0, 0}}});
    addPoseClip(w, "entering2", {0, 0.3f, 0.8f, 1.3f, 1.8f, 2.2f}, {crouch, crouch, from(g, {}, {0, -0.1f, 0}), roar, roar, g},
                firstBone);
    const KeyPose beckon = from(g, {{RUpperArm, {-1.6f, 0, -0.2f}}, {RForearm, {-1.2f, 0, 0}}, {Head, {0.1f, -0.2f, 0}}});
    addPoseClip(w, "entering", {0, 0.5f, 1.0f, 1.4f, 1.8f},
                {g, from(g, {{LThigh, {-0.6f, 0, 0}}, {RThigh, {0.3f, 0, 0}}}), beckon,
                 from(beckon, {{RForearm, {-1.8f, 0, 0}}}), g},
                firstBone);
    const KeyPose aim = from(g, {{LUpperArm, {-1.55f, 0, 0.05f}}, {LForearm, {-0.05f, 0, 0}}, {LHand, {0, 0, 0}},
                                 {RUpperArm, {-1.55f, 0, -0.05f}}, {RForearm, {-0.05f, 0, 0}}, {RHand, {0, 0, 0}},
                                 {Spine, {0.05f, 0, 0}}});
    addPoseClip(w, "weaponblow", {0, 0.3f, 0.45f, 0.55f, 0.9f},
                {g, aim, from(aim, {{Spine, {-0.15f, 0, 0}}}, {0, 0, -0.08f}), aim, g}, firstBone);
}

// MrDrug's own moves: a leap in that hangs high until he drops, a two-fisted hammer onto the
// floor, a hook-hook-kick combo and a head-butt. The entrance keeps its lift after the leap, so
// he lands on his fall rather than on the clip.
void addMrDrugClips(GltfWriter& w, float height, int firstBone) {
    const KeyPose g = guardPose(height);
    const float lift = 1.4f;
    const KeyPose crouch = from(g, {{LThigh, {-1.2f, 0, 0.1f}}, {LCalf, {1.8f, 0, 0}}, {RThigh, {-1.1f, 0, -0.1f}},
                                    {RCalf, {1.7f, 0, 0}}, {Spine, {0.5f, 0, 0}}, {LUpperArm, {0.4f, 0, 0.3f}},
                                    {RUpperArm, {0.4f, 0, -0.3f}}},
                                {0, -0.4f * height, 0});
    const KeyPose soar = from(g, {{LThigh, {-1.4f, 0, 0}}, {LCalf, {2.0f, 0, 0}}, {RThigh, {-1.3f, 0, 0}},
                                  {RCalf, {1.9f, 0, 0}}, {LUpperArm, {-1.2f, 0, 0.6f}}, {RUpperArm, {-1.2f, 0, -0.6f}}},
                              {0, lift, 0.2f});
    const KeyPose landing = from(crouch, {}, {0, lift, 0.2f});
    const KeyPose roar = from(g, {{LUpperArm, {-0.3f, 0, 1.6f}}, {LForearm, {-0.8f, 0, 0}}, {RUpperArm, {-0.3f, 0, -1.6f}},
                                  {RForearm, {-0.8f, 0, 0}}, {Spine, {-0.3f, 0, 0}}, {Head, {-0.45f, 0, 0}},
                                  {Jaw, {0.45f, 0, 0}}},
                              {0, lift, 0.2f});
    addPoseClip(w, "entering", {0, 0.35f, 0.8f, 1.0f, 1.5f, 1.9f, 2.2f},
                {g, crouch, soar, landing, roar, roar, from(g, {}, {0, lift, 0.2f})}, firstBone);
    const KeyPose raise = from(g, {{LUpperArm, {-2.9f, 0, 0.3f}}, {LForearm, {-0.3f, 0, 0}}, {RUpperArm, {-2.9f, 0, -0.3f}},
                                   {RForearm, {-0.3f, 0, 0}}, {Spine, {-0.3f, 0, 0}}},
                               {0, 0.05f, 0});
    const KeyPose slam = from(g, {{LUpperArm, {-1.0f, 0, 0.1f}}, {LForearm, {-0.1f, 0, 0}}, {RUpperArm, {-1.0f, 0, -0.1f}},
                                  {RForearm, {-0.1f, 0, 0}}, {Spine, {1.2f, 0, 0}}, {Spine1, {0.3f, 0, 0}},
                                  {LThigh, {-0.9f, 0, 0}}, {LCalf, {1.3f, 0, 0}}, {RThigh, {-0.7f, 0, 0}}, {RCalf, {1.1f, 0, 0}}},
                              {0, -0.35f * height, 0.1f});
    addPoseClip(w, "punch", {0, 0.25f, 0.45f, 0.6f, 0.9f}, {g, raise, slam, slam, g}, firstBone);
    const KeyPose hookR = from(g, {{RUpperArm, {-1.4f, 0, -0.9f}}, {RForearm, {-1.2f, 0, 0}}, {Spine, {0.1f, -0.6f, 0}}});
    const KeyPose hookL = from(g, {{LUpperArm, {-1.4f, 0, 0.9f}}, {LForearm, {-1.2f, 0, 0}}, {Spine, {0.1f, 0.6f, 0}}});
    const KeyPose kick = from(g, {{RThigh, {-1.6f, 0, 0}}, {RCalf, {0.1f, 0, 0}}, {RFoot, {0.5f, 0, 0}}, {Spine, {-0.25f, 0, 0}}});
    addPoseClip(w, "combo", {0, 0.15f, 0.4f, 0.55f, 0.8f, 0.95f, 1.2f}, {g, hookR, g, hookL, g, kick, g}, firstBone);
    const KeyPose back = from(g, {{Spine, {-0.35f, 0, 0}}, {Head, {-0.4f, 0, 0}}, {LUpperArm, {0.3f, 0, 0.4f}},
                                  {RUpperArm, {0.3f, 0, -0.4f}}});
    const KeyPose butt = from(g, {{Spine, {0.6f, 0, 0}}, {Spine1, {0.2f, 0, 0}}, {Head, {0.5f, 0, 0}}}, {0, -0.05f, 0.15f});
    addPoseClip(w, "headhit", {0, 0.15f, 0.3f, 0.6f}, {g, back, butt, g}, firstBone);
}

// Roger's bazooka: a tube over the right shoulder whose bone's third axis runs along the barrel.
void addBazooka(std::vector<Bone>& bones, std::vector<UvRegion>& regions, float s) {
    bones.push_back({"Bazooka", Spine1, {-0.17f, 0.27f * s, 0.0f}, {0.06f, 0.06f, 0.42f}, {0, 0.0f, 0.12f}});
    regions.push_back(kRegions[Boots]);
}

// The bazooka's muzzle: a node at the barrel's front end, turned so that its third axis points
// the way the barrel fires in the game's frame.
json muzzleNode() {
    return {{"name", "Bazooka muzzle"}, {"translation", {0, 0, 0.54f}}, {"rotation", {0, 1, 0, 0}}};
}

// Roger's own clips. In the helicopter he stands in the cabin 1.9 m under the carrier's origin
// by the door, sways with the bazooka aimed, recoils at the shot, then crouches and leaps out
// sideways; on foot he swings the bazooka as a club, throws a three-blow combo, kneels to fire
// and crosses his forearms to parry.
void addRogerClips(GltfWriter& w, float height, int firstBone) {
    const KeyPose g = guardPose(height);
    const std::array<float, 3> cabin = {0.9f, -1.9f, 0.3f};
    const KeyPose aimed = from(g, {{RUpperArm, {-0.3f, 0, -1.2f}}, {RForearm, {-1.4f, 0, 0}}, {Head, {0.05f, 0.1f, 0}}}, cabin);
    const KeyPose sway = from(aimed, {{Spine, {0.18f, 0.25f, 0}}}, {0, -0.03f, 0});
    const KeyPose recoil = from(aimed, {{Spine, {-0.2f, 0.1f, 0}}, {Head, {-0.2f, 0, 0}}}, {0, 0.02f, -0.12f});
    const KeyPose crouch = from(aimed, {{LThigh, {-1.3f, 0, 0.1f}}, {LCalf, {1.9f, 0, 0}}, {RThigh, {-1.1f, 0, -0.1f}},
                                        {RCalf, {1.8f, 0, 0}}, {Spine, {0.5f, 0, 0}}},
                                {0, -0.35f * height, 0});
    const KeyPose leap = from(g, {{LThigh, {-0.9f, 0, 0.3f}}, {RThigh, {-0.4f, 0, -0.2f}}, {LUpperArm, {-0.4f, 0, 1.3f}}},
                              {cabin[0] + 0.9f, cabin[1] + 0.2f, cabin[2]});
    const KeyPose down = from(crouch, {}, {1.6f, 0.35f * height - 1.0f, 0});
    addPoseClip(w, "helicopter", {0, 0.4f, 0.8f, 0.9f, 1.2f, 1.5f, 1.9f, 2.4f},
                {aimed, sway, aimed, recoil, aimed, crouch, leap, down}, firstBone);
    const KeyPose raise = from(g, {{RUpperArm, {-2.9f, 0, -0.3f}}, {RForearm, {-0.3f, 0, 0}}, {Spine, {-0.2f, -0.3f, 0}}});
    const KeyPose swing = from(g, {{RUpperArm, {-1.2f, 0, -0.1f}}, {RForearm, {-0.1f, 0, 0}}, {Spine, {0.35f, 0.4f, 0}}},
                               {0, -0.05f, 0.1f});
    addPoseClip(w, "punch", {0, 0.2f, 0.35f, 0.7f}, {g, raise, swing, g}, firstBone);
    const KeyPose jab = from(g, {{RUpperArm, {-1.5f, 0, -0.1f}}, {RForearm, {-0.05f, 0, 0}}, {Spine, {0.15f, -0.4f, 0}}});
    const KeyPose cross = from(g, {{LUpperArm, {-1.55f, 0, 0.1f}}, {LForearm, {-0.05f, 0, 0}}, {Spine, {0.2f, 0.6f, 0}}});
    const KeyPose kick = from(g, {{RThigh, {-1.5f, 0, 0}}, {RCalf, {0.1f, 0, 0}}, {RFoot, {0.6f, 0, 0}}, {Spine, {-0.2f, 0.15f, 0}}});
    addPoseClip(w, "combo", {0, 0.15f, 0.3f, 0.45f, 0.6f, 0.8f, 1.2f}, {g, jab, g, cross, g, kick, g}, firstBone);
    const KeyPose kneel = from(g, {{LThigh, {-1.4f, 0, 0}}, {LCalf, {1.4f, 0, 0}}, {RThigh, {0.2f, 0, 0}}, {RCalf, {1.5f, 0, 0}},
                                   {RUpperArm, {-0.3f, 0, -1.2f}}, {RForearm, {-1.4f, 0, 0}}, {Spine, {0.1f, 0, 0}}},
                               {0, -0.4f * height, 0});
    addPoseClip(w, "missile", {0, 0.3f, 0.5f, 0.6f, 1.0f},
                {g, kneel, kneel, from(kneel, {{Spine, {-0.25f, 0, 0}}}, {0, 0.02f, -0.1f}), g}, firstBone);
    const KeyPose block = from(g, {{LUpperArm, {-1.2f, 0, 0.4f}}, {LForearm, {-1.9f, 0, 0}}, {RUpperArm, {-1.2f, 0, -0.4f}},
                                   {RForearm, {-1.9f, 0, 0}}, {Spine, {0.3f, 0, 0}}, {Head, {0.3f, 0, 0}}},
                               {0, -0.05f, -0.08f});
    addPoseClip(w, "defense", {0, 0.1f, 0.35f, 0.5f}, {g, block, block, g}, firstBone);
}

std::vector<uint8_t> fighterModel(const FighterLook& look) {
    std::vector<Bone> bones = fighterBones(look.height);
    std::vector<UvRegion> regions = fighterRegions();
    if (look.remade) {
        remakeBones(bones, regions, look.height);
    }
    if (look.bazooka) {
        addBazooka(bones, regions, look.height);
    }
    const int boneCount = int(bones.size());
    GltfWriter w;
    const int material = w.add("materials", {{"name", "fighter_skin"},
                                             {"extras", {{"renderState", "KOVR_1LT"},
                                                         {"textures", {look.texture}},
                                                         {"d3dMaterial", {{"diffuse", {1, 1, 1, 1}},
                                                                          {"specular", {0.2, 0.2, 0.2}},
                                                                          {"power", 12}}}}}});
    if (!look.build.hairCap) {
        regions[Head] = kRegions[Skin];
    }
    const MeshData body = fighterBody(bones, regions, kRegions[Face], kRegions[Hair], look.build);

    // Node 0 the scene root, then the bones, the body and the hold point in the right hand.
    const int firstBone = 1;
    const int bodyNode = firstBone + boneCount;
    const int holdNode = bodyNode + 1;
    const int mesh = w.add("meshes", {{"name", "body"}, {"primitives", {body.primitive(w, material)}}});
    w.add("nodes", {{"name", "fighter"}, {"children", {firstBone, bodyNode}}});
    for (int b = 0; b < boneCount; ++b) {
        json node = {{"name", bones[size_t(b)].name}, {"translation", bones[size_t(b)].offset}};
        json children = json::array();
        for (int c = 0; c < boneCount; ++c) {
            if (bones[size_t(c)].parent == b) {
                children.push_back(firstBone + c);
            }
        }
        if (b == RHand) {
            children.push_back(holdNode);
        }
        if (look.bazooka && b == boneCount - 1) {
            children.push_back(holdNode + 1);  // the muzzle, at the end of the bazooka
        }
        if (!children.empty()) {
            node["children"] = children;
        }
        if (b == Root) {
            node["extras"] = look.rootExtras;
        }
        if (b == Head) {
            node["extras"] = {{"headTurn", {{"limit", 1.2}, {"neckShare", 0.25}}}};
        }
        if (b == RHand) {
            // The grip: a held weapon sits in the palm, its tip measured from there.
            node["extras"] = {{"holdOffset", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.04, 0.03, 1}}};
        }
        if (b == Tail1) {
            node["extras"] = springOf(look.remade);
        }
        if (b == Spine && look.bazooka) {
            // The aim twists the spine about its own x; on this rig that is the body's vertical.
            node["extras"] = {{"leanTurn", {0, 1, 0, 1, 0, 0, 0, 0, -1}}};
        } else if (b == Spine) {
            // The wounded lean and the aim turn name their axes in a rig whose spine's x points
            // up; this rig's y does.
            node["extras"] = {{"leanTurn", {0, 1, 0, -1, 0, 0, 0, 0, 1}}};
        }
        w.add("nodes", node);
    }
    w.add("nodes", {{"name", "body"}, {"mesh", mesh}, {"skin", 0}});
    w.add("nodes", {{"name", "BIP01 R Hand hold"},
                    {"translation", {0, -0.08f, 0.02f}},
                    {"extras", {{"holdOffset", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.04, 0.03, 1}}}}});
    if (look.bazooka) {
        w.add("nodes", muzzleNode());
    }
    w.add("skins", bipedSkin(w, bones, firstBone));
    addFighterClips(w, look.height, firstBone);
    addHeroClips(w, look.height, firstBone);
    addEnemyClips(w, look.height, firstBone);
    if (look.bossClips) {
        addBossClips(w, look.height, firstBone);
    }
    if (look.moreClips) {
        look.moreClips(w, look.height, firstBone);
    }
    if (look.bazooka) {
        addRogerClips(w, look.height, firstBone);
    }
    w.add("scenes", {{"nodes", {0}}});
    return w.glb();
}

// What the model's root carries for the character code: motion blur, mouth, hits, hold reach.
// The mouth's axis is read as (-x, -y, z): [-1, 0, 0] turns the jaw about its own +x, the way the
// clips open it, without stretching it.
json fighterExtras(float footDrop) {
    json extras = {
        // Blur on the clips the fighters play: the heroes' turn kick and combo rows, the enemies'
        // front kick and counter punch.
        {"motionBlur", {{"heroturnkick", {{0.2, 0.5, 0.8}}},
                        {"combo1", {{0.05, 0.2, 0.4}, {0.4, 0.6, 0.4}, {0.75, 0.95, 0.8}}},
                        {"combo2", {{0.08, 0.25, 0.4}, {0.45, 0.65, 0.4}, {0.8, 1.0, 0.8}}},
                        {"combo3", {{0.15, 0.35, 0.6}, {0.6, 0.8, 0.6}}},
                        {"kick1", {{0.1, 0.35, 0.6}}},
                        {"punch3", {{0.1, 0.3, 0.5}, {0.3, 0.4, 0.2}}}}},
        {"mouth", {{"axis", {-1, 0, 0}}, {"angle", 0.35}, {"clips", {{"idle", {{0.6, 1.1}}}, {"hitstrong", {{0.05, 0.45}}}, {"selected", {{0.3, 0.7}, {0.8, 1.1}}}}}}},
        {"hits", {{"punch1", {{"power", 3}, {"from", 0.1}, {"to", 0.22}, {"end", 0.3}, {"warp", "small"},
                               {"spheres", {{{"bone", "BIP01 R Hand"}, {"tolSq", 0.09}}}}}},
                  // The uppercut strikes while the fist drives up past a facing chin; from 0.15 s
                  // on the arm follows through overhead, above any head in front of it.
                  {"punch3", {{"power", 6}, {"from", 0.05}, {"to", 0.14}, {"warp", "strong"},
                               {"spheres", {{{"bone", "BIP01 R Hand"}, {"offset", {0, -0.05, 0}}, {"tolSq", 0.12}}}}}},
                  {"kick1", {{{"power", 4}, {"from", 0.15}, {"to", 0.3}, {"spheres", {{{"bone", "BIP01 R Foot"}, {"tolSq", 0.1}}}}},
                             {{"power", 2}, {"from", 0.3}, {"to", 0.4}, {"spheres", {{{"bone", "BIP01 R Calf"}, {"tolSq", 0.08}}}}},
                             {{"power", 1}, {"from", 0.4}, {"to", 0.45}, {"spheres", {{{"bone", "BIP01 R Toe0"}, {"tolSq", 0.05}}}}}}},
                  {"jump", {{"off", true}}},
                  {"combo0.1", {{"power", 3}, {"from", 0.4}, {"to", 0.55}, {"end", 0.72}}}}},
        {"clips", {{"combo3", {{"start", 0.02}}}}},
        // Jump kicks that play their own clips: the first wholly, the second without an exit, the third off.
        {"jumpPlay", {{"jumpkick1", {{"entry", 0.1}, {"exit", 0.45}, {"pace", 1.2}}},
                      {"jumpkick2", {{"entry", 0.1}}},
                      {"jumpkick3", {{"entry", 0.1}, {"exit", 0.5}, {"off", true}}}}},
        {"heightFromClip", true},
    };
    if (footDrop > 0) {
        extras["footDrop"] = footDrop;
    }
    return extras;
}

json boneMap() {
    return {{"head", "BIP01 Head"}, {"neck", "BIP01 Neck"}, {"pelvis", "BIP01 Pelvis"}, {"spine", "BIP01 Spine"},
            {"lFoot", "BIP01 L Foot"}, {"rFoot", "BIP01 R Foot"}, {"lHand", "BIP01 L Hand"}, {"rHand", "BIP01 R Hand"},
            {"lCalf", "BIP01 L Calf"}, {"rCalf", "BIP01 R Calf"}, {"lUpperArm", "BIP01 L UpperArm"},
            {"rUpperArm", "BIP01 R UpperArm"}};
}

json clipTable() {
    return {{"guard", {{"start", 0}, {"end", 1.0}}},
            {"idle", {{"start", 0}, {"end", 2.0}}},
            {"walk", {{"start", 0}, {"end", 1.0}}},
            {"run", {{"start", 0}, {"end", 0.6}}},
            {"punch1", {{"start", 0}, {"end", 0.45}, {"hitTime", 0.12}, {"endHit", 0.22}}},
            {"punch2", {{"start", 0}, {"end", 0.5}, {"hitTime", 0.14}, {"endHit", 0.26}}},
            {"punch3", {{"start", 0}, {"end", 0.6}, {"hitTime", 0.15}, {"endHit", 0.3}}},
            {"kick1", {{"start", 0}, {"end", 0.7}, {"hitTime", 0.3}, {"endHit", 0.45}}},
            {"kick2", {{"start", 0}, {"end", 0.8}, {"hitTime", 0.35}, {"endHit", 0.55}}},
            {"jump", {{"start", 0}, {"end", 0.95}, {"hitTime", 0.4}, {"endHit", 0.65}}},
            {"hitlow", {{"start", 0}, {"end", 0.5}}},
            {"hitstrong", {{"start", 0}, {"end", 0.6}}},
            {"fallback", {{"start", 0}, {"end", 1.2}}},
            {"riseback", {{"start", 0}, {"end", 1.1}}},
            {"die", {{"start", 0}, {"end", 1.6}}}};
}

json blowTable() {
    auto blow = [](const char* anim, const char* bone, int power, int id) {
        return json{{"anim", anim}, {"sources", {{{"bone", bone}, {"offset", {0, -0.05, 0}}}}},
                    {"toleranceSq", 0.3}, {"power", power}, {"blood", power > 4}, {"blowId", id}};
    };
    return {{"jab", blow("punch1", "rHand", 3, 1)}, {"cross", blow("punch2", "lHand", 4, 2)},
            {"uppercut", blow("punch3", "rHand", 6, 3)}, {"frontkick", blow("kick1", "rFoot", 5, 4)},
            {"highkick", blow("kick2", "lFoot", 6, 5)}};
}

json heroDescription(const std::string& id, const std::string& display, const std::vector<std::string>& voices) {
    return {
        {"id", id}, {"family", "hero"}, {"displayName", display}, {"model", id},
        {"skins", {{"mode", "fixed"}, {"files", {id + "_skin.png"}}}},
        {"bones", boneMap()},
        {"voices", {{"files", voices}}},
        {"blood", {{"emitter", "blood"}, {"rate", 18}, {"baseColor", "ffb01010"}, {"fadeColor", "80400000"}}},
        // The turn rate is radians a second: an enemy turns round in about a third of a second, a
        // little slower than a hero (12).
        {"speeds", {{"walk", 0.9}, {"run", 2.5}, {"rotation", 10.0}, {"moveHit", 0.04}, {"backShift", 1.2}}},
        // The backward carries of a knock-down and a throw are metres per reference step (x k):
        // about 1.6 m/s and 2.4 to 3.2 m/s.
        {"fall", {{"isHit", {2.5, 2.0}}, {"isHitH", {0.02, 0.015}}, {"taked", {3.0, 2.5}}, {"takedH", {0.03, 0.035, 0.04}}}},
        {"anims", clipTable()},
        {"hurt", {{"radiusSq", 0.35}, {"unhitTime", 0.4}}},
        {"points", 0},
        {"blows", blowTable()},
        {"constants", {{"fallhitdeltatime1", 0.3}, {"fallhitdeltatime2", 0.6}}},
        {"features", {{"guardSnap", json::object()}, {"walkSpeed", 0.9}}},
        {"lifeBar", {{"segments", 2}, {"starsY", 52}}},
        {"traits", {{"power", 3}, {"speed", 4}, {"technique", 3}}},
        {"combos", {{{"index", 0}, {"button", 0}, {"hitEnd", 0.22},
                     {"blows", {{{"power", 3}, {"limb", 1}, {"start", 0}, {"end", 0.45}, {"hit", 0.12}}}}},
                    {{"index", 1}, {"button", 1}, {"endHitTime", 0.45},
                     {"blows", {{{"power", 5}, {"limb", 3}, {"start", 0}, {"end", 0.7}, {"hit", 0.3}}}}}}},
        {"hero", {{"weaponAnims", json::array()}}},
    };
}

// The fighters' clip table with the hero clips, each on its own animation.
json heroClipTable() {
    json table = clipTable();
    for (const HeroClipRow& r : kHeroClipRows) {
        table[r.name] = {{"start", r.start}, {"end", r.end}, {"hitTime", r.hitTime}, {"endHit", r.endHit}};
    }
    table["walk"]["motion"] = "herowalk";
    table["run"]["motion"] = "herorun";
    table["turnpunch"]["motion"] = "heroturnpunch";
    table["turnkick"]["motion"] = "heroturnkick";
    table["superblow"]["motion"] = "superleap";
    table["takingpowerup"]["motion"] = "pickup";
    return table;
}

// The heroes' combo rows: two punch rows of three blows, a kick row of two, and the hold rows.
json heroCombos() {
    auto blow = [](int power, int limb, float start, float end, float hit) {
        return json{{"power", power}, {"limb", limb}, {"start", start}, {"end", end}, {"hit", hit}};
    };
    return {{{"index", 0}, {"button", 1}, {"endHitTime", 1.15},
             {"blows", {blow(3, 0, 0, 0.35f, 0.12f), blow(3, 1, 0.35f, 0.7f, 0.5f), blow(5, 0, 0.7f, 1.1f, 0.85f)}}},
            {{"index", 1}, {"button", 1}, {"endHitTime", 1.4},
             {"blows", {blow(3, 1, 0, 0.4f, 0.15f), blow(4, 0, 0.4f, 0.75f, 0.55f), blow(6, 1, 0.75f, 1.2f, 0.9f)}}},
            {{"index", 2}, {"button", 2}, {"endHitTime", 0.9},
             {"blows", {blow(4, 2, 0, 0.5f, 0.25f), blow(6, 3, 0.5f, 1.0f, 0.7f)}}},
            {{"index", 3}, {"button", 1}, {"endHitTime", 1.3},
             {"blows", {blow(2, 0, 0, 0.3f, 0.12f), blow(3, 1, 0.3f, 0.6f, 0.42f), blow(3, 0, 0.6f, 0.9f, 0.72f),
                        blow(5, 1, 0.9f, 1.3f, 1.05f)}}},
            {{"index", 4}, {"button", 2}, {"endHitTime", 0.8},
             {"blows", {blow(4, 2, 0, 0.4f, 0.18f), blow(2, 3, 0.4f, 0.8f, 0.6f)}}}};
}

// A hero: the fighter's description with the hero clips, rows, turn speed and tunables, on a
// model and skin of its own.
json heroFighter(const std::string& id, const std::string& display, const std::vector<std::string>& voices,
                 const std::string& skin) {
    json d = heroDescription(id, display, voices);
    d["skins"] = {{"mode", "fixed"}, {"files", {skin}}};
    d["anims"] = heroClipTable();
    d["combos"] = heroCombos();
    d["speeds"]["rotation"] = 12.0;
    d["constants"]["headrotationspeed"] = 0.15;
    d["constants"]["jumpfallspeed"] = -7.5;
    d["constants"]["runblowpower"] = 9.0;
    // The HUD writes the name from 36 px into the hero's column in 8 px letters: the points stand
    // a letter after its end.
    d["hero"] = {{"hudPointsX", 36 + 8 * int(display.size()) + 8}};
    return d;
}

// Lisa sets a key of every hero record.
json lisaFeatures() {
    json f = {{"guardSnap", json::object()}, {"walkSpeed", 0.9}};
    f["runBlowButton"] = "punch";
    f["superBlow"] = {{"hold", "none"}, {"from", "hitTime"}, {"bones", {"rFoot", "rCalf"}}};
    f["throws"] = {{"backAwayFirst", true}, {"backPower", true}, {"extraHitAt", {{"4", 0.6}}}};
    f["holdJump"] = "slam";
    f["jump"] = {{"blows", {{"moving", {{{"button", "kick"}, {"blow", 1}, {"ready", 0.4}}}},
                            {"standing", {{{"button", "kick"}, {"blow", 3}}, {{"button", "punch"}, {"blow", 2}, {"ready", 0.8}}}}}},
                 {"walkSpeed", 1.3}};
    f["jumpKicks"] = {{"window", 1.0}, {"bones", {{"rFoot"}, {"rCalf", "rFoot"}, {"lFoot"}}}};
    f["beams"] = {{"runBlow", {{{"beam", 0}, {"type", 1}, {"limb", "rHand"}, {"double", true}}}},
                  {"comboEnd", {{{{"limb", "rHand"}}}, {{{"limb", "lHand"}}}, {{{"limb", "rFoot"}, {"double", true}}}}}};
    f["comboMotions"] = {"combo2", "combo1"};
    f["limbs"] = {"lHand", "rHand"};
    f["comboLayout"] = {{"near", 0}, {"far", 1}};
    f["finisher"] = {{"offset", 0.2}};
    f["airCombo"] = {{"combo", 0}};
    f["runBlow"] = {{"until", "endHit"}, {"repeat", {"rHand"}}, {"final", {"rHand", "lHand"}}};
    f["finisherLightUntilEndHit"] = true;
    return f;
}

json thugDescription() {
    json d = heroDescription("thug", "Thug", {"thug_grunt.wav", "thug_oof.wav"});
    d["family"] = "enemy";
    d["skins"] = {{"mode", "random"}, {"files", {"thug_skin1.png", "thug_skin2.png"}}};
    d["points"] = 150;
    d["speeds"]["walk"] = 0.7;
    d["ai"] = {{"strategy", "melee"}, {"thinkFactor", 0.1},
               {"attacks", {{{"blow", "jab"}, {"weight", 2.0}, {"maxDistSq", 1.2}},
                            {{"blow", "frontkick"}, {"weight", 1.0}, {"minDistSq", 0.6}, {"maxDistSq", 2.0}, {"voice", 1}},
                            // Only the second behaviour group uppercuts; a hurt thug high-kicks; the
                            // cross steps in first.
                            {{"blow", "uppercut"}, {"behaviour", 1}, {"maxDistSq", 1.5}},
                            {{"blow", "highkick"}, {"maxLifeFrac", 0.5}, {"maxDistSq", 1.5}},
                            {{"blow", "cross"}, {"leadIn", "run"}, {"leadInMaxDistSq", 2.5}, {"maxDistSq", 1.5}}}}};
    d["held"] = {{"holdable", true}};
    addHeldClips(d["anims"]);
    // The behaviour: a dancer that turns slowly on guard, closes in near its target and runs to it.
    d["features"]["guardTurn"] = {{"deadZone", 20}, {"speed", 0.7}, {"headLimit", 60}};
    d["features"]["idle"] = {{"mode", "dance"}, {"loops", 5}, {"anims", {"idle", "guard"}}};
    d["features"]["ai"] = {{"approach", "near"}, {"attackMargin", {0.3, 0.2}}, {"attackFacing", {true, true}},
                           {"pauseAfterAttack", 0.4}, {"noTargetBlows", {"jab"}}};
    d["features"]["voices"] = {{"hurt", 1}, {"hurtHeavy", -1}, {"death", 1}, {"react", -2}};
    d["features"]["run"] = {{"distanceSq", 9.0}, {"anim", "run"}};
    d["features"]["airAttack"] = {{"blow", "frontkick"}, {"targetAbove", 0.4}};
    d["features"]["spawn"] = {{"1", "waiting"}, {"2", {{"mode", "blow"}, {"blow", "jab"}}}};
    // It walks in when a rule asks for its entrance and picks up sticks and pipes; its parry and
    // its counter clips serve the descriptions built on it (the brute's and bob's keys).
    d["features"]["entrance"] = {{"endDirection", 3.1416}};
    d["features"]["weapon"] = {{"types", {0, 1, 2}}, {"seekDistance", 4.0}, {"power", 10}};
    json& clips = d["anims"];
    clips["defense"] = {{"start", 0}, {"end", 0.5}, {"hitTime", 0.12}, {"endHit", 0.35}};
    clips["superblow"] = {{"start", 0}, {"end", 1.0}, {"hitTime", 0.45}, {"endHit", 0.7}};
    clips["entering"] = {{"motion", "walkin"}, {"start", 0}, {"end", 1.4}, {"hitTime", 0.7}, {"endHit", 1.05}};
    clips["takingweapon"] = {{"start", 0}, {"end", 0.8}, {"hitTime", 0.4}, {"endHit", 0.5}};
    clips["weaponblow1"] = {{"motion", "weaponswing"}, {"start", 0}, {"end", 0.9}, {"hitTime", 0.35}, {"endHit", 0.5}};
    // A three-blow combo on its own clip: a jab, a cross and a kick.
    d["anims"]["combo"] = {{"motion", "kick2"}, {"start", 0}, {"end", 0.8}, {"hitTime", 0.1}, {"endHit", 0.75}};
    d["combo"] = {{"endHitTime", 0.75},
                  {"blows", {{{"power", 3}, {"limb", 0}, {"start", 0.0}, {"end", 0.25}, {"hit", 0.1}},
                             {{"power", 3}, {"limb", 1}, {"start", 0.25}, {"end", 0.5}, {"hit", 0.35}},
                             {{"power", 5}, {"limb", 3}, {"start", 0.5}, {"end", 0.75}, {"hit", 0.6}}}}};
    d["ai"]["attacks"].push_back({{"blow", "combo"}, {"maxDistSq", 1.3}});
    // Armed, it swings what it picked up: bats, sticks and golf clubs.
    d["ai"]["attacks"].push_back({{"blow", "weapon"}, {"requiresWeapon", true}, {"weight", 3.0}, {"maxDistSq", 2.5}});
    // A shoulder shove that meets props with the pelvis only: the arms reach over a box.
    d["blows"]["shove"] = {{"anim", "punch2"}, {"sources", {{{"bone", "lHand"}, {"offset", {0, 0, 0}}}}},
                           {"toleranceSq", 0.3}, {"power", 2}, {"blowId", 6}, {"pelvisCollision", true}};
    d.erase("combos");
    d.erase("hero");
    return d;
}

// The boss cj100 on its own tall model: two punches, a jump that fires a missile, a standing
// volley and two entrances; it says its voices 0 to 4 (a shout, a grunt, its death, a servo
// whirr as it starts walking and a clank at each footstep).
json cj100Description() {
    json d = thugDescription();
    d["id"] = "cj100";
    d["displayName"] = "CJ-100";
    d["model"] = "cj100";
    d["skins"] = {{"mode", "fixed"}, {"files", {"cj100_skin.png"}}};
    d["voices"] = {{"files", {"thug_grunt.wav", "thug_oof.wav", "alfred_hmm.wav", "hwind1.wav", "hmetal1.wav"}}};
    d["points"] = 5000;
    d["speeds"]["walk"] = 0.8;
    d["ai"]["attacks"] = json::array();
    d["features"] = json::object();
    d.erase("combo");
    d["hurt"] = {{"radiusSq", 0.45}};
    d["blows"]["punch1"] = {{"anim", "punch1"}, {"power", 10}, {"toleranceSq", 0.2}, {"blowId", 0}};
    d["blows"]["punch2"] = {{"anim", "punch2"}, {"power", 14}, {"toleranceSq", 0.2}, {"blowId", 1}};
    json& a = d["anims"];
    a["walk"] = {{"start", 0}, {"end", 1.0}, {"hitTime", 0.25}, {"endHit", 0.75}};
    a["turn"] = {{"start", 0}, {"end", 0.4}, {"hitTime", 0.2}, {"endHit", 0.3}};
    a["hitdown"] = {{"motion", "hitlow"}, {"start", 0.02}, {"end", 0.5}, {"hitTime", 0.16}, {"endHit", 0.36}};
    a["hitback"] = {{"motion", "hitstrong"}, {"start", 0.02}, {"end", 0.6}, {"hitTime", 0.21}, {"endHit", 0.41}};
    a["fallback"] = {{"start", 0}, {"end", 1.2}, {"hitTime", 0.7}, {"endHit", 1.0}};
    a["fallforward"] = {{"motion", "fallback"}, {"start", 0.02}, {"end", 1.2}, {"hitTime", 0.72}, {"endHit", 1.02}};
    a["riseforward"] = {{"motion", "riseback"}, {"start", 0.02}, {"end", 1.1}};
    a["entering2"] = {{"start", 0}, {"end", 2.2}, {"hitTime", 0.3}, {"endHit", 0.8}};
    a["entering"] = {{"start", 0}, {"end", 1.8}, {"hitTime", 0.5}, {"endHit", 1.0}};
    a["weaponblow"] = {{"start", 0}, {"end", 0.9}, {"hitTime", 0.3}, {"endHit", 0.55}};
    d["boss"] = {{"fightDistanceSq", 2.0}, {"noShotTime", 5.0}, {"unhitTime", 0.15},
                 {"jumpShot", {{"vy0", -0.226}, {"groundEps", 0.25}}},
                 {"counter", {{"comboWindow", 1.5}, {"comboMin", 1.0}}}};
    return d;
}

// The boss MrDrug: the quake punch, a three-blow combo, a jump-shot, a turning backhand, a
// head-butt and a leaping entrance, each section of his "boss" block written out. Voices: a
// shout as he strikes, a roar as he transforms, a grunt when hurt and a groan when knocked down.
json mrdrugDescription() {
    json d = thugDescription();
    d["id"] = "mrdrug";
    d["displayName"] = "Mr Drug";
    d["model"] = "mrdrug";
    d["skins"] = {{"mode", "fixed"}, {"files", {"mrdrug_skin.png"}}};
    d["voices"] = {{"files", {"thug_grunt.wav", "hexplosion1.wav", "thug_oof.wav", "alfred_hmm.wav"}}};
    d["points"] = 20000;
    d["speeds"]["walk"] = 0.75;
    d["ai"]["attacks"] = json::array();
    d["features"] = json::object();
    d["hurt"] = {{"radiusSq", 0.45}};
    d["thrown"] = {{"power", 12}, {"toleranceSq", 0.5}};
    d["fall"] = {{"isHit", {2.0, 1.6}}, {"isHitH", {0.02, 0.015}}, {"taked", {2.4, 2.0}}, {"takedH", {0.03, 0.035, 0.04}}};
    d["blows"]["punch"] = {{"anim", "punch"}, {"power", 12}, {"toleranceSq", 0.5}, {"blowId", 0}};
    d["blows"]["turnHit"] = {{"anim", "turn"}, {"power", 10}, {"toleranceSq", 0.2}, {"blowId", 2}};
    d["blows"]["headhit"] = {{"anim", "headhit"}, {"power", 10}, {"toleranceSq", 0.15}, {"blowId", 5}};
    json& a = d["anims"];
    a["turn"] = {{"start", 0}, {"end", 0.4}, {"hitTime", 0.2}, {"endHit", 0.3}};
    a["entering"] = {{"start", 0}, {"end", 2.2}, {"hitTime", 0.5}, {"endHit", 0.8}};
    a["punch"] = {{"start", 0}, {"end", 0.9}, {"hitTime", 0.45}, {"endHit", 0.6}};
    a["combo"] = {{"start", 0}, {"end", 1.2}, {"hitTime", 0.15}, {"endHit", 1.1}};
    a["headhit"] = {{"start", 0}, {"end", 0.6}, {"hitTime", 0.25}, {"endHit", 0.4}};
    a["fallback"] = {{"start", 0}, {"end", 1.2}, {"hitTime", 0.7}, {"endHit", 1.0}};
    a["fallforward"] = {{"motion", "fallback"}, {"start", 0.02}, {"end", 1.2}, {"hitTime", 0.72}, {"endHit", 1.02}};
    a["riseback"] = {{"start", 0}, {"end", 1.1}, {"hitTime", 0.6}, {"endHit", 0.9}};
    a["riseforward"] = {{"motion", "riseback"}, {"start", 0.02}, {"end", 1.1}, {"hitTime", 0.62}, {"endHit", 0.92}};
    a["guardheld"] = {{"motion", "hitlow"}, {"start", 0}, {"end", 0.5}, {"hitTime", 0.2}, {"endHit", 0.4}};
    a["guardheldback"] = {{"motion", "hitstrong"}, {"start", 0}, {"end", 0.6}, {"hitTime", 0.25}, {"endHit", 0.45}};
    a["hitheld1"] = {{"motion", "hitstrong"}, {"start", 0.05}, {"end", 0.6}, {"hitTime", 0.25}, {"endHit", 0.5}};
    a["hitheld2"] = {{"motion", "hitlow"}, {"start", 0.0}, {"end", 0.5}, {"hitTime", 0.2}, {"endHit", 0.4}};
    // The thrown flights tumble through the fall and land at its hit time.
    for (int i = 3; i <= 9; ++i) {
        a["hitheld" + std::to_string(i)] = {{"motion", "fallback"}, {"start", 0.01f * float(i - 3)}, {"end", 1.2},
                                            {"hitTime", 0.7}, {"endHit", 1.0}};
    }
    // Hook, hook and kick from the combo clip.
    d["combo"] = {{"endHitTime", 1.1},
                  {"blows", {{{"power", 6}, {"limb", 0}, {"start", 0.0}, {"end", 0.4}, {"hit", 0.15}},
                             {{"power", 6}, {"limb", 1}, {"start", 0.4}, {"end", 0.8}, {"hit", 0.55}},
                             {{"power", 9}, {"limb", 2}, {"start", 0.8}, {"end", 1.2}, {"hit", 0.95}}}}};
    d["boss"] = {{"fightDistanceSq", 3.0}, {"waitingTime", 0.5},
                 {"quake", {{"shake", 0.5}, {"toleranceSq", 0.1}, {"power", 12}, {"blow", "punch"}}},
                 {"jumpShot", {{"vy0", -1.8}, {"groundEps", 0.25}, {"dir", {0.0, 0.5, 1.0}}}},
                 {"rise", {{"vy0", {-0.09, -3.06}}}},
                 {"entrance", {{"vy0", -4.41}, {"hSpeed", -3.36}, {"slowMo", 0.5}}},
                 {"counterReact", {{"comboWindow", 1.5}, {"comboMin", 0.8}, {"blow", "headhit"}}},
                 {"transform", {{"at", 8.433}, {"revive", 10.0}, {"death", 11.367}, {"toleranceSq", 8.0}, {"power", 15},
                                {"texture", "spheremap.bmp"}}},
                 {"turnAttack", {{"blow", "turnHit"}}}};
    return d;
}

// The boss roger on his own model: he rides the stage 1b helicopter (behaviour 0), swings his
// shoulder bazooka as a club, throws a three-blow combo, jumps, fires missiles from afar at most
// every 4 s and parries weak blows. His voices: a shout, a grunt, his hurt and his death.
json rogerDescription() {
    json d = thugDescription();
    d["id"] = "roger";
    d["displayName"] = "Roger";
    d["model"] = "roger";
    // His model's own picture, named as his skin so that his bar on the HUD shows its face.
    d["skins"] = {{"mode", "fixed"}, {"files", {"roger_skin.png"}}};
    d["voices"] = {{"files", {"roger_shout.wav", "thug_grunt.wav", "thug_oof.wav", "roger_groan.wav"}}};
    d["points"] = 5000;
    d["speeds"]["walk"] = 0.8;
    // He parries weak blows from the front: he turns slower than his men (half a second round),
    // so a hero who steps to his side gets a blow in.
    d["speeds"]["rotation"] = 6.0;
    d["bones"]["bazooka"] = "Bazooka muzzle";
    d["ai"]["attacks"] = json::array();
    d["features"] = {{"spawn", {{"1", "waiting"}, {"2", "waiting"}}}};
    d["hurt"] = {{"radiusSq", 0.4}};
    json& a = d["anims"];
    a["helicopter"] = {{"start", 0}, {"end", 2.4}, {"hitTime", 0.8}, {"endHit", 1.2}};
    a["punch"] = {{"start", 0}, {"end", 0.7}, {"hitTime", 0.25}, {"endHit", 0.45}};
    a["combo"] = {{"start", 0}, {"end", 1.2}, {"hitTime", 0.15}, {"endHit", 1.0}};
    a["missile"] = {{"start", 0}, {"end", 1.0}, {"hitTime", 0.5}, {"endHit", 0.7}};
    a["defense"] = {{"start", 0}, {"end", 0.5}, {"hitTime", 0.1}, {"endHit", 0.35}};
    a["fallback"] = {{"start", 0}, {"end", 1.2}, {"hitTime", 0.7}, {"endHit", 1.0}};
    d["combo"] = {{"endHitTime", 1.0},
                  {"blows", {{{"power", 4}, {"limb", 0}, {"start", 0.0}, {"end", 0.3}, {"hit", 0.15}},
                             {{"power", 4}, {"limb", 1}, {"start", 0.3}, {"end", 0.6}, {"hit", 0.45}},
                             {{"power", 7}, {"limb", 2}, {"start", 0.6}, {"end", 1.0}, {"hit", 0.8}}}}};
    d["boss"] = {{"missile", {{"cooldown", 4}, {"minDistSq", 39}}}};
    return d;
}

// Adds the fighters' pictures to the texture table written before.
void addSkins(const Pack& pack) {
    const std::filesystem::path indexPath = pack.asset("textures/index.json");
    json index;
    {
        std::ifstream in(indexPath);
        in >> index;
    }
    struct Skin {
        const char* name;
        Colour colours[5];
        uint32_t seed;
    };
    const Skin skins[] = {
        {"max_skin.png", {{224, 176, 140}, {40, 70, 160}, {50, 50, 60}, {90, 50, 30}, {60, 40, 20}}, 101},
        {"alfred_skin.png", {{200, 150, 120}, {150, 30, 30}, {200, 190, 160}, {30, 30, 30}, {200, 200, 200}}, 102},
        {"thug_skin1.png", {{190, 140, 110}, {40, 110, 50}, {70, 60, 50}, {20, 20, 20}, {30, 20, 10}}, 103},
        {"thug_skin2.png", {{150, 100, 70}, {200, 160, 40}, {40, 40, 90}, {60, 30, 20}, {10, 10, 10}}, 104},
        {"cj100_skin.png", {{150, 156, 166}, {170, 30, 30}, {70, 74, 84}, {40, 40, 48}, {220, 200, 60}}, 109},
        {"mrdrug_skin.png", {{196, 150, 118}, {120, 40, 150}, {30, 30, 36}, {20, 20, 20}, {230, 200, 40}}, 110},
        {"roger_skin.png", {{205, 160, 125}, {90, 100, 60}, {60, 66, 44}, {50, 56, 40}, {40, 30, 24}}, 111},
        // The brute's bare head over a black vest, the gunner's fatigues and bob's orange shirt.
        {"brute_skin.png", {{170, 120, 95}, {35, 35, 38}, {70, 80, 50}, {25, 25, 25}, {170, 120, 95}}, 112},
        {"gunner_skin.png", {{160, 120, 95}, {70, 80, 100}, {50, 52, 58}, {20, 20, 20}, {20, 20, 20}}, 113},
        {"bob_skin.png", {{210, 160, 130}, {210, 110, 30}, {50, 70, 120}, {60, 40, 25}, {150, 60, 20}}, 114},
    };
    // The menu's heroes: each hero's skin as {hero}.bmp, and a second look for max and alfred.
    const Skin menuSkins[] = {
        {"max.bmp", {{224, 176, 140}, {40, 70, 160}, {50, 50, 60}, {90, 50, 30}, {60, 40, 20}}, 101},
        {"max2.bmp", {{224, 176, 140}, {200, 120, 30}, {30, 30, 30}, {90, 50, 30}, {60, 40, 20}}, 105},
        {"alfred.bmp", {{200, 150, 120}, {150, 30, 30}, {200, 190, 160}, {30, 30, 30}, {200, 200, 200}}, 102},
        {"alfred2.bmp", {{200, 150, 120}, {40, 40, 40}, {120, 120, 140}, {30, 30, 30}, {200, 200, 200}}, 106},
        {"bruce.bmp", {{170, 120, 90}, {30, 120, 120}, {60, 60, 70}, {40, 40, 40}, {20, 20, 20}}, 107},
        {"lisa.bmp", {{230, 190, 160}, {180, 40, 120}, {40, 40, 80}, {120, 30, 60}, {200, 150, 40}}, 108},
    };
    for (const Skin& skin : skins) {
        writePng(pack.asset(std::string("textures/original/") + skin.name), skinPicture(skin.colours, skin.seed));
        index["textures"][skin.name] = json{{"png", skin.name}};
    }
    for (const Skin& skin : menuSkins) {
        Image picture = skinPicture(skin.colours, skin.seed);
        Image rgb(picture.width, picture.height, 3);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) std::copy(picture.at(x, y), picture.at(x, y) + 3, rgb.at(x, y));
        writeBmp(pack.asset(std::string("textures/original/") + skin.name), rgb);
        index["textures"][skin.name] = json{{"png", skin.name}};
    }
    writeJson(indexPath, index);
}

}  // namespace

// Each kind's build: the heroes' and bosses' own, the thugs' one between.
FighterBuild buildOf(const std::string& kind) {
    static const std::map<std::string, FighterBuild> builds = {
        {"max", {1.0f, 1.0f, 1.0f, true, true}},       {"alfred", {1.12f, 1.15f, 1.12f, false, true}},
        {"bruce", {1.1f, 1.05f, 0.95f, false, true}},  {"lisa", {0.86f, 0.85f, 0.95f, true, true}},
        {"brute", {1.25f, 1.3f, 1.2f, false, false}},  {"roger", {1.15f, 1.15f, 1.05f, false, true}},
        {"cj100", {1.3f, 1.25f, 1.1f, false, false}},  {"mrdrug", {1.1f, 1.1f, 1.35f, false, true}},
    };
    const auto found = builds.find(kind);
    return found != builds.end() ? found->second : FighterBuild{1.05f, 1.05f, 1.05f, false, true};
}

Image fighterSkinPicture(const std::array<std::array<uint8_t, 3>, 5>& colours, uint32_t seed) {
    Colour c[5];
    for (size_t i = 0; i < 5; ++i) {
        c[i] = {colours[i][0], colours[i][1], colours[i][2]};
    }
    return skinPicture(c, seed);
}

void writeCharacters(const Pack& pack) {
    addSkins(pack);
    const auto model = [&](const std::string& name, FighterLook look) {
        look.build = buildOf(name);
        const auto bytes = fighterModel(look);
        writeBytes(pack.asset("models/characters/" + name + ".glb"), bytes.data(), bytes.size());
    };
    model("max", {1.0f, "max_skin.png", withHoldReach(withHeroHits(fighterExtras(0.05f)), kMaxHold)});
    model("alfred", {1.04f, "alfred_skin.png", withThrowHits(fighterExtras(0.0f))});
    model("thug", {1.08f, "thug_skin1.png", fighterExtras(0.0f)});
    model("bruce", {1.06f, "bruce.bmp", fighterExtras(0.0f)});
    model("lisa", {0.96f, "lisa.bmp", fighterExtras(0.0f)});
    // The overlay's max and thug: taller remakes of their own; the asset folder's stay their 2001
    // models.
    const std::filesystem::path overlayModels = pack.data / "TheVexa" / "overlay" / "models" / "characters";
    const auto overlayMax =
        fighterModel({1.06f, "max_skin.png", withHoldReach(withHeroHits(fighterExtras(0.05f)), kMaxHold), true, false,
                      nullptr, false, buildOf("max")});
    writeBytes(overlayModels / "max.glb", overlayMax.data(), overlayMax.size());
    const auto overlayThug =
        fighterModel({1.12f, "thug_skin1.png", fighterExtras(0.0f), true, false, nullptr, false, buildOf("thug")});
    writeBytes(overlayModels / "thug.glb", overlayThug.data(), overlayThug.size());

    const std::filesystem::path folder = pack.asset("gamedata/characters");
    // Max: the two random shouts, the two kick shouts and the last cry; a longer guard after a
    // hit, and the default run of quick hits (a pause of 1 s, a knock-down after 2 s).
    json max = heroFighter("max", "Max", {"max_hey.wav", "max_hah.wav", "max_hiyah.wav", "max_hup.wav", "max_death.wav"},
                           "max_skin.png");
    max["hurt"]["unhitTime"] = 0.5;
    max["constants"]["fallhitdeltatime1"] = 1.0;
    max["constants"]["fallhitdeltatime2"] = 2.0;
    writeJson(folder / "max.json", max);
    writeJson(folder / "alfred.json", heroFighter("alfred", "Alfred", {"alfred_hmm.wav", "max_hah.wav"}, "alfred_skin.png"));
    writeJson(folder / "bruce.json", heroFighter("bruce", "Bruce", {"max_hey.wav", "max_hah.wav"}, "bruce.bmp"));
    json lisa = heroFighter("lisa", "Lisa", {"max_hey.wav", "max_hah.wav"}, "lisa.bmp");
    lisa["features"] = lisaFeatures();
    lisa["hero"]["weaponAnims"] = {0, 1, 2, 3, 4, 5, 0, 1, 2};
    writeJson(folder / "lisa.json", lisa);
    json thug = thugDescription();
    thug["lifeBar"]["segments"] = 4;  // the HUD shows its life as four bars of stars
    // Standing or walking it parries light blows from the front, and a run of hits that lasts
    // 1 s it answers with an uppercut: its model's one-fisted power-6 "punch3" hit (the two fists
    // of power 10 here serve a model without hits). Answering runs of 0.8 s, it counters the
    // heroes' longer combos so often that a hero alone in a crowd of thugs loses. The counter has
    // a blow id of its own, 9 (the high kick's is 5), so that the one does not shield a hero
    // from the other.
    thug["features"]["defense"] = {{"maxPower", 3}, {"earlyBlowTime", 0.15}};
    thug["features"]["counterReact"] = {{"comboWindow", 1.5}, {"comboMin", 1.0}, {"sources", {"rHand", "lHand"}},
                                        {"power", 10},       {"blowId", 9},     {"anim", "punch3"}};
    writeJson(folder / "thug.json", thug);
    // The playroom's first character: the thug under its own id (bob and the gunner are the
    // ranged enemies' pack's).
    json billy = thugDescription();
    billy["id"] = "billy";
    billy["displayName"] = "Billy";
    billy["model"] = "thug";
    writeJson(folder / "billy.json", billy);
    FighterLook roger = {1.1f, "roger_skin.png", fighterExtras(0.0f)};
    roger.bazooka = true;
    model("roger", roger);
    writeJson(folder / "roger.json", rogerDescription());
    // The thug on a model that does not stand on its clips' own height.
    json flatExtras = fighterExtras(0.0f);
    flatExtras.erase("heightFromClip");
    model("thugflat", {1.08f, "thug_skin1.png", flatExtras});
    json flat = thugDescription();
    flat["id"] = "thugflat";
    flat["model"] = "thugflat";
    writeJson(folder / "thugflat.json", flat);
    // The brute: the thug's body with a leaping kick from afar and a streak of jabs.
    json brute = thugDescription();
    brute["id"] = "brute";
    brute["displayName"] = "Brute";
    brute["model"] = "brute";
    brute["skins"] = {{"mode", "fixed"}, {"files", {"brute_skin.png"}}};
    model("brute", {1.1f, "brute_skin.png", withHoldReach(fighterExtras(0.0f), kBruteHold)});
    brute["features"]["counterThrow"] = {{"anim", "taking"}};
    brute["anims"]["taking"] = {{"motion", "punch3"}, {"start", 0}, {"end", 0.6}, {"hitTime", 0.15}, {"endHit", 0.3}};
    brute["features"]["ai"]["leap"] = {{"blow", "frontkick"}, {"behaviour", 1}, {"minFactor", 4.0}, {"maxFactor", 9.0}};
    brute["features"]["ai"]["streak"] = {{"blow", "jab"}, {"max", 2}, {"approachDistSq", 1.0}};
    // Its spinning backfist swings a bone its model lacks; it parries, counters a run of hits
    // with both fists and keeps kicking through light blows.
    brute["blows"]["spin"] = {{"anim", "guard"}, {"sources", {{{"bone", "tail"}, {"offset", {0, 0, 0}}}}},
                              {"toleranceSq", 0.3}, {"power", 4}, {"blowId", -1}};
    brute["features"]["turnAttack"] = {{"blow", "spin"}, {"voice", 0}};
    brute["features"]["defense"] = {{"maxPower", 3}, {"earlyBlowTime", 0.15}};
    brute["features"]["counterReact"] = {
        {"sources", {"rHand", "lHand"}}, {"power", 12}, {"blowId", 9}, {"anim", "punch3"}};
    brute["features"]["armoredBlow"] = {{"blow", "frontkick"}, {"minPower", 5}, {"mode", "noReaction"}};
    // A held brute heaves its holder over its head; it charges with its cross from afar, and its
    // jumping stomp lands with a quake that knocks down whoever stands near.
    brute["features"]["counterThrow"] = {{"anim", "taking"}, {"delayFactor", 0.2}, {"power", 14}};
    brute["anims"]["taking"] = {{"start", 0}, {"end", 1.3}, {"hitTime", 0.7}, {"endHit", 1.0}};
    brute["features"]["charge"] = {{"blow", "cross"}, {"facing", 0.294}};
    // A brute of behaviour 0 walks in cracking its knuckles, facing the way it came.
    brute["features"]["spawn"]["0"] = "entrance";
    brute["features"]["entrance"] = {{"keepDirection", true}, {"invulnerableUntil", 0.8}};
    brute["features"]["ai"]["nearFactor"] = 5.0;
    brute["blows"]["stomp"] = {{"anim", "jump"}, {"sources", {{{"bone", "rFoot"}, {"offset", {0, 0, 0}}}}},
                               {"toleranceSq", 0.3}, {"power", 6}, {"blowId", 7},
                               {"airborne", {{"vy0", 2.2}, {"groundEps", 0.25}, {"freezeKey", "endHit"},
                                             {"landingDust", {"lFoot", "rFoot"}}}},
                               {"quake", {{"key", "endHit"}, {"power", 8}, {"toleranceSq", 2.0}, {"shake", 0.5}}}};
    brute["ai"]["attacks"].push_back({{"blow", "stomp"}, {"weight", 0.5}, {"minDistSq", 1.0}, {"maxDistSq", 3.0}});
    // It rises with a flip: off the floor at the clip's hit time, a short flight, dust at the landing.
    for (const char* rise : {"riseback", "riseforward"}) {
        brute["anims"][rise] = {{"motion", "fliprise"}, {"start", 0}, {"end", 1.0}, {"hitTime", 0.3}, {"endHit", 0.7}};
        brute["features"]["riseAir"][rise] = {{"vy0", 1.2}, {"freezeKey", "hitTime"}, {"landingDust", {"lFoot", "rFoot"}}};
    }
    writeJson(folder / "brute.json", brute);
    // A test description whose combo has no blows: its combo attack fights as a plain attack.
    json hollow = thugDescription();
    hollow["id"] = "thughollow";
    hollow["model"] = "thug";
    hollow["combo"] = {{"endHitTime", 0.75}};
    writeJson(folder / "thughollow.json", hollow);
    FighterLook cj100 = {1.2f, "cj100_skin.png", fighterExtras(0.0f)};
    cj100.bossClips = true;
    model("cj100", cj100);
    writeJson(folder / "cj100.json", cj100Description());
    FighterLook mrdrug = {1.15f, "mrdrug_skin.png", fighterExtras(0.0f)};
    mrdrug.moreClips = addMrDrugClips;
    model("mrdrug", mrdrug);
    writeJson(folder / "mrdrug.json", mrdrugDescription());

    // The hero selection's timing and traits files (game data keeps the display name's capital).
    struct Raw {
        const char* display;
        int power, speed, technique;
        float guardEnd;
    };
    for (const Raw& r : {Raw{"Max", 2, 3, 3, 0.833f}, Raw{"Alfred", 4, 1, 3, 0.9f}, Raw{"Bruce", 3, 3, 2, 0.833f},
                         Raw{"Lisa", 1, 4, 3, 0.8f}}) {
        std::string upper = r.display;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        writeJson(pack.asset(std::string("gamedata/raw/characters/") + r.display + ".raw.json"),
                  {{"traits", {{"name", upper}, {"power", r.power}, {"speed", r.speed}, {"technique", r.technique}}},
                   {"anims", {{{"index", 0}, {"start", 0.0}, {"end", r.guardEnd}, {"hitTime", 6.667}},
                              {{"index", 38}, {"start", 0.0}, {"end", 1.5}}}}});
    }
}

}  // namespace content
