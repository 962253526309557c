/*
 * Builds small skinned rigs in memory, writes them as .glb files and sets up the stage on which
 * tests turn them into characters. writeRig lays out nodes, then a body mesh with its skin, then
 * animations. A bone's index in RigDesc doubles as its glTF node and joint index, so the bones
 * must be the first nodes added, in their own order. A test passes the returned path with a JSON
 * description to CharacterStage::assets and hands the result to make.
 */
#include "character_fixture.h"

#include <gtest/gtest.h>

#include "gltf_writer.h"
#include "model_shapes.h"
#include "models/model_data.h"

#include <cmath>
#include <tuple>

namespace vexa::test {

using gameplay::readCharacterDef;
using gameplay::soundIdByName;


using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Sums the offsets from the bone up to its root. That is the rest position only because bones have
// no rest rotation or scale. The biped's head gets y = 0.1 + 0.4 + 0.1 + 0 + 1.0 = 1.6. Parents
// must not form a cycle, or the walk would not end.
std::array<float, 3> restPosition(const RigDesc& rig, int b) {
    std::array<float, 3> p{0, 0, 0};
    for (int i = b; i >= 0; i = rig.bones[size_t(i)].parent) {
        for (size_t k = 0; k < 3; ++k) {
            p[k] += rig.bones[size_t(i)].offset[k];
        }
    }
    return p;
}

// Gives every channel the same three key times: start, middle and end. The rig needs at least one
// bone, since the first one always gets a translation channel.
void addAnimation(content::GltfWriter& w, const RigDesc& rig, const RigAnimation& a) {
    const int input = w.floats({0.0f, a.duration * 0.5f, a.duration}, "SCALAR", 1);
    json samplers = json::array();
    json channels = json::array();
    std::vector<std::tuple<int, float, bool>> channelsOf;  // bone, angle, held
    for (const auto& [bone, angle] : a.turns) {
        channelsOf.emplace_back(bone, angle, false);
    }
    for (const auto& [bone, angle] : a.holds) {
        channelsOf.emplace_back(bone, angle, true);
    }
    for (const auto& [bone, angle, held] : channelsOf) {
        std::vector<float> q;
        for (float f : {0.0f, 0.5f, 1.0f}) {
            // A turn to 1.2 radians has keys 0, 0.6 and 1.2; a hold has 1.2 at all three.
            const float at = held ? angle : angle * f;
            // A quaternion about x in glTF's order x, y, z, w, which is why the cosine comes last.
            q.insert(q.end(), {std::sin(at / 2), 0, 0, std::cos(at / 2)});
        }
        samplers.push_back({{"input", input}, {"output", w.floats(q, "VEC4", 4)}});
        // The sampler was pushed just above, so its index is the size less one.
        channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", bone}, {"path", "rotation"}}}});
    }
    // An animated translation replaces the node's own, so each key starts from the rest offset.
    // Without it the biped's root would drop from height 1 to 0 as soon as a clip plays.
    const auto& o = rig.bones[0].offset;
    std::vector<float> t;
    for (float f : {0.0f, 0.5f, 1.0f}) {
        t.insert(t.end(), {o[0] + a.rootTravel[0] * f, o[1] + a.rootTravel[1] * f, o[2] + a.rootTravel[2] * f});
    }
    samplers.push_back({{"input", input}, {"output", w.floats(t, "VEC3", 3)}});
    channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", 0}, {"path", "translation"}}}});
    w.add("animations", {{"name", a.name}, {"samplers", samplers}, {"channels", channels}});
}

}  // namespace

fs::path writeRig(const fs::path& folder, const std::string& name, const RigDesc& rig) {
    content::GltfWriter w;
    json extras = {{"textures", {"max_skin.png"}}};
    if (rig.ownTexture) {
        extras["ownTexture"] = true;
    }
    const int material = w.add("materials", {{"name", "skin"}, {"extras", extras}});
    content::MeshData body;
    for (size_t b = 0; b < rig.bones.size(); ++b) {
        // A bone without a box still becomes a node and a joint; it only adds no vertices.
        if (rig.bones[b].box) {
            const auto p = restPosition(rig, int(b));
            // The vertices stand in model space at the rest pose. The inverse bind matrices below
            // undo this same restPosition, so the two must stay in step.
            body.addBox({p[0], p[1] - 0.04f, p[2]}, {0.03f, 0.04f, 0.03f}, int(b), rig.bones[b].blendTo, 0.4f);
        }
    }
    // The bones take nodes 0 to size - 1, so the body node added after them gets this index: 18
    // for the plain biped.
    const int bodyNode = int(rig.bones.size());
    for (size_t b = 0; b < rig.bones.size(); ++b) {
        json node = {{"name", rig.bones[b].name}, {"translation", rig.bones[b].offset}};
        json children = json::array();
        for (size_t c = 0; c < rig.bones.size(); ++c) {
            if (rig.bones[c].parent == int(b)) {
                children.push_back(c);
            }
        }
        // glTF does not allow an empty children array, so a leaf bone goes without one.
        if (!children.empty()) {
            node["children"] = children;
        }
        if (rig.bones[b].name == rig.extrasOn && !rig.extras.is_null()) {
            node["extras"] = rig.extras;
        }
        w.add("nodes", node);
    }
    json roots = json::array();
    for (size_t b = 0; b < rig.bones.size(); ++b) {
        if (rig.bones[b].parent < 0) {
            roots.push_back(b);
        }
    }
    // A rig without any box gets no mesh, no body node and no skin.
    if (body.vertexCount() > 0) {
        const int mesh = w.add("meshes", {{"name", "body"}, {"primitives", {body.primitive(w, material)}}});
        // The skin is added only after this node, but its index is known: it is the single skin in
        // the file.
        w.add("nodes", {{"name", "body"}, {"mesh", mesh}, {"skin", 0}});
        roots.push_back(bodyNode);
        std::vector<float> inverseBind;
        json joints = json::array();
        for (size_t b = 0; b < rig.bones.size(); ++b) {
            const auto p = restPosition(rig, int(b));
            // The inverse of a pure translation, stored by columns, so the negated rest position
            // fills the last four numbers.
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1};
            inverseBind.insert(inverseBind.end(), m, m + 16);
            joints.push_back(b);
        }
        w.add("skins", {{"joints", joints}, {"inverseBindMatrices", w.floats(inverseBind, "MAT4", 16)}});
    }
    for (const RigAnimation& a : rig.animations) {
        addAnimation(w, rig, a);
    }
    w.add("scenes", {{"nodes", roots}});
    // Packs what has been added so far, so it must follow the last add.
    const auto bytes = w.glb();
    const fs::path path = folder / (name + ".glb");
    writeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Members are built in the order the class declares them. services has to come first, because
