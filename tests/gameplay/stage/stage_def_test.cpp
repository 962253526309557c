/*
 * Checks how a stage description in JSON becomes a StageDef: which defaults fill missing entries,
 * which wrong values are quietly replaced, and which raise an error. Most tests pass text through
 * readDefText, which parses it and hands it to readStageDef, then compare the fields of the
 * result. Tolerance varies by field: a wrong type may fall back to a default in one place and
 * throw the JSON library's type error in another. The source JSON is kept beside the typed fields,
 * so entries without a field of their own can still be looked up.
 */
#include "gameplay/stage/stage_def.h"
#include "stage_def_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// A failure is reported at the lines in this helper, not at the caller's, so the text in what is
// needed to tell which vector was wrong.
void expectVec(const Vec3& v, float x, float y, float z, const std::string& what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

TEST(StageDef, EmptyDescription) {
    const auto def = readDefText("{}");
    EXPECT_EQ(def->id, "");
    EXPECT_TRUE(def->props.empty());
    EXPECT_TRUE(def->lights.empty());
    EXPECT_TRUE(def->stageLights.empty());
    EXPECT_TRUE(def->enemyTypes.empty());
    EXPECT_TRUE(def->checkpoints.empty());
    // The key slots are a fixed array, not a list, so an empty description still has all of them,
    // set to zero.
    for (int i = 0; i < kCameraKeySlots; ++i) {
        expectVec(def->cameraKeyStart[i], 0, 0, 0, "start");
        expectVec(def->cameraKeyEnd[i], 0, 0, 0, "end");
    }
    EXPECT_EQ(def->description, json::object());
}

TEST(StageDef, CameraKeysKeepSixteen) {
    json keys = json::array();
    // Four more keys than there are slots: 0 to 15 are kept and 16 to 19 dropped without an error.
    for (int i = 0; i < 20; ++i) {
        keys.push_back({{"start", {i, 1, 2}}, {"end", {i, 3, 4}}});
    }
    const auto def = readStageDef({{"camera", {{"keys", keys}, {"height", 2}}}});
    expectVec(def->cameraKeyStart[15], 15, 1, 2, "key 15");
    expectVec(def->cameraKeyEnd[15], 15, 3, 4, "key 15");
    // Read from the kept JSON, which holds the whole camera object and not just the keys.
    EXPECT_EQ(def->description["camera"]["height"], 2);

    // An empty key still takes up its slot, so the third key lands at index 2 and is not moved
    // down.
    const auto three =
        readDefText(R"({"camera": {"keys": [{"start": [1,1,1], "end": [2,2,2]}, {}, {"start": [3,3,3]}]}})");
    expectVec(three->cameraKeyStart[2], 3, 3, 3, "key 2");
    expectVec(three->cameraKeyEnd[1], 0, 0, 0, "key 1 without points");
    for (int i = 3; i < kCameraKeySlots; ++i) {
        expectVec(three->cameraKeyStart[i], 0, 0, 0, "unfilled key");
    }
}

TEST(StageDef, PropTable) {
    const auto def = readDefText(R"({"props": [
        {"id": 7, "pos": [1, 2, 3], "half": [0.5, 0.25], "result": "coin"},
        {"pos": [1, 2], "half": [1], "tops": [], "result": 4, "height": true},
        {"id": 9, "pos": [1, 2, 3, 4], "half": [1, 2], "tops": [{"quad": [[0,0],[1,0],[1,1],[0,1]], "y": 2}],
         "anims": [[1, 2], [3, 4]], "nAnims": 2, "life": 2.9, "breakable": true, "upperPlane": false},
        {"pos": [0, 0, 0], "half": [1, 1], "tops": 5}
    ]})");
    ASSERT_EQ(def->props.size(), 4u);
    const PropDef& a = def->props[0];
    EXPECT_EQ(a.id, 7);
    // A result that is not a number reads as -1, the same field that takes 4 in the next prop.
    EXPECT_EQ(a.result, -1);
    EXPECT_FLOAT_EQ(a.tol, 0.05f);
    EXPECT_FLOAT_EQ(a.half[1], 0.25f);
    // hasTops tells a missing list from an empty one: it is false here, but true for the next
    // prop, whose "tops" is []. A value that is not a list, like the last prop's 5, counts as
    // missing.
    EXPECT_FALSE(a.hasTops);
    EXPECT_TRUE(a.upperPlane);

    const PropDef& b = def->props[1];
    expectVec(b.pos, 0, 0, 0, "pos of two numbers");
    EXPECT_FLOAT_EQ(b.half[0], 0.0f);  // a short required list keeps the initial value
    EXPECT_TRUE(b.hasTops);
    EXPECT_TRUE(b.tops.empty());
    EXPECT_EQ(b.result, 4);
    EXPECT_FLOAT_EQ(b.height, 1.0f);  // a boolean number reads as 1

    const PropDef& c = def->props[2];
    // Extra numbers are ignored, whereas a list that is too short is not used at all.
    expectVec(c.pos, 1, 2, 3, "pos of four numbers");
    ASSERT_EQ(c.tops.size(), 1u);
    // The top has no id in the JSON; it takes the 9 of the prop it belongs to.
    EXPECT_EQ(c.tops[0].id, 9);
    EXPECT_FLOAT_EQ(c.tops[0].y, 2.0f);
    EXPECT_FLOAT_EQ(c.tops[0].x[2], 1.0f);
    EXPECT_FLOAT_EQ(c.tops[0].z[3], 1.0f);
    ASSERT_EQ(c.anims.size(), 2u);
    EXPECT_FLOAT_EQ(c.anims[1].second, 4.0f);
    // Fractions are cut off, not rounded: 2.9 becomes 2.
    EXPECT_EQ(c.life, 2);
    EXPECT_TRUE(c.breakable);
    EXPECT_FALSE(c.upperPlane);
    // The prop's own JSON stays available through entry.
    EXPECT_EQ(c.entry["nAnims"], 2);

    EXPECT_FALSE(def->props[3].hasTops);
}

