/*
 * Checks how a glTF material's extras become a Material and a texture name. Hand-built extras go
 * through readModelMaterial, and one model from the pack goes through Model::parse. The last tests
 * compare two routes to the same extras, the library's parsed value and the raw text, which must
 * agree down to number kinds and error messages. A wrong type is not treated alike everywhere:
 * some keys fall back to a default, others throw json::type_error.
 */
#include "models/model_material.h"
#include "models/model_data.h"
#include "models/model_json.h"

#include "models/gltf_library.h"
#include "support/test_support.h"

#include "loaded_material.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vexa::scene {
namespace {

using nlohmann::json;

// Gives the reader extras as text only; the library's parsed value stays unset. Null extras leave
// the text empty instead of writing the word null, and an exception from the reader passes to the
// caller.
Material read(const json& extras, std::string* texture = nullptr) {
    tinygltf::Material source;
    source.name = "m";
    if (!extras.is_null()) {
        source.extras_json_string = extras.dump();
    }
    Material out;
    std::string name;
    readModelMaterial(source, out, name);
    if (texture) {
        *texture = name;
    }
    return out;
}

TEST(ModelMaterialTest, Defaults) {
    std::string texture = "x";
    const Material m = read(nullptr, &texture);
    EXPECT_EQ(m.name, "m");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.diffuse[i], 1.0f);
        EXPECT_EQ(m.ambient[i], 1.0f);
        EXPECT_EQ(m.specular[i], 0.0f);
        EXPECT_EQ(m.emissive[i], 0.0f);
    }
    EXPECT_EQ(m.power, 0.0f);
    EXPECT_TRUE(m.lighting);
    EXPECT_TRUE(m.fog);
    EXPECT_EQ(m.textureFactor, 0xFFFFFFFFu);
    EXPECT_EQ(m.technique, "KOVR_1LT");
    EXPECT_TRUE(m.depthWrite);
    EXPECT_EQ(m.blend, 0);
    EXPECT_EQ(m.colorOp, 0);
    EXPECT_EQ(m.alphaSource, 1);
    EXPECT_EQ(texture, "");
    EXPECT_EQ(read(json{{"renderState", ""}}).technique, "KOVR_1LT");
    EXPECT_EQ(read(json{{"renderState", 3}}).technique, "KOVR_1LT");
    // Broken extras text counts as none.
    tinygltf::Material broken;
    broken.extras_json_string = "{\"lighting\": ";
    Material out;
    std::string name;
    readModelMaterial(broken, out, name);
    EXPECT_TRUE(out.lighting);
}

TEST(ModelMaterialTest, Colours) {
    // Diffuse has three numbers, so its alpha stays 1. Emissive has five: the fourth is the alpha
    // and the fifth is ignored.
    const Material m = read(json{{"d3dMaterial", {{"diffuse", {0.5, 0.25, 1}}, {"specular", {1, 2}}, {"power", 4},
                                                  {"specularEnable", true}, {"emissive", {1, 1, 1, 0.5, 9}}}}});
    EXPECT_EQ(m.diffuse[0], 0.5f);
    EXPECT_EQ(m.diffuse[1], 0.25f);
    EXPECT_EQ(m.diffuse[3], 1.0f);
    EXPECT_EQ(m.ambient[1], 0.25f);  // copied from the diffuse
    EXPECT_EQ(m.specular[0], 0.0f);  // two numbers: the default
    EXPECT_EQ(m.emissive[3], 0.5f);
    EXPECT_EQ(m.power, 4.0f);
    EXPECT_TRUE(m.specularEnable);
    // A d3dMaterial that is not an object is passed over without an error.
    EXPECT_EQ(read(json{{"d3dMaterial", 5}}).diffuse[0], 1.0f);
}