// world and cache are both made from its context.
CharacterStage::CharacterStage(const HeadlessServices::Options& options)
    : services(options), world(&services.context), cache(services.context) {
    // The slots do not follow the numbers in the names: slot 1 holds hblow3 and slot 2 holds
    // hblow2.
    const char* blows[4] = {"hblow1.wav", "hblow3.wav", "hblow2.wav", "hblow4.wav"};
    for (int i = 0; i < 4; ++i) {
        world.sounds[i] = soundIdByName(services.context, blows[i]);
    }
}

std::shared_ptr<CharacterAssets> CharacterStage::assets(const json& description, const fs::path& model) {
    auto a = std::make_shared<CharacterAssets>();
    a->def = readCharacterDef(description);
    a->model = std::make_shared<scene::Model>();
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. A failed
    // load fails the test but still returns the assets.
    EXPECT_TRUE(a->model->load(model, *services.textures)) << model;
    return a;
}

std::shared_ptr<CharacterAssets> CharacterStage::packAssets(const std::string& name) { return cache.load(name); }

// The character points at this stage's world, so the stage must outlive it.
std::unique_ptr<TestCharacter> CharacterStage::make(std::shared_ptr<CharacterAssets> a, gl::Texture* skin) {
    return std::make_unique<TestCharacter>(&world, std::move(a), skin);
}

RigDesc bipedRig() {
    RigDesc rig;
    rig.extras = {{"heightFromClip", true}};
    // Parents and blend targets are indexes into this list, so a bone inserted in the middle
    // shifts those after it; tests that need more bones append them. The left forearm blends
    // toward its parent (6) and the right one toward its child (11), which gives the region tests
    // both directions.
    rig.bones = {
        {"BIP01", -1, {0, 1.0f, 0}, false},
        {"BIP01 Pelvis", 0, {0, 0, 0}},
        {"BIP01 Spine", 1, {0, 0.1f, 0}},
        {"BIP01 Neck", 2, {0, 0.4f, 0}},
        {"BIP01 Head", 3, {0, 0.1f, 0}},
        {"BIP01 Jaw", 4, {0, 0.02f, 0.03f}, false},
        {"BIP01 L UpperArm", 2, {0.2f, 0.35f, 0}},
        {"BIP01 L Forearm", 6, {0, -0.28f, 0}, true, 6},
        {"BIP01 L Hand", 7, {0, -0.26f, 0}},
        {"BIP01 R UpperArm", 2, {-0.2f, 0.35f, 0}},
        {"BIP01 R Forearm", 9, {0, -0.28f, 0}, true, 11},
        {"BIP01 R Hand", 10, {0, -0.26f, 0}},
        {"BIP01 L Thigh", 1, {0.1f, -0.05f, 0}},
        {"BIP01 L Calf", 12, {0, -0.42f, 0}},
        {"BIP01 L Foot", 13, {0, -0.43f, 0}},
        {"BIP01 R Thigh", 1, {-0.1f, -0.05f, 0}},
        {"BIP01 R Calf", 15, {0, -0.42f, 0}},
        {"BIP01 R Foot", 16, {0, -0.43f, 0}},
    };
    return rig;
}

// Names no forearm, thigh or jaw. The limb chain tests rely on this: those joints have to be found
// through the node tree.
json bipedBones() {
    return {{"head", "BIP01 Head"}, {"neck", "BIP01 Neck"}, {"pelvis", "BIP01 Pelvis"}, {"spine", "BIP01 Spine"},
            {"lFoot", "BIP01 L Foot"}, {"rFoot", "BIP01 R Foot"}, {"lHand", "BIP01 L Hand"}, {"rHand", "BIP01 R Hand"},
            {"lCalf", "BIP01 L Calf"}, {"rCalf", "BIP01 R Calf"}, {"lUpperArm", "BIP01 L UpperArm"},
            {"rUpperArm", "BIP01 R UpperArm"}};
}

}  // namespace vexa::test
