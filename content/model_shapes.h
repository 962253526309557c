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

    // Accessors of the attributes in writer, as a glTF primitive's "attributes" and "indices".
    nlohmann::json primitive(GltfWriter& writer, int material) const;
};

}  // namespace content
