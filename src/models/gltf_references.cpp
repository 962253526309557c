/*
 * Checks indices by which the accessors, meshes, nodes, skins and animations of a parsed model
 * name its other parts, so that later code can look them up. checkGltfReferences runs one Checker
 * pass after another, and the first failure ends the run with its reason in error. Byte ranges are
 * not judged here; the accessor readers check those when they read.
 */
#include "models/gltf_references.h"

#include "models/gltf_library.h"

#include <vector>

namespace vexa::scene {

namespace {

// For references that must be present: -1, the mark of an absent one, fails here and passes only
// through optionalIndex.
bool inRange(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

// Holds references to the caller's model and string, so it must not outlive them.
struct Checker {
    const tinygltf::Model& gm;
    std::string& error;

    // Returns false so that a check can set the reason and leave in one statement.
    bool fail(const std::string& what) {
        error = what;
        return false;
    }

    // The message is put together only for a bad index, as || stops at a good one.
    bool accessor(int index, const char* what) {
        return inRange(index, gm.accessors.size()) || fail(std::string(what) + " names a missing accessor");
    }

    bool accessors() {
        for (const tinygltf::Accessor& a : gm.accessors) {
            // An accessor may lack a view, in which case it reads as zeros, but a sparse one needs
            // both the index view and the value view.
            if (!optionalIndex(a.bufferView, gm.bufferViews.size())) {
                return fail("an accessor names a missing buffer view");
            }
            if (a.sparse.isSparse && (!inRange(a.sparse.indices.bufferView, gm.bufferViews.size()) ||
                                      !inRange(a.sparse.values.bufferView, gm.bufferViews.size()))) {
                return fail("a sparse accessor names a missing buffer view");
            }
        }
        for (const tinygltf::BufferView& v : gm.bufferViews) {
            if (!inRange(v.buffer, gm.buffers.size())) {
                return fail("a buffer view names a missing buffer");
            }
        }
        return true;
    }

    bool meshes() {
        for (const tinygltf::Mesh& mesh : gm.meshes) {
            for (const tinygltf::Primitive& p : mesh.primitives) {
                for (const auto& [name, index] : p.attributes) {
                    if (!accessor(index, "a primitive attribute")) {
                        return false;
                    }
                }
                // Indices and material may be absent, while an attribute or morph target that is
                // listed must name an accessor.
                if (!optionalIndex(p.indices, gm.accessors.size())) {
                    return fail("a primitive names missing indices");
                }
                if (!optionalIndex(p.material, gm.materials.size())) {
                    return fail("a primitive names a missing material");
                }
                for (const auto& target : p.targets) {
                    for (const auto& [name, index] : target) {
                        if (!accessor(index, "a morph target")) {
                            return false;
                        }
                    }
                }
            }
        }
        return true;
    }

    bool nodes() {
        // The parent found so far for each node, -1 while there is none.
        std::vector<int> parents(gm.nodes.size(), -1);
        for (size_t i = 0; i < gm.nodes.size(); ++i) {
            const tinygltf::Node& n = gm.nodes[i];
            if (!optionalIndex(n.mesh, gm.meshes.size())) {
                return fail("a node names a missing mesh");
            }
            if (!optionalIndex(n.skin, gm.skins.size())) {
                return fail("a node names a missing skin");
            }
            for (int child : n.children) {
                if (!inRange(child, gm.nodes.size())) {
                    return fail("a node names a missing child");
                }
                // Refuses a child that is already claimed, even twice by the same parent, and a
                // node that lists itself. If nodes 0 and 1 both list node 2, the first sets
                // parents[2] to 0 and the second finds it taken.
                if (parents[size_t(child)] != -1 || child == static_cast<int>(i)) {
                    return fail("a node is the child of more than one parent");
                }
                parents[size_t(child)] = static_cast<int>(i);
            }
        }
        for (const tinygltf::Scene& scene : gm.scenes) {
            for (int node : scene.nodes) {
                if (!inRange(node, gm.nodes.size())) {
                    return fail("a scene names a missing node");
                }
            }
        }
        return true;
    }

    bool skins() {
        for (const tinygltf::Skin& skin : gm.skins) {
            for (int joint : skin.joints) {
                if (!inRange(joint, gm.nodes.size())) {
                    return fail("a skin joint names a missing node");
                }
            }
            // The matrices and the skeleton node are optional; each joint must exist.
            if (!optionalIndex(skin.inverseBindMatrices, gm.accessors.size())) {
                return fail("a skin names missing inverse bind matrices");
            }
            if (!optionalIndex(skin.skeleton, gm.nodes.size())) {
                return fail("a skin names a missing skeleton");
            }
        }
        return true;
    }

    bool animations() {
        for (const tinygltf::Animation& a : gm.animations) {
            for (const tinygltf::AnimationSampler& s : a.samplers) {
                if (!accessor(s.input, "an animation sampler") || !accessor(s.output, "an animation sampler")) {
                    return false;
                }
            }
            for (const tinygltf::AnimationChannel& c : a.channels) {
                // Counted within this animation's own samplers, not across the model: with two
                // samplers only 0 and 1 pass.
                if (!inRange(c.sampler, a.samplers.size())) {
                    return fail("an animation channel names a missing sampler");
                }
                // A channel may have no target node, so code that uses it must expect -1.
                if (!optionalIndex(c.target_node, gm.nodes.size())) {
                    return fail("an animation channel names a missing node");
                }
            }
        }
        return true;
    }
};

}  // namespace

bool checkGltfReferences(const tinygltf::Model& gm, std::string& error) {
    Checker check{gm, error};
    // The && chain stops at the first failing pass, so error keeps that reason; when all pass,
    // error is left as it was.
    return check.accessors() && check.meshes() && check.nodes() && check.skins() && check.animations();
}

// Only -1 counts as absent; any other negative index fails.
bool optionalIndex(int index, size_t size) {
    return index == -1 || inRange(index, size);
}

}  // namespace vexa::scene
