// The effect models of the model slots: the explosion's ring (poligonalgfx2) and a hero's shock
// ring (poligonalgfx1). Each is written twice: the overlay's, with two mesh nodes, and the asset
// folder's older one that lacks the second node, which the classic pipeline draws in its place.
// The slots grow them by about 150 times over their 0.6 s, so they start a few centimetres wide.
#include "gltf_writer.h"
#include "model_shapes.h"
#include "pack.h"

#include <cmath>
#include <string>
#include <vector>

namespace content {

namespace {

using nlohmann::json;

struct RingNode {
    const char* name;
    float radius;   // of the ring of shards about the node's origin; 0: one shard at the centre
    float height;   // of the node above the model's origin
    int shards;
    float half;     // a shard's half size
};

MeshData ring(const RingNode& n) {
    MeshData shape;
    if (n.radius <= 0.0f) {
        shape.addBox({0, 0, 0}, {n.half, n.half * 0.5f, n.half});
        return shape;
    }
    for (int i = 0; i < n.shards; ++i) {
        const float a = 6.2831853f * float(i) / float(n.shards);
        shape.addBox({n.radius * std::cos(a), 0, n.radius * std::sin(a)}, {n.half, n.half * 0.4f, n.half});
    }
    return shape;
}

std::vector<uint8_t> ringModel(const std::vector<RingNode>& nodes) {
    GltfWriter w;
    const int material = w.add("materials", json{{"name", "particle_face"},
                                                 {"extras", {{"renderState", "KOVR_1LT"}, {"textures", {"particle"}}}}});
    json roots = json::array();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int mesh = w.add("meshes", {{"name", nodes[i].name}, {"primitives", {ring(nodes[i]).primitive(w, material)}}});
        w.add("nodes", {{"name", nodes[i].name}, {"mesh", mesh}, {"translation", {0.0f, nodes[i].height, 0.0f}}});
        roots.push_back(int(i));
    }
    w.add("scenes", {{"nodes", roots}});
    return w.glb();
}

void writePair(const Pack& pack, const std::string& file, const std::vector<RingNode>& nodes) {
    const std::filesystem::path overlay = pack.data / "TheVexa" / "overlay" / "models" / "x" / file;
    const auto newer = ringModel(nodes);
    writeBytes(overlay, newer.data(), newer.size());
    const auto older = ringModel({nodes.front()});
    writeBytes(pack.asset("models/x/" + file), older.data(), older.size());
}

}  // namespace

void writeEffectModels(const Pack& pack) {
    // The explosion: a flat ring of shards and a hot core just above it.
    writePair(pack, "poligonalgfx2.glb", {{"ring", 0.03f, 0.002f, 12, 0.004f}, {"core", 0.0f, 0.006f, 1, 0.006f}});
    // A hero's shock ring about the waist, and a thinner one above it.
    writePair(pack, "poligonalgfx1.glb", {{"mesh0", 0.02f, 0.006f, 10, 0.003f}, {"mesh1", 0.014f, 0.01f, 8, 0.002f}});
}

}  // namespace content
