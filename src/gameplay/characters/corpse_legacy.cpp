// The legacy (2001) model drawn in the character's pose: its skeleton related to the own model's
// by node name once, posed each time from the drawn pose (each bone turned as its namesake
// turned from rest, aimed along the namesake's bone where a child matches), and the corpse trace.
#include "gameplay/characters/character.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/characters/character_switches.h"
#include "gameplay/characters/corpse_state.h"
#include "gameplay/characters/rotations.h"
#include "models/model_data.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace vexa::gameplay {

namespace {

constexpr float kAimCosine = 0.8660251f;  // cos(0.5236): children within about 30 degrees

// Takes a third of each primitive's index count, so triangles are counted as indexed lists; the
// result goes only into log lines.
int triangleCount(const scene::Model& m) {
    int n = 0;
    for (const scene::Mesh& mesh : m.meshes) {
        for (const scene::Primitive& prim : mesh.primitives) {
            n += int(prim.indexCount / 3);
        }
    }
    return n;
}

// Runs the rest pose under an identity root, so the two skeletons are compared in the same
// unturned frame. The pose is a local copy, which is why its world matrices can be moved out.
std::vector<Mat4> restWorld(const scene::Model& m) {
    scene::Pose rest = m.restPose();
    m.worldMatrices(rest, Mat4());
    return std::move(rest.world);
}

// The rotation part: the translation taken out.
Mat4 rotationPart(Mat4 m) {
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    return m;
}

// An index outside the vector, -1 included, gives the origin, so a missing node needs no check
// before the call.
Vec3 at(const std::vector<Mat4>& world, int node) {
    return node >= 0 && size_t(node) < world.size() ? translationOf(world[size_t(node)]) : Vec3{0, 0, 0};
}

}  // namespace

bool corpseTraceOn() {
    static EnvSwitch on("VEXA_TRACE_CORPSE");
    return on.set();
}

// Needs a loaded 2001 model, which it dereferences at once. Everything measured here comes from
// the two rest poses and stays fixed, so poseLegacyModel only has to combine these tables with the
// drawn pose.
void Character::buildCorpseState() {
    const scene::Model& own = model();
    const scene::Model& legacy = *assets->model2001;
    auto state = std::make_unique<CorpseState>();
    CorpseState& s = *state;
    for (const scene::Node& n : own.nodes) {
        s.toLegacy.push_back(legacy.findNode(n.name));
    }
    for (const scene::Node& n : legacy.nodes) {
        s.toModel.push_back(own.findNode(n.name));
    }

    s.legacyRestWorld = restWorld(legacy);
    const std::vector<Mat4> ownRest = restWorld(own);
    const size_t count = legacy.nodes.size();
    s.legacyRestLocal.resize(count);
    s.modelRestWorld.resize(count);
    // The local rest is inverse(parent world) x world, so multiplying it by the parent's posed
    // world later puts the node back at its rest offset. A root has no parent and keeps its world
    // matrix.
    for (size_t d = 0; d < count; ++d) {
        const int parent = legacy.nodes[d].parent;
        s.legacyRestLocal[d] =
            parent >= 0 ? s.legacyRestWorld[size_t(parent)].inverse() * s.legacyRestWorld[d] : s.legacyRestWorld[d];
        // Without a namesake the entry stays at its default; poseLegacyModel reads it only where
        // toModel is not negative.
        if (s.toModel[d] >= 0) {
            s.modelRestWorld[d] = ownRest[size_t(s.toModel[d])];
        }
    }
    if (!legacy.skins.empty()) {
        const scene::Skin& skin = legacy.skins[0];
        // Stops at the shorter of the two lists, and poseLegacyModel takes its number of skin
        // matrices from the result.
        for (size_t j = 0; j < skin.joints.size() && j < skin.inverseBind.size(); ++j) {
            const Mat4& jointRest = s.legacyRestWorld[size_t(skin.joints[j])];
            s.jointInverse.push_back(jointRest.inverse() * (jointRest * skin.inverseBind[j]));
        }
    }

    // A node's children are pushed only after the node itself is written to order, so a parent
    // precedes its children: root 0 with children 1 and 2 gives 0, 2, 1. poseLegacyModel relies on
    // this when it reads the parent's posed matrix.
    std::vector<int32_t> stack(legacy.roots.begin(), legacy.roots.end());
    while (!stack.empty()) {
        const int32_t n = stack.back();
        stack.pop_back();
        s.order.push_back(n);
        const std::vector<int32_t>& children = legacy.nodes[size_t(n)].children;
        stack.insert(stack.end(), children.begin(), children.end());
    }
    for (const scene::JointBox& box : legacy.jointBoxes) {
        if (box.node >= 0 && s.toModel[size_t(box.node)] >= 0) {
            s.alignNodes.push_back(box.node);
        }
    }

    // Picks, per node, the child whose rest bone points most nearly the same way in both
    // skeletons. With children 20 and 10 degrees off (cosines 0.940 and 0.985) the second wins;
    // one 40 degrees off (0.766) never passes the starting bound, and the entry stays -1.
    s.aimChild.assign(count, -1);
    for (size_t k = 0; k < count; ++k) {
        if (s.toModel[k] < 0) {
            continue;
        }
        float best = kAimCosine;
        for (const int32_t c : legacy.nodes[k].children) {
            if (s.toModel[size_t(c)] < 0) {
                continue;
            }
            const Vec3 a = at(s.legacyRestWorld, c) - at(s.legacyRestWorld, int(k));
            const Vec3 b = at(ownRest, s.toModel[size_t(c)]) - at(ownRest, s.toModel[k]);
            // Joints that nearly coincide give no dependable direction to compare.
            if (a.length() < 0.01f || b.length() < 0.01f) {
                continue;
            }
            const float cosine = dot(a.normalized(), b.normalized());
            if (cosine > best) {
                best = cosine;
                s.aimChild[k] = c;
            }
        }
    }

    buildMaterials(legacy, s.legacyMaterials);
    s.legacyBaseMaterials = s.legacyMaterials;
    int shared = 0;
    for (const int32_t t : s.toModel) {
        shared += t >= 0 ? 1 : 0;
    }
    // Handed to the character only once all tables are filled; the log line below uses locals
    // alone.
    corpseState = std::move(state);
    logInfo("character {}: its 2001 model ({} triangles, the model's {}), in the model's pose: {} of its {} nodes "
            "shared by name",
            def().id, triangleCount(legacy), triangleCount(own), shared, count);
}

