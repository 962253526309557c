// The pack's bipeds: a bone table, the boxes of a skinned body grown from it, and the simple
// swinging clip of the test biped. The characters' models are grown from the same pieces.
#pragma once

#include "gltf_writer.h"
#include "model_shapes.h"

#include <array>
#include <vector>

namespace content {

struct Bone {
    const char* name;
    int parent;                    // index in the table, -1 for the biped root
    std::array<float, 3> offset;   // from the parent, glTF frame
    std::array<float, 3> half;     // half extents of its box; 0: no box
    std::array<float, 3> centre;   // the box's centre from the bone's own point
};

// The test biped: a figure about 1.8 units tall standing on y = 0.
extern const std::vector<Bone> kBipedBones;

// A bone's rest position in the model (the sum of the offsets up to the root).
std::array<float, 3> boneWorld(const std::vector<Bone>& bones, int b);

// A rotation about an axis by angle as glTF's (x, y, z, w).
std::array<float, 4> aboutX(float angle);

// Where a box's texture coordinates fall in the texture: u0, v0, u1, v1.
using UvRegion = std::array<float, 4>;

// The test biped's atlas (the texture "biped"): skin on the left half, cloth at the top right and
// the face at the bottom right; one region per bone of kBipedBones.
std::vector<UvRegion> bipedAtlasRegions();

// One box per bone that has one, skinned to its bone and, at the top, blended toward the parent
// by topBlend; joint indices are the table's. With regions (one per bone) each box's texture
// coordinates are squeezed into its bone's region of the texture.
MeshData bipedBody(const std::vector<Bone>& bones, float topBlend, const std::vector<UvRegion>* regions = nullptr);

// The test biped's clip: keys at five times, the root's translation bobbing, the thighs
// swinging, the spine's scale breathing, and a morph-weights channel that the loader drops.
void addClip(GltfWriter& w, const char* name, float seconds, float swing, int firstBoneNode, int bodyNode);

// The skin of a bone table: joints are the bone nodes from firstBone on, inverse binds the
// rest positions.
nlohmann::json bipedSkin(GltfWriter& w, const std::vector<Bone>& bones, int firstBone);

}  // namespace content