TEST(StageDef, LightTable) {
    const auto def = readDefText(R"({"lights": [
        {"type": "point", "diffuse": [1, 0.5, 0.25, 1], "specular": [0, 0, 0, 0], "ambient": [0.1, 0.1, 0.1, 1],
         "position": [1, 2, 3], "direction": [0, -1, 0], "attenuation": [1, 0.1, 0.01], "onAfterInit": true},
        {"type": "Point"},
        {"type": "spot", "range": 12, "falloff": 2, "theta": 0.5, "phi": 1}
    ], "stageLights": [0, 2.0]})");
    ASSERT_EQ(def->lights.size(), 3u);
    const render::Light& a = def->lights[0];
    EXPECT_EQ(a.type, 1);
    EXPECT_FLOAT_EQ(a.diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(a.attenuation2, 0.01f);
    // enabled follows "onAfterInit"; a light without it, like the next one, starts at 0.
    EXPECT_EQ(a.enabled, 1);
    expectVec(a.direction, 0, -1, 0, "direction");

    const render::Light& b = def->lights[1];
    // Type names are matched by exact case. "Point" is not "point", so it gets the fallback 3 and
    // not 1.
    EXPECT_EQ(b.type, 3);
    // From here on come the defaults of a light that sets nothing else: a practically unlimited
    // range and a constant attenuation of 1.
    EXPECT_FLOAT_EQ(b.range, 1e30f);
    EXPECT_FLOAT_EQ(b.diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(b.falloff, 0.0f);
    EXPECT_FLOAT_EQ(b.attenuation0, 1.0f);
    expectVec(b.direction, 0, 0, 0, "direction");
    EXPECT_EQ(b.enabled, 0);

    EXPECT_EQ(def->lights[2].type, 2);
    EXPECT_FLOAT_EQ(def->lights[2].range, 12.0f);
    // A whole number written as 2.0 is accepted as an index.
    EXPECT_EQ(def->stageLights, (std::vector<int32_t>{0, 2}));
}

TEST(StageDef, CheckpointDefaults) {
    const auto def = readDefText(R"({"checkpoints": [{}, {
        "start": [1, 2, 3], "end": [4, 5, 6], "lengthSq": 9, "view": {"minX": 1, "maxX": "x", "minY": true},
        "camDist": [6], "cameraBounds": true, "maxEvilsPerGood": 2.9, "explicitPlayers": true,
        "vplanes": [{"a": [0, 1], "b": [2, 3], "y": [0, 4]}], "hplanes": [{"quad": [[0,0],[1,0],[1,1]], "y": 1}],
        "props": [3, 1], "enemies": [{"pos": [1, 0, 2]}], "onEnter": [{"op": "music"}], "exit": {"next": 3},
        "wave": {"count": 2}}, {"view": 4, "camDist": [7, 9, 11], "cameraBounds": {"minX": -1, "maxZ": 2}}]})");
    ASSERT_EQ(def->checkpoints.size(), 3u);
    const CheckpointDef& bare = def->checkpoints[0];
    // The default is 1 and not 0, so dividing by an unset length stays defined.
    EXPECT_FLOAT_EQ(bare.lengthSq, 1.0f);
    EXPECT_EQ(bare.maxEvilsPerGood, 3);
    // Missing parts get different empty values: an object for exit, null for wave, arrays for the
    // event lists. Code that reads wave has to test for null first.
    EXPECT_EQ(bare.exit, json::object());
    EXPECT_TRUE(bare.wave.is_null());
    EXPECT_EQ(bare.onEnter, json::array());
    EXPECT_EQ(bare.onCleared, json::array());
    EXPECT_FLOAT_EQ(bare.camDist[0], 5.0f);
    EXPECT_FLOAT_EQ(bare.camDist[1], 8.0f);
    EXPECT_FALSE(bare.hasCameraBounds);
    EXPECT_FALSE(bare.explicitPlayers);

    const CheckpointDef& full = def->checkpoints[1];
    expectVec(full.end, 4, 5, 6, "end");
    EXPECT_FLOAT_EQ(full.view.minX, 1.0f);
    EXPECT_FLOAT_EQ(full.view.maxX, 0.0f);  // a string falls back
    EXPECT_FLOAT_EQ(full.view.minY, 0.0f);  // so does a boolean
    // One number is too few for the pair, so both defaults stay; the third checkpoint gives three,
    // and the first two are taken.
    EXPECT_FLOAT_EQ(full.camDist[0], 5.0f);
    // Only an object turns the bounds on; true is ignored without an error.
    EXPECT_FALSE(full.hasCameraBounds);
    EXPECT_EQ(full.maxEvilsPerGood, 2);
    EXPECT_TRUE(full.explicitPlayers);
    ASSERT_EQ(full.vplanes.size(), 1u);
    // A tolerance of -1 marks a plane that gave none.
    EXPECT_FLOAT_EQ(full.vplanes[0].tol, -1.0f);
    EXPECT_FLOAT_EQ(full.vplanes[0].bz, 3.0f);
    EXPECT_FLOAT_EQ(full.vplanes[0].yMax, 4.0f);
    // The plane itself is kept even though its quad could not be read, so its corners stay at 0.
    ASSERT_EQ(full.hplanes.size(), 1u);
    EXPECT_EQ(full.hplanes[0].id, -1);
    EXPECT_FLOAT_EQ(full.hplanes[0].x[1], 0.0f);  // a quad of three points is not read
    EXPECT_EQ(full.props, (std::vector<int32_t>{3, 1}));
    ASSERT_EQ(full.enemies.size(), 1u);
    // The spawn gives only a position, so the checks below pin down the defaults of its other
    // fields.
    const EnemySpawn& e = full.enemies[0];
    EXPECT_EQ(e.type, 0);
    EXPECT_FLOAT_EQ(e.dir, 0.0f);
    EXPECT_EQ(e.life, 50);
    EXPECT_EQ(e.behaviour, 0);
    EXPECT_EQ(e.stupidity, 8);
    EXPECT_EQ(e.players, 1);
    EXPECT_EQ(full.onEnter[0]["op"], "music");
    EXPECT_EQ(full.exit["next"], 3);
    EXPECT_EQ(full.wave["count"], 2);

    const CheckpointDef& third = def->checkpoints[2];
    // A view that is not an object leaves the limits at 0.
    EXPECT_FLOAT_EQ(third.view.maxZ, 0.0f);
    EXPECT_FLOAT_EQ(third.camDist[1], 9.0f);
    // Bounds may be partial; giving two of the limits is enough to switch them on.
    EXPECT_TRUE(third.hasCameraBounds);
    EXPECT_FLOAT_EQ(third.cameraBounds.minX, -1.0f);
    EXPECT_FLOAT_EQ(third.cameraBounds.maxZ, 2.0f);
}

