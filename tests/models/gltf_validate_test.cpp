// A model file with a dangling index or a byte range past its end is refused with the reason,
// whether the loader would use the broken part or not.
#include "models/model_data.h"

#include "gltf_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vexa::scene {
namespace {

using content::GltfWriter;
using nlohmann::json;

// One triangle on one node, in one scene: a file every check passes.
GltfWriter triangle() {
    // The order here matters: the positions become accessor 0 over view 0 (3 × 12 = 36 bytes) and
    // the indices accessor 1 over view 1 (3 × 4 = 12 bytes). The spoilers below reach into the
    // document by these numbers, so adding data before either would make them break something
    // else.
    GltfWriter w;
    const int pos = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int idx = w.indices({0, 1, 2});
    w.add("meshes", {{"name", "tri"}, {"primitives", {{{"attributes", {{"POSITION", pos}}}, {"indices", idx}}}}});
    w.add("nodes", {{"name", "tri"}, {"mesh", 0}});
    w.add("scenes", {{"nodes", {0}}});
    w.doc["scene"] = 0;
    return w;
}

// Writes the file (".glb" or ".gltf") and parses it; the log's text afterwards.
std::string parseLog(const test::TempDir& dir, const std::string& file, const std::string& bytes, bool& loaded) {
    const auto path = dir / file;
    test::writeFile(path, bytes);
    // The capture has to exist before the parse, or the refusal would be logged without being seen
    // here. The model and its staging end with this call, so a caller gets only the text and the
    // flag.
    test::LogCapture log;
    Model model;
    ModelStaging staging;
    loaded = model.parse(path, staging);
    return log.text();
}

// Built from the iterator pair, so the zero bytes of the binary container are kept; a string made
// from a plain char pointer would stop at the first one.
std::string glbText(const GltfWriter& w) {
    const std::vector<uint8_t> bytes = w.glb();
    return std::string(bytes.begin(), bytes.end());
}

// One defect: spoil edits a fresh triangle in place, and reason is the exact text expected between
// the brackets of the log line. The name serves as both the trace label and the file name.
struct Broken {
    const char* name;
    std::function<void(GltfWriter&)> spoil;
    const char* reason;
};

TEST(GltfValidate, EveryIndexAndByteRangeIsChecked) {
    const std::vector<Broken> cases = {
        {"material_texture",
         [](GltfWriter& w) { w.add("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 3}}}}}}); },
         "a material names a missing texture"},
        {"normal_texture", [](GltfWriter& w) { w.add("materials", {{"normalTexture", {{"index", 0}}}}); },
         "a material names a missing texture"},
        {"texture_sampler",
         [](GltfWriter& w) {
             // The image is there so that source 0 resolves and sampler 2 is the only dangling
             // index.
             w.add("images", {{"uri", "skin.png"}});
             w.add("textures", {{"sampler", 2}, {"source", 0}});
         },
         "a texture names a missing sampler"},
        {"texture_source", [](GltfWriter& w) { w.add("textures", {{"source", 5}}); }, "a texture names a missing image"},
        {"camera", [](GltfWriter& w) { w.doc["nodes"][0]["camera"] = 1; }, "a node names a missing camera"},
        {"default_scene", [](GltfWriter& w) { w.doc["scene"] = 2; }, "the default scene is missing"},
        {"accessor_offset", [](GltfWriter& w) { w.doc["accessors"][0]["byteOffset"] = 4; },
         "an accessor reaches past its buffer view"},
        {"unused_accessor",
         [](GltfWriter& w) { w.addAccessor(0, GltfWriter::kFloat, 4, "VEC3"); },  // 48 bytes of a 36-byte view
         "an accessor reaches past its buffer view"},
        {"view_past_buffer", [](GltfWriter& w) { w.doc["bufferViews"][1]["byteLength"] = 4000; },
         "a buffer view reaches past its buffer"},
        {"view_offset_past_buffer", [](GltfWriter& w) { w.doc["bufferViews"][1]["byteOffset"] = 40000; },
         "a buffer view reaches past its buffer"},
        {"sparse_count",
         [](GltfWriter& w) {
             // Four values for three positions. They would also overrun both views (16 bytes of 12
             // and 48 of 36), so the expected reason holds only if the count is checked before the
             // byte ranges.
             w.doc["accessors"][0]["sparse"] = {{"count", 4},
                                                {"indices", {{"bufferView", 1}, {"componentType", GltfWriter::kUint}}},
                                                {"values", {{"bufferView", 0}}}};
         },
         "a sparse accessor has more values than its accessor"},
        {"sparse_values",
         [](GltfWriter& w) {
             // The count of 2 fits the three positions and the indices take 8 of 12 bytes, which
             // leaves the values as the only part out of range.
             w.doc["accessors"][0]["sparse"] = {{"count", 2},
                                                {"indices", {{"bufferView", 1}, {"componentType", GltfWriter::kUint}}},
                                                {"values", {{"bufferView", 1}}}};  // 24 bytes of a 12-byte view
         },
         "a sparse accessor's values reach past their buffer view"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        GltfWriter w = triangle();
        c.spoil(w);
        // Starts as the opposite of the expected result, so the check below cannot pass on the
        // initial value.
        bool loaded = true;
        const std::string file = std::string(c.name) + ".glb";
        const std::string log = parseLog(dir, file, glbText(w), loaded);
        EXPECT_FALSE(loaded);
        // The closing bracket and newline are part of the match, so a reason with more text after
        // it fails too.
        EXPECT_NE(log.find("[ERROR] cannot load model " + (dir / file).string() + " (" + c.reason + ")\n"),
                  std::string::npos)
            << log;
    }
}

// The control for the table above: since the plain triangle loads, each refusal there comes from
// its spoiler.
TEST(GltfValidate, TheUnspoiledFileLoads) {
    test::TempDir dir;
    bool loaded = false;
    const std::string log = parseLog(dir, "tri.glb", glbText(triangle()), loaded);
    EXPECT_TRUE(loaded) << log;
}

// An accessor without a buffer view is zeros, then its sparse values: valid, and it loads.
TEST(GltfValidate, AnAccessorWithoutAViewIsZerosAndItsSparseValues) {
    GltfWriter w = triangle();
    const std::vector<uint32_t> targets = {1, 2};
    // One VEC3 for each target: vertex 1 becomes (5, 0, 0) and vertex 2 becomes (0, 6, 0).
    const std::vector<float> values = {5, 0, 0, 0, 6, 0};
    const int targetView = w.addView(targets.data(), targets.size() * 4);
    const int valueView = w.addView(values.data(), values.size() * 4);
    // A view of -1 stands for no buffer view, so the three elements have no bytes of their own.
    const int viewless = w.addAccessor(-1, GltfWriter::kFloat, 3, "VEC3");
    w.doc["accessors"][viewless]["sparse"] = {
        {"count", 2},
        {"indices", {{"bufferView", targetView}, {"componentType", GltfWriter::kUint}}},
        {"values", {{"bufferView", valueView}}}};
    // Without this the primitive would still read the triangle's ordinary positions, and the
    // sparse path would go untested.
    w.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = viewless;
    w.addAccessor(-1, GltfWriter::kFloat, 7, "SCALAR");  // unused, without data: fine too
    test::TempDir dir;
    const auto path = dir / "viewless.glb";
    test::writeFile(path, glbText(w));
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(path, staging));
    const auto& v = staging.primitives[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    // No sparse target names vertex 0, so it keeps the zero it started with.
    EXPECT_EQ(v[0].position[0], 0.0f);
    EXPECT_EQ(v[1].position[0], 5.0f);
    EXPECT_EQ(v[2].position[1], 6.0f);
}

// The container's chunks are 4-byte aligned: a JSON chunk one byte short is refused.
TEST(GltfValidate, AChunkLengthNotAMultipleOfFourIsRefused) {
    std::string bytes = glbText(triangle());
    // A GLB file has a 12-byte header, so the first chunk's length starts at byte 12. A multiple
    // of 4 has a low byte that is one too, and one less never is, even when 0 wraps to 255.
    bytes[12] = char(uint8_t(bytes[12]) - 1);  // the JSON chunk's length, little-endian
    test::TempDir dir;
    bool loaded = true;
    const std::string log = parseLog(dir, "odd.glb", bytes, loaded);
    EXPECT_FALSE(loaded);
    EXPECT_NE(log.find("(a chunk's length is not a multiple of 4)\n"), std::string::npos) << log;
}

// The parser's own refusals carry its message in brackets too.
TEST(GltfValidate, TheParsersMessageIsInBrackets) {
    test::TempDir dir;
    // The first text is not JSON at all; the second is well-formed JSON whose accessor lacks the
    // component type and type that glTF requires.
    for (const std::string text : {"{not json", R"({"asset": {"version": "2.0"}, "accessors": [{"count": 1}]})"}) {
        bool loaded = true;
        const std::string log = parseLog(dir, "bad.gltf", text, loaded);
        EXPECT_FALSE(loaded);
        const std::string start = "[ERROR] cannot load model " + (dir / "bad.gltf").string() + " (";
        const size_t at = log.find(start);
        ASSERT_NE(at, std::string::npos) << log;
        const size_t end = log.find('\n', at);
        // An empty message would put the bracket at at + start.size() and the newline one further,
        // so a greater end means at least one character between the brackets.
        EXPECT_GT(end, at + start.size() + 1) << log;
        EXPECT_EQ(log[end - 1], ')') << log;
    }
}

}  // namespace
}  // namespace vexa::scene
