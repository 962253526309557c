/*
 * Checks how glTF files become the engine's Model and ModelStaging, from single conversions up to
 * whole models of the test pack. Most small cases build a document in a GltfWriter, write it to a
 * temporary directory as a .glb and run Model::parse on it; the others parse glTF text written in
 * the test or files of the pack. What the model keeps (nodes, meshes, bounds, keys) is then
 * checked beside what the staging holds (vertices, indices, texture names). One rule runs through
 * the expected values: the game's frame is the file's mirrored in z, so z changes sign and
 * triangles change their winding.
 */
#include "models/gltf_convert.h"
#include "models/model_data.h"
#include "models/model_json.h"

#include "gltf_writer.h"
#include "model_shapes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vexa::scene {
namespace {

using content::GltfWriter;
using nlohmann::json;

std::filesystem::path packModel(const std::string& relative) {
    return test::packAssets() / "models" / relative;
}

// Writes a small .glb into dir/group/name.glb and returns its path.
std::filesystem::path writeGlb(const test::TempDir& dir, const std::string& name, const GltfWriter& w,
                               const std::string& group = "things") {
    // The group is more than a place to write to: the parse builds each primitive's key from the
    // parent directory, the file's stem and the mesh name, so group "things" and name "tri" give
    // "things/tri:tri".
    const auto path = dir / group / (name + ".glb");
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = w.glb();
    test::writeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Adds a mesh of one primitive with these attributes on a node skinned to two joints (the first
// a node of its own), writes the file and parses it.
bool parseSkinned(const test::TempDir& dir, const std::string& name, GltfWriter& w, const json& attributes, int indices,
                  Model& model, ModelStaging& staging) {
    // The numbers below are fixed, so the writer must come in with accessors only: the mesh has to
    // be mesh 0, "bone" node 0 and "mesh" node 1. The skin then has just two joints, the second
    // being the mesh's own node, whatever joint numbers the attributes hold.
    w.add("meshes", {{"name", name}, {"primitives", {{{"attributes", attributes}, {"indices", indices}}}}});
    w.add("nodes", {{"name", "bone"}});
    w.add("nodes", {{"name", "mesh"}, {"mesh", 0}, {"skin", 0}});
    w.add("skins", {{"joints", {0, 1}}});
    return model.parse(writeGlb(dir, name, w), staging);
}

// A mesh of one primitive from raw positions and indices, on one node.
GltfWriter triangles(const std::vector<float>& positions, const std::vector<uint32_t>& indices) {
    GltfWriter w;
    // The accessors come first because the mesh names them by the numbers these calls return.
    // Callers rely on the result having exactly one mesh and one node, both at index 0, when they
    // add extras, targets or a translation to the document.
    const int pos = w.floats(positions, "VEC3", 3);
    const int idx = w.indices(indices);
    w.add("meshes", {{"name", "tri"}, {"primitives", {{{"attributes", {{"POSITION", pos}}}, {"indices", idx}}}}});
    w.add("nodes", {{"name", "tri"}, {"mesh", 0}});
    return w;
}

// Mirroring one axis turns a triangle inside out, so the parse swaps the second and third index of
// each triangle to keep its front face: 3, 4, 5 becomes 3, 5, 4. In the second case the fourth
// index belongs to no whole triangle and stays where it is.
TEST(GltfLoadTest, WindingIsReversedAndZMirrored) {
    test::TempDir dir;
    const std::vector<float> six = {1, 2, 3, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1};
    const struct {
        std::vector<uint32_t> in, out;
    } cases[] = {{{0, 1, 2, 3, 4, 5}, {0, 2, 1, 3, 5, 4}}, {{0, 1, 2, 3}, {0, 2, 1, 3}}};
    for (const auto& c : cases) {
        Model model;
        ModelStaging staging;
        ASSERT_TRUE(model.parse(writeGlb(dir, "tri", triangles(six, c.in)), staging));
        ASSERT_EQ(staging.primitives.size(), 1u);
        EXPECT_EQ(staging.primitives[0].indices, c.out);
        const Vertex& v = staging.primitives[0].vertices[0];
        EXPECT_EQ(v.position[0], 1.0f);
        EXPECT_EQ(v.position[1], 2.0f);
        EXPECT_EQ(v.position[2], -3.0f);
        // The file has no COLOR_0 and no skin: the colour falls back to full white, the vertex
        // joint to 0, and the primitive's main joint to -1, which tells "no joint" apart from
        // joint 0.
        EXPECT_EQ(v.color[0], 255);
        EXPECT_EQ(v.joint, 0u);
        EXPECT_EQ(model.meshes[0].primitives[0].indexCount, c.out.size());
        EXPECT_EQ(model.meshes[0].primitives[0].key, "things/tri:tri");
        EXPECT_EQ(model.meshes[0].primitives[0].mainJoint, -1);
    }
}

// A node keeps its extras as compact JSON with sorted keys, whatever the spacing and order in the
// file, nulls and empty arrays included; holdOffset is read from them.
TEST(GltfLoadTest, NodeExtrasAreKeptCompactAndSorted) {
    test::TempDir dir;
    const auto path = dir / "things" / "extras.gltf";
    std::filesystem::create_directories(path.parent_path());
    // The odd spacing, the key order b, a, c and the number 1.50 are deliberate: the kept text
    // must come out sorted, without spaces and with 1.5. The matrix is column-major, so its last
    // four numbers hold the translation (0.5, 2, 3).
    test::writeFile(path, R"({"asset": {"version": "2.0"}, "nodes": [
        {"name": "a", "extras": { "b" : 1.50, "a" : [ 2, [ ] ], "c" : null }},
        {"name": "b", "extras": { "holdOffset" : [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0.5, 2, 3, 1] }},
        {"name": "c", "extras": { }}]})");
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(path, staging));
    ASSERT_EQ(model.nodes.size(), 3u);
    EXPECT_EQ(model.nodes[0].extras, R"({"a":[2,[]],"b":1.5,"c":null})");
    EXPECT_FALSE(model.nodes[0].hasHoldOffset);
    // The kept text is still in the file's frame, with 3 as the z translation; only the matrix
    // read from it is mirrored, which gives -3 in element 14.
    EXPECT_EQ(model.nodes[1].extras, R"({"holdOffset":[1,0,0,0,0,1,0,0,0,0,1,0,0.5,2,3,1]})");
    ASSERT_TRUE(model.nodes[1].hasHoldOffset);
    EXPECT_EQ(model.nodes[1].holdOffset.m[12], 0.5f);
    EXPECT_EQ(model.nodes[1].holdOffset.m[14], -3.0f);  // mirrored in z
    EXPECT_EQ(model.nodes[2].extras, "");               // an empty object keeps no text
}

