// SceneWriter: a stage scene model of named pieces (boxes with one textured material each) and
// the channels of its motion animation, written from places given in the game's frame.
#pragma once

#include "model_shapes.h"
#include "pack.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace content {

struct Piece {
    const char* name;
    std::array<float, 3> at;   // the node's place
    std::vector<std::array<float, 6>> boxes;  // centre and half size, in the node's frame
    const char* texture;       // "" for a node without mesh
    const char* technique;
};

struct Quat {
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Quat axisTurn(float x, float y, float z, float radians) {
    const float s = std::sin(radians * 0.5f);
    return {std::cos(radians * 0.5f), x * s, y * s, z * s};
}

// One model of pieces; each textured piece gets its own material.
class SceneWriter {
public:
    using json = nlohmann::json;

    // Places and shapes are given in the game's frame; glTF's is mirrored in z.
    int piece(const Piece& p, bool uvs = true) {
        json node = {{"name", p.name}, {"translation", {p.at[0], p.at[1], -p.at[2]}}};
        if (!p.boxes.empty()) {
            const int material = w.add("materials", json{{"name", std::string(p.name) + "_face"},
                                                         {"extras", {{"renderState", p.technique},
                                                                     {"textures", {p.texture}}}}});
            MeshData shape;
            for (const auto& b : p.boxes) {
                shape.addBox({b[0], b[1], -b[2]}, {b[3], b[4], b[5]});
            }
            json prim = shape.primitive(w, material);
            if (!uvs) {
                prim["attributes"].erase("TEXCOORD_0");
            }
            node["mesh"] = w.add("meshes", {{"name", p.name}, {"primitives", {prim}}});
        }
        const int index = w.add("nodes", node);
        roots.push_back(index);
        return index;
    }
    // A channel of the motion animation: path "translation", "rotation" or "scale".
    void channel(int node, const char* path, const std::vector<float>& times, std::vector<float> values) {
        const int input = w.floats(times, "SCALAR", 1);
        w.doc["accessors"][size_t(input)]["min"] = {times.front()};
        w.doc["accessors"][size_t(input)]["max"] = {times.back()};
        const bool rotation = std::string(path) == "rotation";
        if (std::string(path) == "translation") {
            for (size_t i = 2; i < values.size(); i += 3) {
                values[i] = -values[i];
            }
        }
        const int output = w.floats(values, rotation ? "VEC4" : "VEC3", rotation ? 4 : 3);
        const int sampler = int(samplers.size());
        samplers.push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
        channels.push_back({{"sampler", sampler}, {"target", {{"node", node}, {"path", path}}}});
    }
    void rotations(int node, const std::vector<float>& times, const std::vector<Quat>& keys) {
        std::vector<float> values;
        for (const Quat& q : keys) {
            values.insert(values.end(), {-q.x, -q.y, q.z, q.w});  // mirrored, w last
        }
        channel(node, "rotation", times, values);
    }
    void save(const std::filesystem::path& path) {
        if (!channels.empty()) {
            w.add("animations", {{"name", "motions"}, {"samplers", samplers}, {"channels", channels}});
        }
        w.add("scenes", {{"nodes", roots}});
        const auto bytes = w.glb();
        writeBytes(path, bytes.data(), bytes.size());
    }

    GltfWriter w;

private:
    json roots = json::array();
    json samplers = json::array();
    json channels = json::array();
};

}  // namespace content