// Converting a number too large for an int is undefined in C++, so the reader has to clamp it
// first. The lowest value is written as a subtraction because 2147483648 alone does not fit an
// int.
TEST(StageDef, IntegersSaturate) {
    const auto def = readDefText(R"({"checkpoints": [{"maxEvilsPerGood": 1e30, "enemies": [{"life": -1e30}]}]})");
    EXPECT_EQ(def->checkpoints[0].maxEvilsPerGood, 2147483647);
    EXPECT_EQ(def->checkpoints[0].enemies[0].life, -2147483647 - 1);
}

TEST(StageDef, WrongTypesRaiseTheLibraryError) {
    struct Case {
        const char* description;
        const char* error;
    };
    // Error 302 is a value of the wrong type, 306 a value() lookup on something that is not an
    // object. The full texts are the library's own, so a change in its wording would fail this
    // test.
    const Case cases[] = {
        {R"({"id": 5})", "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"props": [{"height": "tall"}]})", "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"props": [{"life": "x"}]})", "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"props": [{"breakable": 1}]})", "[json.exception.type_error.302] type must be boolean, but is number"},
        {R"({"checkpoints": 4})", "[json.exception.type_error.302] type must be array, but is number"},
        {R"({"checkpoints": [3]})", "[json.exception.type_error.306] cannot use value() with number"},
        {R"({"enemies": [1]})", "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"checkpoints": [{"camDist": 4}]})", "[json.exception.type_error.302] type must be array, but is number"},
    };
    for (const Case& c : cases) {
        try {
            readDefText(c.description);
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the other cases.
            ADD_FAILURE() << c.description << " was read";
        } catch (const json::exception& e) {
            EXPECT_STREQ(e.what(), c.error) << c.description;
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay
