// Shapes for the generated models: boxes with normals, texture coordinates and skin data, in
// glTF's own right-handed frame.
#pragma once

#include "gltf_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace content {

struct MeshData {
    std::vector<float> positions;  // 3 per vertex
    std::vector<float> normals;    // 3 per vertex
    std::vector<float> uvs;        // 2 per vertex
    std::vector<uint8_t> joints;   // 4 per vertex when skinned
    std::vector<float> weights;    // 4 per vertex when skinned
    std::vector<uint32_t> indices;

    size_t vertexCount() const { return positions.size() / 3; }

    // An axis-aligned box; skinned boxes follow joint a, blending toward joint b by its top's
    // blend weight (0: all a).
    void addBox(std::array<float, 3> center, std::array<float, 3> half, int jointA = -1, int jointB = -1,
                float topBlend = 0.0f);

    // A tube from a to b whose cross-sections are ellipses (radii along the two axes square to
    // it: the first the world x or, for a tube along x, the world z), tapering from ra to rb,
    // closed at both ends; sides around, rigid on joint, texture coordinates in region.
    void addTube(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 2> ra, std::array<float, 2> rb,
                 int joint, const std::array<float, 4>& region, int sides = 8);
    // An ellipsoid of the three radii about c, rigid on joint: slices around y, stacks from top
    // to bottom.
    void addBall(std::array<float, 3> c, std::array<float, 3> r, int joint, const std::array<float, 4>& region,
                 int slices = 8, int stacks = 4);

    // One vertex rigid on joint (none when below 0), its texture coordinates u, v squeezed into
    // region.
    void addVertex(std::array<float, 3> p, std::array<float, 3> n, float u, float v, const std::array<float, 4>& region,
                   int joint);

    // Accessors of the attributes in writer, as a glTF primitive's "attributes" and "indices".
    nlohmann::json primitive(GltfWriter& writer, int material) const;
};

}  // namespace content