// One row of the extras test. Only the named element gets the extras; the other two keep none, so
// the summary also shows that nothing leaks from one kind of element to another.
struct ElementExtrasCase {
    const char* element;  // "meshes", "nodes" or "animations": the one given the extras
    const char* extras;
    std::string expected;  // what the parse gives (see extrasSummary), or the error it logs
};

// What the extras of a triangle's mesh, its node and its clip gave.
std::string extrasSummary(const Model& model) {
    // Reads node 0, mesh 0 and clip 0 without checking that they exist, so the model must have one
    // of each. Floats are printed after widening to double, which shows the float actually stored:
    // 29.97 comes out as 29.969999313354492.
    const Node& node = model.nodes[0];
    std::string hold = "none";
    if (node.hasHoldOffset) {
        hold = json(node.holdOffset.m[12]).dump() + "," + json(node.holdOffset.m[14]).dump();
    }
    return "transparent:" + std::to_string(int(model.meshes[0].transparent)) + " hold:" + hold +
           " text:" + node.extras + " kfps:" + json(model.animations[0].keyFramesPerSecond).dump();
}

// The extras read for a mesh, a node and a clip: numbers given as integers or as floats, members
// missing, of the wrong kind, or beside a null (which sends the reading through the text), and
// extras that are not an object.
TEST(GltfLoadTest, ExtrasOfMeshesNodesAndClips) {
    const std::string none = "transparent:0 hold:none text: kfps:0.0";
    // A missing member or extras of the wrong overall kind give the defaults, while a value of the
    // wrong type inside a member that is read fails the load. A holdOffset of 15 numbers is passed
    // over though its text is kept; one of 16 with a string or null among them is an error. With
    // "opaque" false the mesh is already transparent, so a "transparentByName" of the wrong type
    // does no harm.
    const std::vector<ElementExtrasCase> cases = {
        {"meshes", R"({"legacy":{"opaque":false}})", "transparent:1 hold:none text: kfps:0.0"},
        {"meshes", R"({"legacy":{"transparentByName":true}})", "transparent:1 hold:none text: kfps:0.0"},
        {"meshes", R"({"legacy":{"opaque":true,"transparentByName":false}})", none},
        {"meshes", R"({"legacy":{"opaque":false,"transparentByName":"x"}})", "transparent:1 hold:none text: kfps:0.0"},
        {"meshes", R"({"legacy":{"opaque":null,"transparentByName":true}})", "transparent:1 hold:none text: kfps:0.0"},
        {"meshes", R"({"legacy":5})", none},
        {"meshes", R"({"legacy":{"opaque":1}})", "type must be boolean, but is number"},
        {"nodes", R"({"holdOffset":[1,0,0,0,0,1,0,0,0,0,1,0,2,3,4,1]})",
         "transparent:0 hold:2.0,-4.0 text:{\"holdOffset\":[1,0,0,0,0,1,0,0,0,0,1,0,2,3,4,1]} kfps:0.0"},
        {"nodes", R"({"holdOffset":[1.0,0,0,0,0,1,0,0,0,0,1,0,0.5,0.25,-0.125,1],"x":[]})",
         "transparent:0 hold:0.5,0.125 text:{\"holdOffset\":[1.0,0,0,0,0,1,0,0,0,0,1,0,0.5,0.25,-0.125,1],\"x\":[]} "
         "kfps:0.0"},
        {"nodes", R"({"holdOffset":[1,0,0,0,0,1,0,0,0,0,1,0,2,3,4]})",
         "transparent:0 hold:none text:{\"holdOffset\":[1,0,0,0,0,1,0,0,0,0,1,0,2,3,4]} kfps:0.0"},
        {"nodes", R"({"other":true})", "transparent:0 hold:none text:{\"other\":true} kfps:0.0"},
        {"nodes", R"([1,2])", none},
        {"nodes", R"({"holdOffset":[1,0,0,0,0,1,0,0,0,0,1,0,"2",3,4,1]})", "type must be number, but is string"},
        {"nodes", R"({"holdOffset":[1,0,0,0,0,1,0,0,0,0,1,0,null,3,4,1]})", "type must be number, but is null"},
        {"animations", R"({"keyFramesPerSecond":30})", "transparent:0 hold:none text: kfps:30.0"},
        {"animations", R"({"keyFramesPerSecond":29.97})", "transparent:0 hold:none text: kfps:29.969999313354492"},
        {"animations", R"({"keyFramesPerSecond":30,"x":null})", "transparent:0 hold:none text: kfps:30.0"},
        {"animations", R"({"keyFramesPerSecond":4294967296})", "transparent:0 hold:none text: kfps:4294967296.0"},
        {"animations", R"({"other":1})", none},
        {"animations", R"("30")", none},
        {"animations", R"({"keyFramesPerSecond":"30"})", "type must be number, but is string"},
        {"animations", R"({"keyFramesPerSecond":true})", "type must be number, but is boolean"},
    };
    test::TempDir dir;
    for (const ElementExtrasCase& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.extras);
        GltfWriter w = triangles({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        // The clip moves node 0 between two keys, at 0 and 1 second. It is there so that
        // animations[0] exists in every case, including those about meshes and nodes.
        const int times = w.floats({0, 1}, "SCALAR", 1);
        const int moves = w.floats({0, 0, 0, 1, 0, 0}, "VEC3", 3);
        w.add("animations", {{"name", "clip"},
                             {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}}}},
                             {"samplers", {{{"input", times}, {"output", moves}}}}});
        // The extras go into the document before writeGlb turns it into bytes; set any later, they
        // would not reach the file.
        w.doc[c.element][0]["extras"] = json::parse(c.extras);
        // A new capture for each case, so that an error logged by an earlier case cannot satisfy
        // this one.
        test::LogCapture log;
        Model model;
        ModelStaging staging;
        // The same string serves both outcomes, and a wrong outcome still fails. If a case meant
        // to fail loads, its summary does not equal the error text; if one meant to load fails,
        // the log does not contain the summary.
        if (model.parse(writeGlb(dir, "extras", w), staging)) {
            EXPECT_EQ(extrasSummary(model), c.expected);
        } else {
            EXPECT_TRUE(log.contains(c.expected)) << log.text();
        }
    }
}