TEST(ModelMaterialTest, TextureFactor) {
    // Strings are read as hexadecimal by stoul's rules: leading space and 0x are skipped and
    // reading stops at the first other character, so "ffz" gives 0xFF and "0xg" gives the 0 before
    // the x. A negative number, a fraction, a boolean or an array gives the fallback.
    const struct {
        json value;
        uint32_t expected;
    } cases[] = {
        {"80FF0000", 0x80FF0000u}, {" 0x80ff0000", 0x80FF0000u}, {4278190080u, 0xFF000000u},
        {-1, 0xFFFFFFFFu},          {1.5, 0xFFFFFFFFu},           {true, 0xFFFFFFFFu},
        {"ffz", 0xFFu},             {"0xg", 0u},                  {json::array(), 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonArgb(c.value, 0xFFFFFFFF), c.expected) << c.value.dump();
    }
    // The inner try checks the message and throws again, so EXPECT_THROW still sees the type.
    // Unlike "ffz", "zz" has no leading hex digit to return.
    EXPECT_THROW(
        {
            try {
                jsonArgb("zz", 0);
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "invalid stoul argument");
                throw;
            }
        },
        std::invalid_argument);
    // Nine hex digits, 0x1FFFFFFFF, need 33 bits. The limit must be 32 bits even where unsigned
    // long has 64 and a plain stoul would accept the value.
    EXPECT_THROW(
        {
            try {
                jsonArgb("1FFFFFFFF", 0);
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "stoul argument out of range");
                throw;
            }
        },
        std::out_of_range);
    EXPECT_EQ(read(json{{"textureFactor", "80FF0000"}}).textureFactor, 0x80FF0000u);
}

struct TechniqueCase {
    std::string name;
    bool byName;
    bool depthWrite;
    int blend, colorOp, alphaSource;
    bool alphaTest, sphereMap, fog;
};

TEST(ModelMaterialTest, Techniques) {
    // Suffixes do not simply add up: KOVR_1LTAlp turns alphaTest on, but KOVR_1LTAtxAlp leaves it
    // off and has an alphaSource of its own, 3. In the last two rows transparentByName moves
    // KOVR_1LT from blend 0 to 1 and alphaSource 1 to 0, yet leaves KOVR_1LTAtx as it was.
    const std::vector<TechniqueCase> cases = {
        {"KOVR_1LT", false, true, 0, 0, 1, false, false, true},
        {"KOVR_1L", false, true, 0, 2, 1, false, false, true},
        {"KOVR_1LAlf", false, false, 2, 2, 2, false, false, true},
        {"KOVR_1LTSpt", false, false, 3, 0, 1, false, false, true},
        {"KOVR_1LTAld", false, false, 2, 0, 1, false, false, true},
        {"KOVR_1LTAtx", false, false, 2, 0, 0, false, false, true},
        {"KOVR_1LTAlp", false, true, 2, 0, 0, true, false, true},
        {"KOVR_1LTAlf", false, false, 2, 0, 2, false, false, true},
        {"KOVR_1LTGen1", false, true, 0, 0, 1, false, true, true},
        {"KOVR_1LTGen1Alf", false, false, 2, 0, 2, false, true, true},
        {"KOVR_1LTAtxAlp", false, false, 2, 0, 3, false, false, true},
        {"KOVR_LightRay", false, false, 3, 1, 1, false, false, false},
        {"KOVR_1LTAlp2", false, true, 1, 0, 0, false, false, true},
        {"kovr_1lalf", false, true, 0, 0, 1, false, false, true},
        {"KOVR_1LT", true, true, 1, 0, 0, false, false, true},
        {"KOVR_1LTAtx", true, false, 2, 0, 0, false, false, true},
    };
    for (const TechniqueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fog is asked for in each row, so the false expected of KOVR_LightRay shows the technique
        // overriding the extras.
        const Material m = read(json{{"renderState", c.name}, {"transparentByName", c.byName}, {"fog", true}});
        EXPECT_EQ(m.technique, c.name);
        EXPECT_EQ(m.depthWrite, c.depthWrite);
        EXPECT_EQ(m.blend, c.blend);
        EXPECT_EQ(m.colorOp, c.colorOp);
        EXPECT_EQ(m.alphaSource, c.alphaSource);
        EXPECT_EQ(m.alphaTest, c.alphaTest);
        EXPECT_EQ(m.sphereMap, c.sphereMap);
        EXPECT_EQ(m.fog, c.fog);
    }
}