// Needs buildCorpseState to have run and drawPose.world to be final for the frame, since positions
// and rotations are both read from it.
void Character::poseLegacyModel() {
    const scene::Model& legacy = *assets->model2001;
    CorpseState& s = *corpseState;
    std::vector<Mat4>& world = s.legacyPose.world;
    world.resize(legacy.nodes.size());
    for (const int32_t d : s.order) {
        const int parent = legacy.nodes[size_t(d)].parent;
        // Starts from the rest offset under the parent's already posed matrix. A node without a
        // namesake keeps this and so moves rigidly with its parent.
        Mat4 m = parent >= 0 ? world[size_t(parent)] * s.legacyRestLocal[size_t(d)] : s.legacyRestWorld[size_t(d)];
        const int g = s.toModel[size_t(d)];
        if (g >= 0 && size_t(g) < drawPose.world.size()) {
            // The transpose inverts a pure rotation, so delta is the namesake's turn from rest in
            // world space. If it rests at 30 degrees and is drawn at 50 about one axis, delta is
            // 20, and a legacy bone resting at 10 ends at 30.
            const Mat4 delta = rotationPart(drawPose.world[size_t(g)]) * rotationPart(s.modelRestWorld[size_t(d)]).transposed();
            Mat4 turned = delta * rotationPart(s.legacyRestWorld[size_t(d)]);
            const int c = s.aimChild[size_t(d)];
            if (c >= 0) {
                // The legacy bone after delta may still point slightly off the drawn one; the
                // remaining turn is applied on the left because it is a world-space turn.
                const Vec3 rest = delta.transformPoint(at(s.legacyRestWorld, c) - at(s.legacyRestWorld, d));
                const Vec3 drawn = at(drawPose.world, s.toModel[size_t(c)]) - at(drawPose.world, g);
                turned = rotationFromTo(rest, drawn) * turned;
            }
            // Only the three axis columns are replaced. The translation stays the one inherited
            // from the parent, which keeps the legacy skeleton's own bone lengths.
            for (int col = 0; col < 3; ++col) {
                for (int row = 0; row < 3; ++row) {
                    m.m[col * 4 + row] = turned.m[col * 4 + row];
                }
            }
        }
        world[size_t(d)] = m;
    }
    // Differing bone lengths let the joints drift from their namesakes, so the whole skeleton is
    // shifted by the mean gap: two joints 0.02 and 0.04 too low raise everything by 0.03. This has
    // to precede the skin matrices, which are built from the shifted world.
    if (!s.alignNodes.empty()) {
        Vec3 sum{0, 0, 0};
        for (const int32_t n : s.alignNodes) {
            sum = sum + (at(drawPose.world, s.toModel[size_t(n)]) - at(world, n));
        }
        const Vec3 mean = scaled(sum, 1.0f / float(s.alignNodes.size()));
        for (Mat4& m : world) {
            m.m[12] += mean.x;
            m.m[13] += mean.y;
            m.m[14] += mean.z;
        }
    }
    s.legacyPose.skin.resize(s.jointInverse.size());
    for (size_t j = 0; j < s.jointInverse.size(); ++j) {
        s.legacyPose.skin[j] = world[size_t(legacy.skins[0].joints[j])] * s.jointInverse[j];
    }
}

void Character::traceCorpse(bool legacy) const {
    if (!corpseTraceOn()) {
        return;
    }
    // Slots 0 to 2 are pelvis, neck and head, then three joints per limb: limb 2, joint 1 lands in
    // slot 3 + 6 + 1 = 10. A missing joint is printed as zeros, so the columns keep their places.
    int joints[15] = {pelvisBone, neckBone, headBone};
    for (int limb = 0; limb < 4; ++limb) {
        for (int k = 0; k < 3; ++k) {
            joints[3 + limb * 3 + k] = limbChains[limb][k];
        }
    }
    std::string own;
    std::string other;
    for (const int j : joints) {
        const Vec3 p = j >= 0 ? at(drawPose.world, j) : Vec3{0, 0, 0};
        own += fmt::format(" {:.4f},{:.4f},{:.4f}", p.x, p.y, p.z);
        if (legacy && corpseState) {
            const int l = j >= 0 && size_t(j) < corpseState->toLegacy.size() ? corpseState->toLegacy[size_t(j)] : -1;
            const Vec3 q = l >= 0 ? at(corpseState->legacyPose.world, l) : Vec3{0, 0, 0};
            other += fmt::format(" {:.4f},{:.4f},{:.4f}", q.x, q.y, q.z);
        }
    }
    const scene::Model& drawn = legacy && assets->model2001 ? *assets->model2001 : model();
    logInfo("corpse {}: drawn with {} ({} triangles) after {:.2f} s; joints{} |{}", def().id,
            legacy ? "its 2001 model" : "its model", triangleCount(drawn), corpseAge, own, other);
}

}  // namespace vexa::gameplay