TEST(GltfLoadTest, Conversions) {
    const Vec3 p = gltfVec3(1, 2, 3);
    EXPECT_EQ(p.z, -3.0f);
    // Mirroring z reverses turns about x and y and leaves turns about z alone, so x and y change
    // sign while z and w stay. The arguments come in the file's order x, y, z, w.
    const Quat q = gltfQuat(0.1f, 0.2f, 0.3f, 0.9f);
    EXPECT_EQ(q.w, 0.9f);
    EXPECT_EQ(q.x, -0.1f);
    EXPECT_EQ(q.y, -0.2f);
    EXPECT_EQ(q.z, 0.3f);
    float m[16];
    for (int i = 0; i < 16; ++i) {
        // The values 1 to 16 are all different and none is zero, so a missed sign or a swapped
        // element shows.
        m[i] = float(i + 1);
    }
    const Mat4 s = gltfMatrix(m);
    for (int i = 0; i < 16; ++i) {
        // Mirroring on both sides negates an element when exactly one of its row and column is z.
        // In column-major order these are 2, 6 and 14 in the z row and 8, 9 and 11 in the z
        // column; element 10 lies in both, is negated twice and stays as it was.
        const bool flipped = i == 2 || i == 6 || i == 8 || i == 9 || i == 11 || i == 14;
        EXPECT_EQ(s.m[i], flipped ? -m[i] : m[i]) << i;
    }
    EXPECT_EQ(jsonVec3Mirrored(json{{"v", {1, 2, 3}}}, "v").z, -3.0f);
    // A list that is too short, a member that is not a number and a value that is not an object
    // each give a zero x instead of an error. With {1, "2", 3} even the good first number is
    // dropped: the vector is taken whole or not at all.
    EXPECT_EQ(jsonVec3Mirrored(json{{"v", {1, 2}}}, "v").x, 0.0f);
    EXPECT_EQ(jsonVec3Mirrored(json{{"v", {1, "2", 3}}}, "v").x, 0.0f);
    EXPECT_EQ(jsonVec3Mirrored(json::array(), "v").x, 0.0f);
}

// One set of four joints and weights, with the packed bytes expected from it. The dominant joint
// has 32 bits because it keeps the file's number even where the joint byte is capped.
struct PackCase {
    std::vector<float> weights;
    std::vector<uint32_t> joints;
    std::vector<int> bytes;
    std::vector<int> jointBytes;
    uint32_t dominant;
};

TEST(GltfLoadTest, PackSkinWeights) {
    const float third = 1.0f / 3.0f;
    // The weight bytes must add up to 255: two halves are 127.5 each and become 128 and 127.
    // Negative and NaN weights count as 0, and the rest is scaled up, so a lone 0.2 becomes 255.
    // With no weight at all everything goes to the first joint. On a tie the earlier joint is
    // dominant, and joint 300 is capped to 255 in its byte but stays 300 as the dominant one.
    const std::vector<PackCase> cases = {
        {{0.5f, 0.5f, 0, 0}, {1, 2, 3, 4}, {128, 127, 0, 0}, {1, 2, 3, 4}, 1},
        {{third, third, third, 0}, {1, 2, 3, 4}, {85, 85, 85, 0}, {1, 2, 3, 4}, 1},
        {{0, 0, 0, 0}, {7, 2, 3, 4}, {255, 0, 0, 0}, {7, 2, 3, 4}, 7},
        {{-1, 0.2f, 0, 0}, {7, 2, 3, 4}, {0, 255, 0, 0}, {7, 2, 3, 4}, 2},
        {{1, 0, 0, 0}, {300, 2, 3, 4}, {255, 0, 0, 0}, {255, 2, 3, 4}, 300},
        {{NAN, 0.5f, 0.5f, 0}, {1, 2, 3, 4}, {0, 128, 127, 0}, {1, 2, 3, 4}, 2},
    };
    for (const PackCase& c : cases) {
        uint8_t joints[4];
        uint8_t bytes[4];
        // No case expects 99, so a call that left the dominant joint unset would be noticed.
        uint32_t dominant = 99;
        packSkinWeights(c.joints.data(), c.weights.data(), joints, bytes, dominant);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bytes[i], c.bytes[size_t(i)]) << c.weights[0] << " " << i;
            EXPECT_EQ(joints[i], c.jointBytes[size_t(i)]);
        }
        EXPECT_EQ(dominant, c.dominant);
    }
}

TEST(GltfLoadTest, ColoursTexcoordsAndSkinsFromAttributes) {
    test::TempDir dir;
    GltfWriter w;
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    // The first colour lies outside the range 0 to 1 on purpose: 1.2 is clamped to 255 and -0.3 to
    // 0, while 0.5 is 127.5 and rounds up to 128.
    const int col = w.floats({1.2f, -0.3f, 0.5f, 0, 0, 0, 1, 1, 1}, "VEC3", 3);
    const int uv = w.floats({0.25f, 0.75f, 0, 0, 1, 1}, "VEC2", 2);
    const std::vector<uint8_t> jointBytes = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const int jv = w.addView(jointBytes.data(), jointBytes.size());
    const int joints = w.addAccessor(jv, GltfWriter::kUbyte, 3, "VEC4");
    const int idx = w.indices({0, 1, 2});
    w.add("meshes", {{"name", "skinned"},
                     {"primitives", {{{"attributes", {{"POSITION", pos}, {"COLOR_0", col}, {"TEXCOORD_0", uv},
                                                       {"JOINTS_0", joints}}},
                                      {"indices", idx}}}}});
    // The root's shift of 5 along z is what the bounds check below depends on. The triangle lies
    // at z = 0, so a bound moved by its parent would come out at -5 in the game's frame instead of
    // 0.
    w.add("nodes", {{"name", "root"}, {"children", {1, 2}}, {"translation", {0, 0, 5}}});
    w.add("nodes", {{"name", "bone"}});
    w.add("nodes", {{"name", "mesh"}, {"mesh", 0}, {"skin", 0}});
    w.add("skins", {{"joints", {1, 2}}});
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(writeGlb(dir, "skinned", w), staging));
    const Vertex& v = staging.primitives[0].vertices[0];
    EXPECT_EQ(v.color[0], 255);
    EXPECT_EQ(v.color[1], 0);
    EXPECT_EQ(v.color[2], 128);
    EXPECT_EQ(v.color[3], 255);  // three components: alpha 1
    EXPECT_EQ(v.uv[0], 0.25f);
    EXPECT_EQ(v.uv[1], 0.75f);
    EXPECT_EQ(v.weights[0], 255);  // no WEIGHTS_0: all on the first joint
    EXPECT_EQ(v.joint, 1u);
    const Primitive& prim = model.meshes[0].primitives[0];
    EXPECT_TRUE(prim.skinned);
    EXPECT_TRUE(prim.hasColors);
    EXPECT_FALSE(prim.hasNormals);
    EXPECT_EQ(prim.mainJoint, 1);
    // A skinned mesh's bounds are taken unmoved by its node's parent.
    EXPECT_EQ(model.boundsMin.z, 0.0f);
    // A box carries two numbers: "joint" is the place in the skin's joint list and "node" the node
    // found there. The skin lists nodes 1 and 2, so the second box has joint 1 and node 2.
    ASSERT_EQ(model.jointBoxes.size(), 2u);
    EXPECT_EQ(model.jointBoxes[0].joint, 0);
    EXPECT_EQ(model.jointBoxes[1].node, 2);
    EXPECT_TRUE(model.skinSample.empty());  // no biped root asks for it
}