TEST(ModelMaterialTest, TextureNamesAndWrongTypes) {
    // Only the first entry of an array counts: in [3, "a"] it is no string, and the "a" after it
    // is not tried. A bare string gives no name either.
    const struct {
        json textures;
        std::string expected;
    } names[] = {{json::array(), ""}, {{3, "a"}, ""}, {{"first", "second"}, "first"}, {"solo", ""}};
    for (const auto& c : names) {
        std::string texture;
        read(json{{"textures", c.textures}}, &texture);
        EXPECT_EQ(texture, c.expected);
    }
    // These keys are strict, where a renderState, textures or d3dMaterial of the wrong type is
    // ignored: a number for a boolean or a quoted number throws.
    for (const json& bad : {json{{"lighting", 1}}, json{{"d3dMaterial", {{"power", "4"}}}},
                            json{{"d3dMaterial", {{"diffuse", {1, true, 1}}}}}, json{{"transparentByName", "yes"}}}) {
        EXPECT_THROW(read(bad), json::type_error) << bad.dump();
    }
}

TEST(ModelMaterialTest, ThePacksTechniques) {
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(test::packAssets() / "models" / "tests" / "materials.glb", staging));
    // The highest index used below is 16, so the exact count also guards those reads.
    ASSERT_EQ(model.materials.size(), 17u);
    EXPECT_EQ(model.materials[11]->technique, "KOVR_LightRay");
    EXPECT_EQ(model.materials[11]->blend, 3);
    EXPECT_EQ(model.materials[13]->blend, 0);  // a name in other letter case matches nothing
    EXPECT_EQ(model.materials[15]->blend, 1);  // transparentByName
    EXPECT_EQ(model.materials[16]->textureFactor, 0x80FF0000u);
    EXPECT_FALSE(model.materials[16]->fog);
    EXPECT_EQ(staging.textureNames[1], "fx_KOVR_1L");
    EXPECT_EQ(staging.textureNames[14], "");
    EXPECT_TRUE(model.meshes[0].transparent);  // "legacy" with opaque false
}

// The result is an object whatever the text holds, so keys can be looked up without a check: valid
// JSON of another kind, such as [1], gives {} just as broken text does.
TEST(ModelMaterialTest, ExtrasJson) {
    EXPECT_EQ(extrasJson(""), json::object());
    EXPECT_EQ(extrasJson("[1]"), json::object());
    EXPECT_EQ(extrasJson("{bad"), json::object());
    EXPECT_EQ(extrasJson("{\"a\":1}"), json({{"a", 1}}));
}

// Read from the library's value or from the text, the extras are the same JSON, also where the
// value loses something (nulls, empty arrays and objects, integers past 32 bits).
TEST(ModelMaterialTest, ExtrasFromTheLibrarysValueMatchTheText) {
    // 2147483648 is one past the signed 32-bit range, while -2147483648 just fits. The "name"
    // string holds null, {} and [] as plain characters, not as values that could be lost.
    const char* cases[] = {
        R"({"keyFramesPerSecond":30})",
        R"({"d3dMaterial":{"diffuse":[1,0.9,0.8],"power":-4},"textures":["biped"],"fog":false})",
        R"({"a":0.30000001192092896,"b":-0.0,"c":1e+300,"d":-123456789,"e":123456789})",
        R"({"textureFactor":4294967295})",
        R"({"big":-3000000000,"n":2147483648,"m":-2147483648})",
        R"({"holdOffset":null,"x":1})",
        R"({"legacy":{},"y":[]})",
        R"({"deep":[[],{"k":[null]}],"z":2})",
        "{\"name\":\"null {} [] 12345678901\",\"escaped\":\"\\u00e9\\n\\\"\"}",
        R"({"v":[1,2.5,"three",true,{"w":-7}]})",
        R"([1,2])",
        R"("text")",
        R"({})",
    };
    for (const char* extras : cases) {
        const tinygltf::Material m = loadedMaterial(extras);
        // Without stored text both routes could agree on an empty object, and the comparison would
        // prove nothing.
        ASSERT_FALSE(m.extras_json_string.empty()) << extras;
        const json fromText = extrasJson(m.extras_json_string);
        const json fromValue = extrasJson(m.extras, m.extras_json_string);
        EXPECT_EQ(fromValue, fromText) << extras;
        EXPECT_EQ(fromValue.dump(), fromText.dump()) << extras;  // number kinds too (unsigned, signed, float)
        if (fromText.contains("textureFactor")) {
            // Equality and dump() treat a signed and an unsigned 5 alike, so the number's kind is
            // asked for directly.
            EXPECT_TRUE(fromValue["textureFactor"].is_number_unsigned());
        }
    }
    // A non-negative integer is unsigned as the parse makes it, which the ARGB reading tells apart.
    const tinygltf::Material m = loadedMaterial(R"({"textureFactor":2164195328,"lighting":false})");
    Material out;
    std::string texture;
    readModelMaterial(m, out, texture);
    EXPECT_EQ(out.textureFactor, 0x80FF0000u);
    EXPECT_FALSE(out.lighting);
}

