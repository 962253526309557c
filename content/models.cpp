// The glTF models: a static prop, a skinned biped with clips and corrective shapes, a .gltf
// with a data-URI buffer and sparse, normalised accessors, and the material techniques.
#include "biped.h"
#include "pack.h"

#include <cmath>

namespace content {

namespace {

using nlohmann::json;

// Passing null leaves "extras" out altogether.
json material(const std::string& name, const json& extras) {
    json m = {{"name", name}};
    if (!extras.is_null()) {
        m["extras"] = extras;
    }
    return m;
}

// Materials, mesh, node and scene are added in turn, each using the index returned for what it
// refers to. The file's bytes are taken last, when everything is in.
void writeCrate(const Pack& pack) {
    GltfWriter w;
    const int wood = w.add("materials", material("crate_wood", {{"renderState", "KOVR_1LT"},
                                                                {"textures", {"big_crate"}},
                                                                {"d3dMaterial", {{"diffuse", {0.8, 0.7, 0.5, 1.0}},
                                                                                 {"specular", {0.1, 0.1, 0.1}},
                                                                                 {"power", 8}}}}));
    const int grille = w.add("materials", material("crate_grille", {{"renderState", "KOVR_1LTAlp2"},
                                                                    {"textures", {"big_crate_grille"}}}));
    MeshData body;
    // Centre and half height are both 0.5, so the crate stands on y = 0 and is 1 high.
    body.addBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    MeshData slats;
    // The plate spans z from 0.51 to 0.53, just clear of the crate's face at 0.5, so the two
    // surfaces don't fight for the same depth. Its half size of 0.45 leaves a border of 0.05 all
    // round.
    slats.addBox({0, 0.5f, 0.52f}, {0.45f, 0.45f, 0.01f});
    const int mesh = w.add("meshes", {{"name", "crate"},
                                      {"primitives", {body.primitive(w, wood), slats.primitive(w, grille)}}});
    w.add("nodes", {{"name", "big_crate"}, {"mesh", mesh}});
    w.add("scenes", {{"nodes", {0}}});
    const auto bytes = w.glb();
    writeBytes(pack.asset("models/props/big_crate.glb"), bytes.data(), bytes.size());
}

// Builds the skinned body and a knee pad with morph targets as two primitives of one mesh, then
// the node tree, the skin and four clips. Node numbers are worked out beforehand, as the children,
// the knee driver, the skin and the clips all need them.
void writeBiped(const Pack& pack) {
    const std::vector<Bone>& kBones = kBipedBones;
    const int kBoneCount = int(kBones.size());
    GltfWriter w;
    const int skinMaterial = w.add("materials", material("biped_skin", {{"textures", {"biped"}},
                                                                         {"d3dMaterial", {{"diffuse", {1, 0.9, 0.8}}}}}));
    const int kneeMaterial = w.add("materials", material("biped_knee", {{"renderState", "KOVR_1L"},
                                                                         {"d3dMaterial", {{"diffuse", {0.2, 0.28, 0.5}}}}}));

    // Node 0 is the scene root, nodes 1.. the bones, then the body and the hold point.
    const int firstBone = 1;
    // These numbers hold only while nodes are added in this order below: root, bones, body, hold
    // point. A node put in between would shift every reference after it.
    const int bodyNode = firstBone + kBoneCount;
    const int holdNode = bodyNode + 1;

    const std::vector<UvRegion> regions = bipedAtlasRegions();
    MeshData body = bipedBody(kBones, 0.3f, &regions);
    // The corrective knee pad: two morph targets that push it forward as the knee bends.
    MeshData knee;
    const auto kneeAt = boneWorld(kBones, 12);
    // The joints given here are bone numbers counted from 0, without firstBone. The pad's top
    // corners follow bones 12 and 11 half each, its bottom corners bone 12 alone.
    knee.addBox({kneeAt[0], kneeAt[1], kneeAt[2] + 0.06f}, {0.05f, 0.05f, 0.02f}, 12, 11, 0.5f);
    // Morph targets hold differences from the base mesh, one per vertex, so all values start at
    // zero and only the changed components are set. The pad's 24 vertices need 72 floats in each
    // array.
    std::vector<float> push(knee.vertexCount() * 3, 0.0f), lift(knee.vertexCount() * 3, 0.0f),
        turn(knee.vertexCount() * 3, 0.0f);
    for (size_t v = 0; v < knee.vertexCount(); ++v) {
        // Component 2 is z and component 1 is y: the first target moves the pad 0.03 forward and
        // tilts its normals that way, the second raises it by 0.01.
        push[v * 3 + 2] = 0.03f;
        lift[v * 3 + 1] = 0.01f;
        turn[v * 3 + 2] = 0.1f;
    }
    json kneePrim = knee.primitive(w, kneeMaterial);
    kneePrim["targets"] = {{{"POSITION", w.floats(push, "VEC3", 3)}, {"NORMAL", w.floats(turn, "VEC3", 3)}},
                           {{"POSITION", w.floats(lift, "VEC3", 3)}}};
    // Unlike the skin data, the driver names nodes, so firstBone is added: joint is node 13 and
    // parent node 12.
    kneePrim["extras"] = {{"rh_corrective",
                           {{"pair", true},
                            {"drivers", {{{"joint", firstBone + 12}, {"parent", firstBone + 11},
                                          {"dir", {0, -1, 0}}, {"out", {0, 0, 1}}, {"deg", {0, 120}}}}}}}};
    // One starting weight for each morph target, both 0, so the pad rests in its base shape.
    const int mesh = w.add("meshes", {{"name", "body"},
                                      {"primitives", {body.primitive(w, skinMaterial), kneePrim}},
                                      {"weights", {0, 0}}});

    w.add("nodes", {{"name", "biped"}, {"children", {firstBone, bodyNode}}});
    for (int b = 0; b < kBoneCount; ++b) {
        json node = {{"name", kBones[b].name}, {"translation", kBones[b].offset}};
        json children = json::array();
        // A bone knows only its parent, while a glTF node lists its children, so the whole table
        // is searched for each bone.
        for (int c = 0; c < kBoneCount; ++c) {
            if (kBones[c].parent == b) {
                children.push_back(firstBone + c);
            }
        }
        // Bone 10 carries the hold point, which therefore moves with it.
        if (b == 10) {
            children.push_back(holdNode);
        }
        // glTF does not allow an empty children list, so a bone at the end of a chain gets none.
        if (!children.empty()) {
            node["children"] = children;
        }
        if (b == 0) {
            node["extras"] = {{"heightFromClip", true}};
        }
        w.add("nodes", node);
    }
    // Skin 0 is the one added below, the only skin in this file.
    w.add("nodes", {{"name", "body"}, {"mesh", mesh}, {"skin", 0}});
    w.add("nodes", {{"name", "hold"},
                    {"translation", {0, -0.08f, 0}},
                    {"extras", {{"holdOffset", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.05, 0.02, 1}}}}});

    w.add("skins", bipedSkin(w, kBones, firstBone));
    // The clips are given node numbers because glTF animation channels target nodes, not skin
    // joints.
    addClip(w, "idle", 2.0f, 0.05f, firstBone, bodyNode);
    addClip(w, "walk", 1.0f, 0.5f, firstBone, bodyNode);
    addClip(w, "punch", 0.5f, 0.2f, firstBone, bodyNode);
    addClip(w, "guard", 1.0f, 0.02f, firstBone, bodyNode);
    w.add("scenes", {{"nodes", {0}}});
    const auto bytes = w.glb();
    writeBytes(pack.asset("models/characters/biped.glb"), bytes.data(), bytes.size());
}

// A .gltf with its buffer in a data URI: sparse positions over a base, normalised colours and
// texture coordinates.
void writeSparseGltf(const Pack& pack) {
    GltfWriter w;
    // Four corners of a unit square: (0,0), (1,0), (0,1) and (1,1), all at z = 0.
    const std::vector<float> base = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const int baseView = w.addView(base.data(), base.size() * sizeof(float));
    const int positions = w.addAccessor(baseView, GltfWriter::kFloat, 4, "VEC3");
    // Vertex 3 is the only one replaced: a reader must turn its (1, 1, 0) into (2, 2, 0) and keep
    // the other three from the base.
    const std::vector<uint8_t> sparseIndex = {3};
    const std::vector<float> sparseValue = {2, 2, 0};
    const int indexView = w.addView(sparseIndex.data(), sparseIndex.size());
    const int valueView = w.addView(sparseValue.data(), sparseValue.size() * sizeof(float));
    w.doc["accessors"][size_t(positions)]["sparse"] = {
        {"count", 1},
        {"indices", {{"bufferView", indexView}, {"componentType", GltfWriter::kUbyte}}},
        {"values", {{"bufferView", valueView}}}};
    w.doc["accessors"][size_t(positions)]["min"] = {0, 0, 0};
    // The bounds describe the positions after the replacement, so the maximum is 2 and not the
    // base's 1.
    w.doc["accessors"][size_t(positions)]["max"] = {2, 2, 0};
    // Normalised bytes are read as value / 255, so 51 means 0.2 and the third colour's alpha of
    // 128 about 0.502.
    const int colors = w.bytes({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 51, 51, 51, 0}, "VEC4", 4, true);
    // Normalised 16-bit values are divided by 65535: the last vertex gets u = 1 and v of about
    // 0.5.
    const std::vector<uint16_t> uv = {0, 0, 65535, 0, 0, 65535, 65535, 32768};
    const int uvView = w.addView(uv.data(), uv.size() * sizeof(uint16_t));
    const int uvs = w.addAccessor(uvView, GltfWriter::kUshort, 4, "VEC2", true);
    const int indices = w.indices({0, 1, 2, 1, 3, 2});
    const int mesh = w.add("meshes", {{"name", "quad"},
                                      {"primitives", {{{"attributes", {{"POSITION", positions}, {"COLOR_0", colors},
                                                                        {"TEXCOORD_0", uvs}}},
                                                       {"indices", indices}}}}});
    w.add("nodes", {{"name", "quad"}, {"mesh", mesh}, {"translation", {0, 0, 5}}});
    writeText(pack.asset("models/tests/sparse_quad.gltf"), w.gltf());
}

// One material per technique name, a mesh using the first.
void writeMaterials(const Pack& pack) {
    GltfWriter w;
    // The last name repeats KOVR_1LAlf in small letters. Its texture needs no picture of its own,
    // as writeModelTextures lower-cases file names and both spellings lead to fx_kovr_1lalf.tga. A
    // new technique here needs adding to the list there too.
    const char* techniques[] = {"KOVR_1LT",     "KOVR_1L",       "KOVR_1LAlf",     "KOVR_1LTSpt",    "KOVR_1LTAld",
                                "KOVR_1LTAtx",  "KOVR_1LTAlp",   "KOVR_1LTAlf",    "KOVR_1LTGen1",   "KOVR_1LTGen1Alf",
                                "KOVR_1LTAtxAlp", "KOVR_LightRay", "KOVR_1LTAlp2", "kovr_1lalf"};
    for (const char* t : techniques) {
        w.add("materials", material(t, {{"renderState", t}, {"textures", {std::string("fx_") + t}}}));
    }
    // The three materials from here on come after the 14 techniques, so they don't disturb the
    // indices before them. No mesh uses them.
    w.add("materials", material("plain", nullptr));
    w.add("materials", material("by_name", {{"transparentByName", true}}));
    w.add("materials", material("factor_hex", {{"textureFactor", "80FF0000"}, {"fog", false}}));
    MeshData tri;
    tri.addBox({0, 0, 0}, {1, 1, 1});
    // Material 0 is the first technique, KOVR_1LT; primitive leaves the material out only below 0.
    const int mesh = w.add("meshes", {{"name", "box"},
                                      {"primitives", {tri.primitive(w, 0)}},
                                      {"extras", {{"legacy", {{"opaque", false}}}}}});
    w.add("nodes", {{"name", "box"}, {"mesh", mesh}});
    const auto bytes = w.glb();
    writeBytes(pack.asset("models/tests/materials.glb"), bytes.data(), bytes.size());
}

}  // namespace

// Each call fills a writer of its own and writes a separate file, so the order does not matter.
void writeModels(const Pack& pack) {
    writeCrate(pack);
    writeBiped(pack);
    writeSparseGltf(pack);
    writeMaterials(pack);
}

}  // namespace content