TEST(GltfLoadTest, InterleavedAttributesAndSixteenBitIntegers) {
    // Position, normal and texture coordinates of each vertex side by side in one view (stride 32),
    // 16-bit indices and joints: read as the packed forms are.
    test::TempDir dir;
    GltfWriter w;
    const std::vector<float> interleaved = {0, 0, 1, 0, 0, 1, 0.1f, 0.2f,  //
                                            1, 0, 2, 0, 1, 0, 0.3f, 0.4f,  //
                                            0, 1, 3, 1, 0, 0, 0.5f, 0.6f};
    // Each vertex takes eight floats, which makes the stride 32 bytes. The normal starts after
    // three floats, at byte 12, and the texture coordinates after six, at byte 24; a reader that
    // took the attributes as tightly packed would mix them up.
    const int view = w.addView(interleaved.data(), interleaved.size() * sizeof(float), 32);
    const int pos = w.addAccessor(view, GltfWriter::kFloat, 3, "VEC3");
    const int nrm = w.addAccessor(view, GltfWriter::kFloat, 3, "VEC3", false, 12);
    const int uv = w.addAccessor(view, GltfWriter::kFloat, 3, "VEC2", false, 24);
    const std::vector<uint16_t> indexValues = {0, 1, 2};
    const int idx = w.addAccessor(w.addView(indexValues.data(), 6), GltfWriter::kUshort, 3, "SCALAR");
    // Joint 300 does not fit in a byte, so it needs the 16-bit form. It has the smaller weight on
    // its vertex, 0.25 against 0.75, so the dominant joint is still 1.
    const std::vector<uint16_t> jointValues = {300, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int joints = w.addAccessor(w.addView(jointValues.data(), 24), GltfWriter::kUshort, 3, "VEC4");
    const int weights = w.floats({0.25f, 0.75f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(parseSkinned(dir, "strided", w,
                             {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}, {"JOINTS_0", joints},
                              {"WEIGHTS_0", weights}},
                             idx, model, staging));
    const std::vector<Vertex>& v = staging.primitives[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    const float positions[3][3] = {{0, 0, -1}, {1, 0, -2}, {0, 1, -3}};
    const float normals[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    const float uvs[3][2] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(v[size_t(i)].position[k], positions[i][k]) << i << " " << k;
            EXPECT_EQ(v[size_t(i)].normal[k], normals[i][k]) << i << " " << k;
        }
        EXPECT_EQ(v[size_t(i)].uv[0], uvs[i][0]);
        EXPECT_EQ(v[size_t(i)].uv[1], uvs[i][1]);
    }
    EXPECT_EQ(staging.primitives[0].indices, (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(v[0].joints[0], 255);  // joint 300 capped in the byte
    EXPECT_EQ(v[0].joints[1], 1);
    // 0.25 of 255 is 63.75 and rounds to 64, 0.75 is 191.25 and rounds to 191; together they make
    // 255.
    EXPECT_EQ(v[0].weights[0], 64);
    EXPECT_EQ(v[0].weights[1], 191);
    EXPECT_EQ(v[0].joint, 1u);
    EXPECT_EQ(v[1].joint, 1u);
    EXPECT_EQ(model.meshes[0].primitives[0].mainJoint, 1);
}

TEST(GltfLoadTest, EverySkinnedVertexIsPackedAsItsOwnJointsAndWeightsSay) {
    // The parse keeps the packings it has made and reuses one for a set met again: sets come back
    // out of order, there are more of them than the parse keeps at once, and some differ only in
    // bits (-0 and +0, a weight that is not a number). Each vertex must still get the packing of
    // its own set.
    std::vector<std::array<uint32_t, 4>> jointSets;
    std::vector<std::array<float, 4>> weightSets;
    for (uint32_t k = 0; k < 150; ++k) {
        // The first joint takes three values and the third two, which gives the six sets. The
        // first weight below grows with k, so the 150 combinations all differ even where their
        // joints are the same.
        jointSets.push_back({k % 3, 4, k % 2 == 0 ? 300u : 5u, 1});  // six joint sets, many weights each
        weightSets.push_back({0.1f + 0.005f * float(k), 0.3f, k % 3 == 0 ? -0.0f : 0.0f, float(k % 4) * 0.2f});
    }
    weightSets[17][3] = std::nanf("");
    std::vector<float> positions;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    std::vector<uint32_t> indices;
    const size_t vertices = 900;
    for (size_t i = 0; i < vertices; ++i) {
        // 37 shares no factor with 150, so each run of 150 vertices meets every set once, in
        // scattered order, and each set comes up six times in all. The term with 11 shifts the
        // order from run to run: vertex 0 takes set 0, vertex 1 set 37 and vertex 150 set 11.
        const size_t set = (i * 37 + (i / 150) * 11) % 150;
        positions.insert(positions.end(), {float(i % 30), float(i / 30), 0});
        for (int k = 0; k < 4; ++k) {
            // The file stores these joints as bytes, so 300 has to be capped here. The parse never
            // sees 300, and the expected values below are worked out from the capped bytes as
            // well.
            joints.push_back(uint8_t(std::min<uint32_t>(jointSets[set][size_t(k)], 255)));
            weights.push_back(weightSets[set][size_t(k)]);
        }
        indices.push_back(uint32_t(i));
    }
    test::TempDir dir;
    GltfWriter w;
    const int pos = w.floats(positions, "VEC3", 3);
    const int jointAccessor = w.bytes(joints, "VEC4", 4, false);
    const int weightAccessor = w.floats(weights, "VEC4", 4);
    const int idx = w.indices(indices);
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(parseSkinned(dir, "sets", w, {{"POSITION", pos}, {"JOINTS_0", jointAccessor}, {"WEIGHTS_0", weightAccessor}},
                             idx, model, staging));
    const std::vector<Vertex>& v = staging.primitives[0].vertices;
    ASSERT_EQ(v.size(), vertices);
    for (size_t i = 0; i < vertices; ++i) {
        // packSkinWeights takes 32-bit joints, so the file's bytes are widened first.
        uint32_t fileJoints[4];
        for (int k = 0; k < 4; ++k) {
            fileJoints[k] = joints[i * 4 + size_t(k)];
        }
        uint8_t jointBytes[4];
        uint8_t weightBytes[4];
        uint32_t dominant = 0;
        // The expected packing is made afresh for each vertex with the function the
        // PackSkinWeights test checks by numbers. What this test adds is that a packing reused by
        // the parse never ends up on a vertex with another set.
        packSkinWeights(fileJoints, &weights[i * 4], jointBytes, weightBytes, dominant);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(v[i].joints[k], jointBytes[k]) << "vertex " << i;
            ASSERT_EQ(v[i].weights[k], weightBytes[k]) << "vertex " << i;
        }
        ASSERT_EQ(v[i].joint, dominant) << "vertex " << i;
    }
}

TEST(GltfLoadTest, CorrectiveDriversAreReadForUsedTargetsOnly) {
    // A triangle with the corrective extras and a target: when the target's deltas are used, the
    // drivers are read (a broken one fails the load, as any broken member does); when they are
    // not (the deltas do not match the vertices), the drivers are not read at all.
    const struct {
        const char* drivers;
        // Chooses the number of deltas: nine floats cover the triangle's three vertices, six cover
        // only two, and the target is then left unused.
        bool usedTarget;
        bool loads;
        int32_t count;
        // The joint of the first driver, looked at only when there is one. A joint given as 1.75
        // is cut to 1, while "1" as a string is an error if the drivers are read.
        int32_t firstJoint;
    } cases[] = {
        {R"([{"joint":1,"parent":0,"dir":[0,1,0],"deg":[10,50]}])", true, true, 1, 1},
        {R"([{"joint":1.75}])", true, true, 1, 1},
        {R"([{"joint":"1"}])", true, false, 0, 0},
        {R"([{"joint":"1"}])", false, true, 0, 0},
        {R"([{"joint":1},{"joint":2},{"joint":3}])", true, true, 2, 1},  // two at most
        {R"([5,{"joint":2}])", true, true, 0, 0},                         // the list ends at a non-object
        {R"({"joint":1})", true, true, 0, 0},                             // not a list: none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.drivers) + (c.usedTarget ? "" : ", target not used"));
        test::TempDir dir;
        GltfWriter w = triangles({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        const std::vector<float> deltas = c.usedTarget ? std::vector<float>{0, 0.1f, 0, 0, 0, 0, 0, 0, 0}
                                                       : std::vector<float>{0, 0.1f, 0, 0, 0, 0};
        // This reference points into the writer's document. Adding another mesh while it is held
        // could move the array it points into; the call to w.floats below only adds the deltas.
        json& prim = w.doc["meshes"][0]["primitives"][0];
        prim["extras"] = {{"rh_corrective", {{"pair", true}, {"drivers", json::parse(c.drivers)}}}};
        prim["targets"] = json::array({{{"POSITION", w.floats(deltas, "VEC3", 3)}}});
        Model model;
        ModelStaging staging;
        ASSERT_EQ(model.parse(writeGlb(dir, "knee", w), staging), c.loads);
        if (!c.loads) {
            continue;
        }
        const Primitive& p = model.meshes[0].primitives[0];
        // The "pair" flag does not depend on the drivers: it is true even where the deltas go
        // unused or the driver list is not a list.
        EXPECT_TRUE(p.pairedTargets);
        ASSERT_EQ(p.driverCount, c.count);
        if (c.count > 0) {
            EXPECT_EQ(p.drivers[0].joint, c.firstJoint);
        }
    }
    // The first case's driver in full: its vectors mirrored into the game's frame.
    test::TempDir dir;
    GltfWriter w = triangles({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    json& prim = w.doc["meshes"][0]["primitives"][0];
    // No "pair" is given this time, so the flag must come out false. The driver also has no "out"
    // vector, which reads as zero, and its direction lies along y, which mirroring leaves alone.
    prim["extras"] = {{"rh_corrective", {{"drivers", json::parse(cases[0].drivers)}}}};
    prim["targets"] = json::array({{{"POSITION", w.floats({0, 0.1f, 0, 0, 0, 0, 0, 0, 0}, "VEC3", 3)}}});
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(writeGlb(dir, "knee", w), staging));
    const CorrectiveDriver& d = model.meshes[0].primitives[0].drivers[0];
    EXPECT_FALSE(model.meshes[0].primitives[0].pairedTargets);
    EXPECT_EQ(d.parent, 0);
    EXPECT_EQ(d.dir.y, 1.0f);
    EXPECT_EQ(d.out.z, 0.0f);
    EXPECT_EQ(d.degrees[0], 10.0f);
    EXPECT_EQ(d.degrees[1], 50.0f);
}

TEST(GltfLoadTest, StaticBoundsFollowTheNodesAndTheLogLineCounts) {
    test::TempDir dir;
    GltfWriter w = triangles({0, 0, 0, 1, 0, 0, 0, 1, 1}, {0, 1, 2});
    w.doc["nodes"][0]["translation"] = {0, 0, -5};  // (0, 0, 5) in the game's frame
    test::LogCapture log;
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(writeGlb(dir, "moved", w), staging));
    // The triangle's z runs from 0 to 1 in the file and so from -1 to 0 in the game's frame; the
    // node adds 5, which gives 4 to 5. The mesh's own bounds, checked next, leave the node out and
    // start at -1.
    EXPECT_EQ(model.boundsMin.z, 4.0f);
    EXPECT_EQ(model.boundsMax.z, 5.0f);
    EXPECT_EQ(model.meshes[0].boundsMin.z, -1.0f);
    EXPECT_TRUE(log.contains("[info ] model moved: 1 nodes, 1 meshes, 0 skins, 0 animations\n")) << log.text();
}

TEST(GltfLoadTest, APrimitiveWithoutIndicesIsSkippedButCounts) {
    test::TempDir dir;
    GltfWriter w;
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int idx = w.indices({0, 1, 2});
    w.add("meshes", {{"name", "body"},
                     {"primitives", {{{"attributes", {{"POSITION", pos}}}}, {{"attributes", {{"POSITION", pos}}}, {"indices", idx}}}}});
    w.add("nodes", {{"name", "n"}, {"mesh", 0}});
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(writeGlb(dir, "max", w, "chars"), staging));
    // Two numberings meet here. The key keeps the primitive's place in the file, hence "#1", so
    // that skipping one does not rename the others, while the staging entry refers to the model's
    // shortened list and is therefore 0.
    ASSERT_EQ(model.meshes[0].primitives.size(), 1u);
    EXPECT_EQ(model.meshes[0].primitives[0].key, "chars/max:body#1");
    EXPECT_EQ(staging.primitives[0].primitive, 0);
}

TEST(GltfLoadTest, TheCrate) {
    test::LogCapture log;
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(packModel("props/big_crate.glb"), staging));
    EXPECT_EQ(model.name, "big_crate");
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_EQ(model.meshes[0].primitives.size(), 2u);
    // Only primitives after the first carry their number in the key; the first one's key ends with
    // the mesh name.
    EXPECT_EQ(model.meshes[0].primitives[1].key, "props/big_crate:crate#1");
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_EQ(model.materials[1]->blend, 1);  // alpha-tested
    EXPECT_EQ(model.materials[0]->blend, 0);
    EXPECT_EQ(staging.textureNames, (std::vector<std::string>{"big_crate", "big_crate_grille"}));
    EXPECT_EQ(staging.primitives[0].vertices.size(), 24u);
    EXPECT_TRUE(model.meshes[0].primitives[0].hasNormals);
    EXPECT_TRUE(model.meshes[0].primitives[0].hasTexcoords);
    EXPECT_NEAR(model.boundsMax.y, 1.0f, 1e-6f);
    EXPECT_NEAR(model.boundsMin.z, -0.53f, 1e-6f);  // the slats stand out in front (mirrored)
    EXPECT_FALSE(log.contains("skin's sample"));
}

TEST(GltfLoadTest, TheBiped) {
    test::LogCapture log;
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(packModel("characters/biped.glb"), staging));
    EXPECT_EQ(model.skins.size(), 1u);
    EXPECT_LE(model.skins[0].joints.size(), 64u);
    EXPECT_EQ(model.animations.size(), 4u);  // idle, walk, punch, guard
    const int walk = model.findAnimation("WALK");
    // The index is checked before use: a failed search gives a negative number, and the cast to
    // size_t would turn that into an enormous index. The same goes for the root and the "hold"
    // node below.
    ASSERT_GE(walk, 0);
    EXPECT_EQ(model.animations[size_t(walk)].duration, 1.0f);
    EXPECT_EQ(model.animations[size_t(walk)].keyFramesPerSecond, 30.0f);
    EXPECT_EQ(model.animations[size_t(walk)].channels.size(), 4u);  // the weights channel is dropped
    const int root = model.findBipedRoot();
    ASSERT_GE(root, 0);
    EXPECT_EQ(model.nodes[size_t(root)].extras, "{\"heightFromClip\":true}");
    // The model asks for a sample of its skin, which fills the groups. The list of every point
    // stays empty unless VEXA_TRACE_BODYLOW is set, as TraceBodyLowKeepsEveryPoint shows.
    EXPECT_FALSE(model.skinSampleGroups.empty());
    EXPECT_TRUE(model.skinSampleAll.empty());
    EXPECT_TRUE(log.contains("model biped: the skin's sample, "));
    const int hold = model.findNode("hold");
    ASSERT_GE(hold, 0);
    EXPECT_TRUE(model.nodes[size_t(hold)].hasHoldOffset);
    EXPECT_FLOAT_EQ(model.nodes[size_t(hold)].holdOffset.m[14], -0.02f);
    // The corrective knee pad.
    const Primitive& knee = model.meshes[0].primitives[1];
    EXPECT_TRUE(knee.pairedTargets);
    EXPECT_EQ(knee.driverCount, 1);
    // The driver's joint is compared with a node's index, not with a place in the skin's joint
    // list.
    EXPECT_EQ(knee.drivers[0].joint, model.findNode("BIP01 L Calf"));
    EXPECT_EQ(knee.drivers[0].dir.y, -1.0f);
    EXPECT_EQ(knee.drivers[0].out.z, -1.0f);
    EXPECT_EQ(knee.drivers[0].degrees[1], 120.0f);
    const auto& cor = staging.primitives[1].corrective;
    // There is one corrective entry for each vertex, in the same order, so the two arrays can be
    // walked with one index. The z offsets at 2 and 6 are mirrored like positions, and the value
    // at 3 works out as 0.03 / 0.04 = 0.75.
    ASSERT_EQ(cor.size(), staging.primitives[1].vertices.size());
    EXPECT_NEAR(cor[0][2], -0.03f, 1e-6f);
    EXPECT_NEAR(cor[0][1], 0.01f, 1e-6f);
    EXPECT_NEAR(cor[0][3], std::sqrt(0.03f * 0.03f) / (0.03f + 0.01f), 1e-5f);
    EXPECT_NEAR(cor[0][6], -0.1f, 1e-6f);
    for (const auto& prim : staging.primitives) {
        for (const Vertex& v : prim.vertices) {
            // The bytes are fractions of 255, so a vertex whose sum differed would be scaled as
            // well as moved by its joints.
            EXPECT_EQ(v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3], 255);
        }
    }
    EXPECT_GT(model.boundsMax.y, 1.6f);
    EXPECT_LT(model.boundsMin.y, 0.1f);
}

TEST(GltfLoadTest, TraceBodyLowKeepsEveryPoint) {
    // Set before the parse, because the parse is what decides whether every point is kept.
    const test::ScopedEnv switchOn("VEXA_TRACE_BODYLOW", "1");
    Model biped;
    ModelStaging staging;
    ASSERT_TRUE(biped.parse(packModel("characters/biped.glb"), staging));
    EXPECT_FALSE(biped.skinSampleAll.empty());
    Model crate;
    ASSERT_TRUE(crate.parse(packModel("props/big_crate.glb"), staging));
    // The switch alone is not enough: the crate has no skin to sample, so its lists stay empty
    // although the switch is still on.
    EXPECT_TRUE(crate.skinSampleAll.empty());
    EXPECT_TRUE(crate.jointBoxes.empty());
}

TEST(GltfLoadTest, SparseNormalisedDataUriGltf) {
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(packModel("tests/sparse_quad.gltf"), staging));
    const auto& v = staging.primitives[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3].position[0], 2.0f);  // the sparse substitution
    EXPECT_EQ(v[1].position[0], 1.0f);
    // Normalised integers are divided by the largest value of their type. A fifth becomes 51 of
    // 255, and a 16-bit 32768 is divided by 65535, which is slightly more than a half.
    EXPECT_EQ(v[2].color[3], 128);
    EXPECT_EQ(v[3].color[0], 51);
    EXPECT_EQ(v[1].uv[0], 1.0f);
    EXPECT_NEAR(v[3].uv[1], 32768.0f / 65535.0f, 1e-6f);
    EXPECT_EQ(model.boundsMin.z, -5.0f);
}

