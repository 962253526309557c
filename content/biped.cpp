// The pack's bipeds: the test biped's bone table, the body boxes, the swinging clip, the skin.
#include "biped.h"

#include <cmath>

namespace content {

using nlohmann::json;

// Limbs hang their boxes below the bone, the pelvis and spine sit theirs above it and the head
// sits on its neck: each box meets the next, so the figure stands in one piece from the head
// (1.81) to the soles (0).
const std::vector<Bone> kBipedBones = {
    {"BIP01", -1, {0, 1.0f, 0}, {0, 0, 0}, {0, 0, 0}},
    {"BIP01 Pelvis", 0, {0, 0, 0}, {0.16f, 0.08f, 0.1f}, {0, 0.04f, 0}},
    {"BIP01 Spine", 1, {0, 0.12f, 0}, {0.17f, 0.22f, 0.1f}, {0, 0.12f, 0}},
    {"BIP01 Neck", 2, {0, 0.45f, 0}, {0.05f, 0.06f, 0.05f}, {0, -0.06f, 0}},
    {"BIP01 Head", 3, {0, 0.1f, 0}, {0.1f, 0.12f, 0.1f}, {0, 0.02f, 0}},
    {"BIP01 L UpperArm", 2, {0.22f, 0.4f, 0}, {0.05f, 0.14f, 0.05f}, {0, -0.14f, 0}},
    {"BIP01 L Forearm", 5, {0, -0.28f, 0}, {0.045f, 0.13f, 0.045f}, {0, -0.13f, 0}},
    {"BIP01 L Hand", 6, {0, -0.26f, 0}, {0.04f, 0.06f, 0.03f}, {0, -0.06f, 0}},
    {"BIP01 R UpperArm", 2, {-0.22f, 0.4f, 0}, {0.05f, 0.14f, 0.05f}, {0, -0.14f, 0}},
    {"BIP01 R Forearm", 8, {0, -0.28f, 0}, {0.045f, 0.13f, 0.045f}, {0, -0.13f, 0}},
    {"BIP01 R Hand", 9, {0, -0.26f, 0}, {0.04f, 0.06f, 0.03f}, {0, -0.06f, 0}},
    {"BIP01 L Thigh", 1, {0.09f, -0.05f, 0}, {0.07f, 0.22f, 0.07f}, {0, -0.2f, 0}},
    {"BIP01 L Calf", 11, {0, -0.42f, 0}, {0.06f, 0.2f, 0.06f}, {0, -0.2f, 0}},
    {"BIP01 L Foot", 12, {0, -0.43f, 0}, {0.05f, 0.065f, 0.1f}, {0, -0.035f, 0.03f}},
    {"BIP01 R Thigh", 1, {-0.09f, -0.05f, 0}, {0.07f, 0.22f, 0.07f}, {0, -0.2f, 0}},
    {"BIP01 R Calf", 14, {0, -0.42f, 0}, {0.06f, 0.2f, 0.06f}, {0, -0.2f, 0}},
    {"BIP01 R Foot", 15, {0, -0.43f, 0}, {0.05f, 0.065f, 0.1f}, {0, -0.035f, 0.03f}},
};

// The order must match kBipedBones row for row, since bipedBody looks a region up by bone index.
// The root has no box, yet it keeps an entry here: without it every later bone would take its
// neighbour's region.
std::vector<UvRegion> bipedAtlasRegions() {
    const UvRegion skin = {0.02f, 0.02f, 0.48f, 0.98f};
    const UvRegion cloth = {0.52f, 0.02f, 0.98f, 0.48f};
    const UvRegion face = {0.52f, 0.52f, 0.98f, 0.98f};
    // Root, pelvis, spine, neck, head, the arms (sleeve, forearm, hand) and the legs.
    return {skin,  cloth, cloth, skin, face,  cloth, skin,  skin, cloth,
            skin,  skin,  cloth, cloth, cloth, cloth, cloth, cloth};
}

// Sums plain offsets and applies no rotation, so it holds only for a rest pose without turned
// bones. The head (bone 4) gives 0.1 + 0.45 + 0.12 + 0 + 1.0 = 1.67 in y. The parent links must
// lead to -1, or the loop would not end.
std::array<float, 3> boneWorld(const std::vector<Bone>& bones, int b) {
    std::array<float, 3> p = {0, 0, 0};
    for (int i = b; i >= 0; i = bones[size_t(i)].parent) {
        for (size_t k = 0; k < 3; ++k) {
            p[k] += bones[size_t(i)].offset[k];
        }
    }
    return p;
}

// A quaternion holds the half angle, and negating the angle gives the opposite turn, which addClip
// uses for the second thigh.
std::array<float, 4> aboutX(float angle) { return {std::sin(angle / 2), 0, 0, std::cos(angle / 2)}; }

MeshData bipedBody(const std::vector<Bone>& bones, float topBlend, const std::vector<UvRegion>* regions) {
    MeshData body;
    for (int b = 0; b < int(bones.size()); ++b) {
        const Bone& bone = bones[size_t(b)];
        // A bone without a box adds no geometry but still counts in b, so the joint indices stay
        // in step with bipedSkin.
        if (bone.half[0] == 0 && bone.half[1] == 0 && bone.half[2] == 0) {
            continue;
        }
        const auto p = boneWorld(bones, b);
        const std::array<float, 3> centre = {p[0] + bone.centre[0], p[1] + bone.centre[1], p[2] + bone.centre[2]};
        // The coordinates lie flat as u, v pairs, so this mark limits the remapping below to the
        // box about to be added.
        const size_t firstUv = body.uvs.size();
        // Children of the root (index 0) pass -1 as well, so the pelvis gets no blend parent while
        // the spine gets the pelvis.
        body.addBox(centre, bone.half, b, bone.parent > 0 ? bone.parent : -1, topBlend);
        if (regions) {
            const UvRegion& r = (*regions)[size_t(b)];
            for (size_t i = firstUv; i < body.uvs.size(); i += 2) {
                // Scales 0..1 into the region: u = 0.5 on the face becomes 0.52 + 0.5 * 0.46 =
                // 0.75.
                body.uvs[i] = r[0] + body.uvs[i] * (r[2] - r[0]);
                body.uvs[i + 1] = r[1] + body.uvs[i + 1] * (r[3] - r[1]);
            }
        }
    }
    return body;
}

json bipedSkin(GltfWriter& w, const std::vector<Bone>& bones, int firstBone) {
    std::vector<float> inverseBind;
    json joints = json::array();
    for (int b = 0; b < int(bones.size()); ++b) {
        const auto p = boneWorld(bones, b);
        // Column by column, with the translation last. The rest pose only translates, so negating
        // the position inverts it.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1};
        inverseBind.insert(inverseBind.end(), m, m + 16);
        // The mesh stores table indices, so the bone nodes must stand consecutively in table order
        // from firstBone.
        joints.push_back(firstBone + b);
    }
    return {{"joints", joints}, {"inverseBindMatrices", w.floats(inverseBind, "MAT4", 16)}, {"skeleton", firstBone}};
}

void addClip(GltfWriter& w, const char* name, float seconds, float swing, int firstBoneNode, int bodyNode) {
    std::vector<float> times;
    // The fifth key closes the sine's full circle, so the clip ends in the pose it began with and
    // loops without a jump.
    for (int k = 0; k <= 4; ++k) {
        times.push_back(seconds * float(k) / 4.0f);
    }
    const int input = w.floats(times, "SCALAR", 1);
    std::vector<float> bob, thigh, otherThigh, breathe, morph;
    for (int k = 0; k <= 4; ++k) {
        const float phase = float(k) / 4.0f * 6.2831853f;
        // An animated translation replaces the node's own, so the root's rest height of 1.0 is
        // repeated here; the keys run 1.0, 1.03, 1.0, 0.97, 1.0.
        bob.insert(bob.end(), {0, 1.0f + 0.03f * std::sin(phase), 0});
        const auto q = aboutX(swing * std::sin(phase));
        thigh.insert(thigh.end(), q.begin(), q.end());
        const auto r = aboutX(-swing * std::sin(phase));
        otherThigh.insert(otherThigh.end(), r.begin(), r.end());
        const float s = 1.0f + 0.02f * std::sin(phase);
        breathe.insert(breathe.end(), {s, s, s});
        // Two weights per key, as for a mesh with two morph targets: ten values against five
        // times.
        morph.insert(morph.end(), {0.5f, 0.5f});
    }
    json samplers = json::array();
    json channels = json::array();
    auto channel = [&](const std::vector<float>& values, const char* type, int components, int node,
                       const char* path) {
        samplers.push_back({{"input", input}, {"output", w.floats(values, type, components)},
                            {"interpolation", "LINEAR"}});
        channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", node}, {"path", path}}}});
    };
    channel(bob, "VEC3", 3, firstBoneNode + 0, "translation");
    // Bones 11 and 14 are the thighs, and 2 the spine, in kBipedBones only; in the fighters' table
    // 11 and 14 are arm bones.
    channel(thigh, "VEC4", 4, firstBoneNode + 11, "rotation");
    channel(otherThigh, "VEC4", 4, firstBoneNode + 14, "rotation");
    channel(breathe, "VEC3", 3, firstBoneNode + 2, "scale");
    {
        samplers.push_back({{"input", input}, {"output", w.floats(morph, "SCALAR", 1)}});
        channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", bodyNode}, {"path", "weights"}}}});
    }
    w.add("animations", {{"name", name}, {"samplers", samplers}, {"channels", channels},
                         {"extras", {{"keyFramesPerSecond", 30}}}});
}


}  // namespace content