// Every field of a material read, and its texture name; an error gives its message.
std::string materialText(const tinygltf::Material& source) {
    try {
        Material m;
        std::string texture;
        readModelMaterial(source, m, texture);
        json out = {{"name", m.name}, {"diffuse", m.diffuse}, {"ambient", m.ambient}, {"specular", m.specular},
                    {"emissive", m.emissive}, {"power", m.power}, {"technique", m.technique},
                    {"textureFactor", m.textureFactor}, {"lighting", m.lighting}, {"fog", m.fog},
                    {"specularEnable", m.specularEnable}, {"depthWrite", m.depthWrite}, {"blend", m.blend},
                    {"colorOp", m.colorOp}, {"alphaSource", m.alphaSource}, {"alphaTest", m.alphaTest},
                    {"sphereMap", m.sphereMap}, {"prelit", m.prelit}, {"ownTexture", m.ownTexture},
                    {"texture", texture}};
        return out.dump();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// A material read as the parse reads it (from the library's value where it can) is the one its
// extras text alone gives, field for field, and so is every error.
TEST(ModelMaterialTest, ReadFromTheLibrarysValueAsFromTheText) {
    const char* cases[] = {
        R"({"d3dMaterial":{"diffuse":[1,0.9,0.8]},"textures":["biped"]})",
        R"({"d3dMaterial":{"diffuse":[0.2,0.28,0.5]},"renderState":"KOVR_1L"})",
        R"({"d3dMaterial":{"ambient":[1,2,3,4],"specular":[0.5,0.5,0.5],"emissive":[1,1],"power":12,
            "specularEnable":true},"lighting":false,"fog":false,"prelit":true,"ownTexture":true})",
        R"({"d3dMaterial":{"power":4.5},"renderState":"KOVR_1LTAtx","transparentByName":true})",
        R"({"d3dMaterial":5,"renderState":7,"textures":[3,"a"]})",
        R"({"textureFactor":"80FF0000"})",
        R"({"textureFactor":16711680})",
        R"({"textureFactor":-2})",
        R"({"textureFactor":1.5})",
        R"({"textureFactor":2164195328})",
        R"({"textureFactor":"zz"})",
        R"({"d3dMaterial":{"diffuse":[1,true,1]}})",
        R"({"d3dMaterial":{"diffuse":[1,null,1]}})",
        R"({"d3dMaterial":{"power":"4"}})",
        R"({"lighting":1})",
        R"({"transparentByName":"yes"})",
        R"({"textures":[],"renderState":"KOVR_LightRay"})",
        R"([1,2])",
    };
    for (const char* extras : cases) {
        SCOPED_TRACE(extras);
        const tinygltf::Material loaded = loadedMaterial(extras);
        // The parsed value is left out on purpose, so this material can only be read from its
        // text.
        tinygltf::Material textOnly;
        textOnly.name = loaded.name;
        textOnly.extras_json_string = loaded.extras_json_string;
        EXPECT_EQ(materialText(loaded), materialText(textOnly));
    }
    // Equal results could also come from reading the text both times. A non-null wholeExtras shows
    // that this material's value was complete enough to use by itself.
    const tinygltf::Material biped = loadedMaterial(cases[0]);
    EXPECT_NE(wholeExtras(biped.extras, biped.extras_json_string), nullptr);  // read without a JSON
}

}  // namespace
}  // namespace vexa::scene