// A file of the pack, whether it loads, and a piece of text its log must contain. Some damage
// costs only the primitive concerned, or nothing, so a broken file may still load.
struct BrokenCase {
    std::string file;
    bool loads;
    std::string logged;
};

TEST(GltfLoadTest, BrokenFilesOfThePack) {
    const std::vector<BrokenCase> cases = {
        {"truncated.glb", false, "cannot load model "},
        {"chunk_past_end.glb", false, "(a chunk reaches past the end of the file)"},
        {"bad_reference.glb", false, "(a node names a missing mesh)"},
        {"bad_joint_node.glb", false, "(a skin joint names a missing node)"},
        {"bad_accessor.glb", false, "(an accessor reaches past its buffer view)"},
        {"bad_extras.glb", false, "type must be number, but is string"},
        {"bad_texture_factor.glb", false, "(invalid stoul argument)"},
        {"index_past_vertices.glb", true, "[WARN ] model index_past_vertices: primitive 0 of mesh 0 skipped"},
        {"joint_past_skin.glb", true, "model joint_past_skin: 3 nodes"},
        {"missing.glb", false, "cannot load model "},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.file);
        test::LogCapture log;
        Model model;
        // A marker: a failed parse must leave the model as it was and the staging without
        // primitives, so a caller never sees a half-read model.
        model.name = "untouched";
        ModelStaging staging;
        EXPECT_EQ(model.parse(packModel("broken/" + c.file), staging), c.loads);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        if (!c.loads) {
            EXPECT_EQ(model.name, "untouched");
            EXPECT_TRUE(staging.primitives.empty());
            EXPECT_TRUE(log.contains("[ERROR] cannot load model " + packModel("broken/" + c.file).string()));
        }
    }
}

