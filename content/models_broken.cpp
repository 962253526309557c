// Broken model files: each must give its logged line and never a crash.
#include "gltf_writer.h"
#include "model_shapes.h"
#include "pack.h"

#include <cstring>

namespace content {

namespace {

using nlohmann::json;

// A one-box model to break in different ways.
GltfWriter box(bool skinned) {
    GltfWriter w;
    MeshData data;
    data.addBox({0, 0, 0}, {1, 1, 1}, skinned ? 0 : -1);
    const int mesh = w.add("meshes", {{"name", "box"}, {"primitives", {data.primitive(w, -1)}}});
    w.add("nodes", {{"name", "box"}, {"mesh", mesh}});
    return w;
}

void write(const Pack& pack, const char* name, const std::vector<uint8_t>& bytes) {
    writeBytes(pack.asset(std::string("models/broken/") + name), bytes.data(), bytes.size());
}

void setU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

uint32_t getU32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

}  // namespace

void writeBrokenModels(const Pack& pack) {
    const std::vector<uint8_t> good = box(false).glb();

    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    write(pack, "truncated.glb", truncated);

    // The binary chunk claims a few bytes more than the file holds.
    std::vector<uint8_t> past = good;
    const size_t binHeader = 12 + 8 + getU32(past, 12);
    setU32(past, binHeader, getU32(past, binHeader) + 8);
    write(pack, "chunk_past_end.glb", past);

    // First primitive: an index past its vertex count; the second is whole.
    {
        GltfWriter w;
        MeshData bad;
        bad.addBox({0, 0, 0}, {1, 1, 1});
        bad.indices[4] = 99;
        MeshData fine;
        fine.addBox({3, 0, 0}, {1, 1, 1});
        const int mesh = w.add("meshes", {{"name", "pair"}, {"primitives", {bad.primitive(w, -1), fine.primitive(w, -1)}}});
        w.add("nodes", {{"name", "pair"}, {"mesh", mesh}});
        write(pack, "index_past_vertices.glb", w.glb());
    }

    // Vertex joints past the skin's two joints.
    {
        GltfWriter w;
        MeshData data;
        data.addBox({0, 0, 0}, {1, 1, 1}, 5);
        const int mesh = w.add("meshes", {{"name", "skinned"}, {"primitives", {data.primitive(w, -1)}}});
        w.add("nodes", {{"name", "root"}, {"children", {1, 2}}});
        w.add("nodes", {{"name", "BIP01"}});
        w.add("nodes", {{"name", "skinned"}, {"mesh", mesh}, {"skin", 0}});
        w.add("skins", {{"joints", {0, 1}}});
        write(pack, "joint_past_skin.glb", w.glb());
    }

    // A skin joint naming a node that does not exist.
    {
        GltfWriter w = box(true);
        w.doc["nodes"][0]["skin"] = 0;
        w.add("skins", {{"joints", {0, 12}}});
        write(pack, "bad_joint_node.glb", w.glb());
    }

    // A node naming a mesh that does not exist.
    {
        GltfWriter w = box(false);
        w.add("nodes", {{"name", "ghost"}, {"mesh", 7}});
        write(pack, "bad_reference.glb", w.glb());
    }

    // An accessor that claims more elements than its view holds.
    {
        GltfWriter w = box(false);
        w.doc["accessors"][0]["count"] = 5000;
        write(pack, "bad_accessor.glb", w.glb());
    }

    // Extras of the wrong type: a hold offset with a text in it, a texture factor without digits.
    {
        GltfWriter w = box(false);
        json hold = json::array();
        for (int i = 0; i < 16; ++i) {
            hold.push_back(i == 5 ? json("one") : json(i % 5 == 0 ? 1 : 0));
        }
        w.doc["nodes"][0]["extras"] = {{"holdOffset", hold}};
        write(pack, "bad_extras.glb", w.glb());
    }
    {
        GltfWriter w = box(false);
        w.add("materials", {{"name", "bad"}, {"extras", {{"textureFactor", "zz"}}}});
        write(pack, "bad_texture_factor.glb", w.glb());
    }
}

}  // namespace content
