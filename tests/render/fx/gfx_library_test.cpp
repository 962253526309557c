/*
 * Checks how a JSON section becomes effect frames and positions, and how those frames become the
 * keys of a sprite set. readGfxLibrary files frames under a type number that belongs to a section
 * key, resolves texture names through the cache, and throws on malformed vertices. fillEffect then
 * puts one type's frames into a set at evenly spaced times. The fixture supplies the assets and
 * the cache that reading needs.
 */
#include "render/fx/gfx_library.h"

#include "core/assets/assets.h"
#include "gl/texture_cache.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vexa::fx {
namespace {

using nlohmann::json;

class GfxLibraryTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on assets that failed
    // to load.
    void SetUp() override { ASSERT_TRUE(assets.load(test::packAssets())); }

    // The message of what reading the section throws, "" when it reads.
    std::string failure(const json& gfx) {
        // A new library per call keeps one case from affecting the next. std::exception covers
        // both the JSON library's errors and those of number parsing.
        try {
            GfxLibrary library;
            readGfxLibrary(library, gfx, textures);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Declared before textures, which takes its address: members are built in this order and
    // destroyed in reverse.
    Assets assets;
    gl::TextureCache textures{&assets, gl::TextureMaking::SizesOnly};
};

json vertex(json pos, json uv, json color) { return json{{"pos", pos}, {"uv", uv}, {"color", color}}; }

TEST_F(GfxLibraryTest, TheTypeTable) {
    EXPECT_STREQ(gfxTypeKey(0), "general.Gfx1Frame");
    EXPECT_STREQ(gfxTypeKey(7), "general.Gfx8Frame");
    // Numbering runs on across the groups: general 1 to 8 are types 0 to 7, then stage 1 and 2 are
    // types 8 and 9.
    EXPECT_STREQ(gfxTypeKey(8), "stage.Gfx1Frame");
    EXPECT_STREQ(gfxTypeKey(9), "stage.Gfx2Frame");
    EXPECT_EQ(gfxTypeDuration(5), 0.35f);
    EXPECT_EQ(gfxTypeDuration(6), 1.0f);
    // 10 is one past the last type and yields 0.
    EXPECT_EQ(gfxTypeDuration(10), 0.0f);
}

TEST_F(GfxLibraryTest, AnEmptySectionLeavesEverythingEmpty) {
    GfxLibrary library;
    // Stands for an earlier read, whose contents must go even when the new section names none of
    // them.
    library.effects[3].resize(2);
    library.positions.resize(1);
    readGfxLibrary(library, json::object(), textures);
    for (const auto& frames : library.effects) {
        EXPECT_TRUE(frames.empty());
    }
    EXPECT_TRUE(library.positions.empty());
    SpriteSet::Handle set = SpriteSet::create();
    SpriteSet::addKey(set.get(), 0.0f, SpriteFrame());
    // A valid type without frames still empties the set, unlike the unknown type 10 in the fill
    // test below.
    fillEffect(library, set.get(), 0);
    EXPECT_TRUE(set->keyTimes.empty());
}

TEST_F(GfxLibraryTest, FramesTexturesVerticesAndPositions) {
    // Covers both frame containers, an array and an object, plus a null one that counts as no
    // frames. Colours are hex text with digits of either case, and a texture that is unknown or no
    // string gives null without an error.
    const json gfx = {
        {"general.Gfx1Frame",
         json::array({{{"texture", "grey.png"},
                       {"vertices", json::array({vertex({1, 2, 3}, {0.5, 1}, "80ff0000"),
                                                 vertex({true, false, -1}, {0, 0}, "FF808080")})}},
                      {{"texture", "no_such.png"}},
                      {{"texture", 5}}})},
        {"stage.Gfx2Frame", {{"b", {{"texture", "rgb.png"}}}, {"a", {{"texture", "grey.png"}}}}},
        {"stage.Gfx1Frame", nullptr},
        {"positions", {{"Gfx1Position", json::array({{1, 2, 3}, {-4, 5.5, 6}})}}},
    };
    GfxLibrary library;
    readGfxLibrary(library, gfx, textures);
    ASSERT_EQ(library.effects[0].size(), 3u);
    const SpriteFrame& first = library.effects[0][0];
    EXPECT_EQ(first.texture, textures.get("grey.png"));
    // Rules out that both lookups failed and compared equal as null.
    EXPECT_NE(first.texture, nullptr);
    EXPECT_EQ(first.vertices[0].x, 1.0f);
    EXPECT_EQ(first.vertices[0].z, 3.0f);
    EXPECT_EQ(first.vertices[0].u, 0.5f);
    EXPECT_EQ(first.vertices[0].v, 1.0f);
    EXPECT_EQ(first.vertices[0].color, 0x80FF0000u);
    EXPECT_EQ(first.vertices[1].x, 1.0f);  // true counts as 1
    EXPECT_EQ(first.vertices[1].color, 0xFF808080u);
    // Vertices not given keep the origin, white and u, v 0.
    EXPECT_EQ(first.vertices[2].x, 0.0f);
    EXPECT_EQ(first.vertices[3].color, 0xFFFFFFFFu);
    EXPECT_EQ(first.vertices[3].u, 0.0f);
    EXPECT_EQ(library.effects[0][1].texture, nullptr);
    EXPECT_EQ(library.effects[0][2].texture, nullptr);
    // An object's member values come in the order of their keys.
    ASSERT_EQ(library.effects[9].size(), 2u);
    EXPECT_EQ(library.effects[9][0].texture, textures.get("grey.png"));
    EXPECT_EQ(library.effects[9][1].texture, textures.get("rgb.png"));
    EXPECT_TRUE(library.effects[8].empty());
    ASSERT_EQ(library.positions.size(), 2u);
    EXPECT_EQ(library.positions[1].x, -4.0f);
    EXPECT_EQ(library.positions[1].y, 5.5f);
}

TEST_F(GfxLibraryTest, OnlyFourVerticesAreRead) {
    json vertices = json::array();
    for (int i = 0; i < 5; ++i) {
        vertices.push_back(vertex({i, 0, 0}, {0, 0}, "ffffffff"));
    }
    // Reading a string as a vertex would throw, so a pass shows that the fifth entry is left
    // alone.
    vertices[4] = "not read";
    GfxLibrary library;
    readGfxLibrary(library, {{"general.Gfx2Frame", json::array({{{"vertices", vertices}}})}}, textures);
    EXPECT_EQ(library.effects[1][0].vertices[3].x, 3.0f);
}

TEST_F(GfxLibraryTest, FillSpreadsTheFramesOverTheDuration) {
    GfxLibrary library;
    library.effects[0].resize(4);
    for (int i = 0; i < 4; ++i) {
        library.effects[0][i].vertices[0].color = uint32_t(i);
    }
    SpriteSet::Handle set = SpriteSet::create();
    SpriteSet::setTime(set.get(), 0.0f, Vec3());
    fillEffect(library, set.get(), 0);
    ASSERT_EQ(set->keyTimes.size(), 4u);
    // Four frames 0.07 s apart, so the last one begins at 3 * 0.07 = 0.21.
    const float times[4] = {0.0f, 0.07f, 0.14f, 0.21f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(set->keyTimes[i], times[i], 1e-6f);
        EXPECT_EQ(set->frames[i].vertices[0].color, uint32_t(i));
    }
    fillEffect(library, set.get(), 10);  // no such type: the set stays
    EXPECT_EQ(set->keyTimes.size(), 4u);
}

TEST_F(GfxLibraryTest, MalformedSectionsThrowTheirMessages) {
    const json good = vertex({0, 0, 0}, {0, 0}, "ff000000");
    // Wraps one vertex into the smallest section that reaches vertex reading: one frame with a
    // one-element vertex array.
    auto withVertex = [](json v) { return json{{"general.Gfx1Frame", json::array({{{"vertices", {v}}}})}}; };
    // A missing member or element is read as null and then fails by its type: no color reports a
    // string expected, a two-number pos a number expected. A frame list may be an object, but a
    // vertex list may not.
    const struct {
        json gfx;
        const char* message;
    } cases[] = {
        {withVertex(vertex({0, 0, 0}, {0, 0}, "zz")), "invalid stoul argument"},
        {withVertex(vertex({0, 0, 0}, {0, 0}, "1ffffffff")), "stoul argument out of range"},
        {withVertex(json{{"pos", {0, 0, 0}}, {"uv", {0, 0}}}), "type must be string, but is null"},
        {withVertex(vertex({0, "a", 0}, {0, 0}, "ff")), "type must be number, but is string"},
        {withVertex(vertex({0, 0}, {0, 0}, "ff")), "type must be number, but is null"},
        {withVertex(vertex(5, {0, 0}, "ff")), "cannot use operator[] with a numeric argument with number"},
        {withVertex(json::array({1})), "cannot use operator[] with a string argument with array"},
        {json{{"general.Gfx1Frame", json::array({"frame"})}}, "cannot use operator[] with a string argument with string"},
        {json{{"general.Gfx1Frame", json::array({{{"vertices", {{"a", good}}}}})}},
         "cannot use operator[] with a numeric argument with object"},
        {json{{"positions", {{"Gfx1Position", json::array({"p"})}}}}, "cannot use operator[] with a numeric argument with string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gfx.dump());
        // Searched for as a part, since the JSON library puts its own prefix before the text.
        EXPECT_NE(failure(c.gfx).find(c.message), std::string::npos) << failure(c.gfx);
    }
    // The same wrapper reads with a well-formed vertex, so the failures above come from the vertex
    // put into it.
    EXPECT_EQ(failure(withVertex(good)), "");
    EXPECT_EQ(failure(json{{"positions", 3}}), "");  // a "positions" that is no object is ignored
    EXPECT_EQ(failure(json::array({1, 2})), "");     // nor is a section that is no object
}

}  // namespace
}  // namespace vexa::fx