TEST(GltfLoadTest, LoadsAsThePackKeepsThem) {
    Model pair;
    ModelStaging staging;
    ASSERT_TRUE(pair.parse(packModel("broken/index_past_vertices.glb"), staging));
    ASSERT_EQ(pair.meshes[0].primitives.size(), 1u);
    // The first primitive was skipped, and the one that is left still has its number from the file
    // in its key.
    EXPECT_EQ(pair.meshes[0].primitives[0].key, "broken/index_past_vertices:pair#1");

    Model skinned;
    ModelStaging skinStaging;
    ASSERT_TRUE(skinned.parse(packModel("broken/joint_past_skin.glb"), skinStaging));
    // The vertex keeps joint 5 although the skin has only two joints; the parse neither caps it
    // nor refuses the file. No joint boxes are made for such a model.
    EXPECT_EQ(skinStaging.primitives[0].vertices[0].joint, 5u);
    EXPECT_EQ(skinned.meshes[0].primitives[0].mainJoint, 5);
    EXPECT_TRUE(skinned.jointBoxes.empty());
    EXPECT_TRUE(skinned.skinSampleGroups.empty());  // its BIP01 does not ask for a sample
    Pose pose = skinned.restPose();
    skinned.worldMatrices(pose, Mat4());
    // The pose has one skin matrix for each joint of the skin, here 2. The joint number 5 found in
    // the vertices does not make the list longer.
    EXPECT_EQ(pose.skin.size(), 2u);
}

}  // namespace
}  // namespace vexa::scene
