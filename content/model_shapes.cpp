#include "model_shapes.h"

#include <algorithm>

namespace content {

void MeshData::addBox(std::array<float, 3> c, std::array<float, 3> h, int jointA, int jointB, float topBlend) {
    // Each face: its normal axis and sign, then the two axes that span it.
    static const int faces[6][3] = {{0, 1, 2}, {0, -1, 2}, {1, 1, 0}, {1, -1, 0}, {2, 1, 0}, {2, -1, 0}};
    for (const auto& f : faces) {
        const int axis = f[0];
        const float sign = float(f[1]);
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const uint32_t base = uint32_t(vertexCount());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            float p[3];
            p[axis] = c[axis] + sign * h[axis];
            p[u] = c[u] + k[0] * h[u];
            p[v] = c[v] + k[1] * h[v];
            positions.insert(positions.end(), {p[0], p[1], p[2]});
            float n[3] = {0, 0, 0};
            n[axis] = sign;
            normals.insert(normals.end(), {n[0], n[1], n[2]});
            uvs.insert(uvs.end(), {(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f});
            if (jointA >= 0) {
                const bool top = p[1] > c[1];
                const float wb = (jointB >= 0 && top) ? topBlend : 0.0f;
                joints.insert(joints.end(), {uint8_t(jointA), uint8_t(jointB >= 0 ? jointB : 0), 0, 0});
                weights.insert(weights.end(), {1.0f - wb, wb, 0.0f, 0.0f});
            }
        }
        // Counter-clockwise seen from outside, whichever way the face points.
        if (sign > 0) {
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        } else {
            indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
}

nlohmann::json MeshData::primitive(GltfWriter& writer, int material) const {
    nlohmann::json attributes = {{"POSITION", writer.floats(positions, "VEC3", 3)},
                                 {"NORMAL", writer.floats(normals, "VEC3", 3)},
                                 {"TEXCOORD_0", writer.floats(uvs, "VEC2", 2)}};
    if (!joints.empty()) {
        const int view = writer.addView(joints.data(), joints.size());
        attributes["JOINTS_0"] = writer.addAccessor(view, GltfWriter::kUbyte, joints.size() / 4, "VEC4");
        attributes["WEIGHTS_0"] = writer.floats(weights, "VEC4", 4);
    }
    // POSITION bounds are required by glTF for positions.
    std::array<float, 3> lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < positions.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], positions[i]);
        hi[i % 3] = std::max(hi[i % 3], positions[i]);
    }
    const int pos = attributes["POSITION"].get<int>();
    writer.doc["accessors"][size_t(pos)]["min"] = lo;
    writer.doc["accessors"][size_t(pos)]["max"] = hi;
    nlohmann::json p = {{"attributes", attributes}, {"indices", writer.indices(indices)}};
    if (material >= 0) {
        p["material"] = material;
    }
    return p;
}

}  // namespace content
