/*
 * Checks the questions a stage description answers about the way through its checkpoints, with no
 * stage running. Most tests turn a short JSON text into a definition with readDefText and query
 * it; the position and camera conditions are free functions fed with JSON directly. Missing keys
 * and checkpoint numbers out of range give defaults, while several values of the wrong JSON type
 * throw json::type_error.
 */
#include "gameplay/stage/checkpoint_path.h"
#include "gameplay/stage/stage_def.h"
#include "stage_def_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

TEST(CheckpointPath, NumberByDottedPath) {
    struct Case {
        const char* description;
        const char* path;
        float expected;
    };
    // Each part between dots is looked up as a key, and whatever does not end at a number gives
    // the fallback of 160, including the string "40" and true. An empty part in the middle is a
    // real key, as in "timing..x". A trailing dot adds no part: "timing." reads 3 when timing is
    // 3, but falls back when timing is an object.
    const Case cases[] = {
        {"{}", "timing.startStage", 160.0f},
        {R"({"timing": {"startStage": "40"}})", "timing.startStage", 160.0f},
        {R"({"timing": 3})", "timing.startStage", 160.0f},
        {R"({"timing": {"startStage": 40}})", "timing.startStage", 40.0f},
        {R"({"timing": {"startStage": 40}})", "", 160.0f},
        {R"({"timing": {"startStage": 40}})", "timing.", 160.0f},
        {R"({"timing": 3})", "timing.", 3.0f},
        {R"({"timing": {"": {"x": 2}}})", "timing..x", 2.0f},
        {R"({"timing": {"startStage": true}})", "timing.startStage", 160.0f},
        {R"({"camera": {"ckChangeTime": 2.5}})", "camera.ckChangeTime", 2.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(readDefText(c.description)->number(c.path, 160.0f), c.expected)
            << c.description << " " << c.path;
    }
}

TEST(CheckpointPath, PositionConditions) {
    const json square = json::parse(R"([[0, 0], [2, 0], [2, 2], [0, 2]])");
    json clockwise = square;
    std::reverse(clockwise.begin(), clockwise.end());
    struct Case {
        json condition;
        Vec3 p;
        float tolerance;
        bool holds;
    };
    // The tolerance shrinks the region that holds: "ge" 10 with 0.5 needs z of at least 10.5, and
    // "le" 4 needs x of at most 3.5. A missing axis means x, while an empty one reads y: the point
    // (5, 0, 5) is below 1 only there. A zone is pulled in from its edges whichever way its
    // corners run, so 0.2 from an edge fails a tolerance of 0.3. Two corners enclose nothing and
    // hold everywhere, as does a condition that is no object.
    const Case cases[] = {
        {{{"axis", "z"}, {"ge", 10}}, {0, 0, 10.5f}, 0.5f, true},
        {{{"axis", "z"}, {"ge", 10}}, {0, 0, 10.4f}, 0.5f, false},
        {{{"axis", "Y"}, {"gt", 1}}, {5, 2, 5}, 0.0f, true},
        {{{"axis", "Y"}, {"gt", 1}}, {5, 0, 5}, 0.0f, false},
        {{{"axis", ""}, {"lt", 1}}, {5, 0, 5}, 0.0f, true},
        {{{"le", 4}}, {3.5f, 9, 9}, 0.5f, true},
        {{{"le", 4}}, {3.6f, 9, 9}, 0.5f, false},
        {{{"zone", square}}, {1, 0, 1}, 0.3f, true},
        {{{"zone", square}}, {0.2f, 0, 1}, 0.3f, false},
        {{{"zone", clockwise}}, {1, 0, 1}, 0.3f, true},
        {{{"zone", clockwise}}, {1, 0, 1.8f}, 0.3f, false},
        {{{"zone", square}}, {3, 0, 1}, 0.0f, false},
        {{{"zone", json::parse("[[0, 0], [2, 0]]")}}, {9, 0, 9}, 0.0f, true},
        {json(), {0, 0, 0}, 0.0f, true},
        {json::array({1, 2}), {0, 0, 0}, 0.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(positionConditionHolds(c.condition, c.p, c.tolerance), c.holds) << c.condition.dump();
    }
    EXPECT_THROW(positionConditionHolds({{"gt", "high"}}, {}, 0.0f), json::type_error);
}

TEST(CheckpointPath, CameraRules) {
    const json none = json::object();
    // The second argument matters only without a "camera" key: true then asks for the end, false
    // for the camera being short of it. A word other than "any" or "end", here "later", means
    // short of the end even when the default is true.
    for (bool atEnd : {false, true}) {
        EXPECT_EQ(cameraRuleHolds(none, true, atEnd), atEnd);
        EXPECT_EQ(cameraRuleHolds(none, false, atEnd), !atEnd);
        EXPECT_EQ(cameraRuleHolds(json(), true, atEnd), atEnd);
        EXPECT_TRUE(cameraRuleHolds({{"camera", "any"}}, false, atEnd));
        EXPECT_EQ(cameraRuleHolds({{"camera", "end"}}, false, atEnd), atEnd);
        EXPECT_EQ(cameraRuleHolds({{"camera", "later"}}, true, atEnd), !atEnd);
    }
}

TEST(CheckpointPath, SpawnPoint) {
    const Vec3 bare = readDefText("{}")->spawnPoint();
    EXPECT_FLOAT_EQ(bare.y, 0.1f);
    const Vec3 s = readDefText(R"({"players": {"spawn": {"x": 2, "z": 3}}})")->spawnPoint();
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(s.y, 0.1f);
    EXPECT_FLOAT_EQ(s.z, 3.0f);
    EXPECT_THROW(readDefText(R"({"players": 4})")->spawnPoint(), json::type_error);
}

TEST(CheckpointPath, Progress) {
    const auto def = readDefText(R"({"players": {"spawn": {"x": -10, "z": 0}},
        "checkpoints": [{"start": [0, 0, 0], "end": [10, 0, 0]}, {"start": [10, 0, 0], "end": [20, 0, 0]},
                        {"start": [5, 0, 5], "end": [5, 3, 5]}]})");
    struct Case {
        int checkpoint;
        Vec3 p;
        float expected;
    };
    // Progress is the point's projection on the ground line, kept within 0 and 1. For checkpoint 0
    // the line runs from x -10 to 10, so x 0 is 10 / 20 = 0.5 and x 30 would be 2 but gives 1. The
    // height of 4 and the sideways 7 in the third case do not count.
    const Case cases[] = {
        {0, {0, 0, 0}, 0.5f},        // from the spawn, not from the checkpoint's start
        {0, {30, 0, 0}, 1.0f},
        {1, {15, 4, 7}, 0.5f},
        {1, {5, 0, 0}, 0.0f},
        {2, {5.001f, 0, 5}, 0.0f},   // no ground length: divided by 0.01 squared
        {5, {0, 0, 0}, 0.0f},
        {-1, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(def->checkpointProgress(c.checkpoint, c.p), c.expected) << c.checkpoint;
    }
    // Start and end coincide here, and the result must still be 0 and not a NaN from dividing by
    // zero.
    const auto coincident = readDefText(R"({"checkpoints": [{}, {"start": [5, 0, 5], "end": [5, 0, 5]}]})");
    EXPECT_FLOAT_EQ(coincident->checkpointProgress(1, {5.0f, 0, 5.0f}), 0.0f);
}

TEST(CheckpointPath, Segments) {
    const auto def = readDefText(R"({"players": {"spawn": {"x": -10, "y": 1, "z": 0}},
        "checkpoints": [{"start": [0, 5, 0], "end": [10, 5, 0]}, {"start": [10, 7, 0], "end": [10, 7, 0]}]})");
    // The first segment starts at the spawn, so its length is 20 and not 10, and both segments lie
    // at the spawn's height of 1 instead of the checkpoints' own 5 and 7. Coinciding ends give a
    // length of 0.01, which leaves 0 for a checkpoint that does not exist.
    const CheckpointSegment first = def->checkpointSegment(0);
    EXPECT_FLOAT_EQ(first.from.x, -10.0f);
    EXPECT_FLOAT_EQ(first.to.y, 1.0f);
    EXPECT_FLOAT_EQ(first.length, 20.0f);
    const CheckpointSegment second = def->checkpointSegment(1);
    EXPECT_FLOAT_EQ(second.from.y, 1.0f);
    EXPECT_FLOAT_EQ(second.length, 0.01f);
    EXPECT_FLOAT_EQ(def->checkpointSegment(2).length, 0.0f);
}

TEST(CheckpointPath, NextCheckpoints) {
    const auto def = readDefText(R"({"checkpoints": [
        {}, {"exit": {"next": 7}}, {"exit": {"branch": {"whenEndPassed": {"next": 9}, "otherwise": {"next": 1}}}},
        {"exit": {"branch": {"whenEndPassed": {"next": 4}}}}, {"exit": {"never": true, "next": 2}}, {}]})");
    struct Case {
        int checkpoint;
        int whenEndPassed;
        int otherwise;
    };
    // Here -1 stands for no next checkpoint. Without an exit the next index follows, except after
    // the last, 5. A plain next of 7 is outside the six and gives -1, but a branch's numbers come
    // back as written, even 9. "never" wins over the next beside it.
    const Case cases[] = {{0, 1, -1}, {1, -1, -1}, {2, 9, 1}, {3, 4, -1}, {4, -1, -1}, {5, -1, -1}, {6, -1, -1}};
    for (const Case& c : cases) {
        const NextCheckpoints next = def->nextCheckpoints(c.checkpoint);
        EXPECT_EQ(next.whenEndPassed, c.whenEndPassed) << c.checkpoint;
        EXPECT_EQ(next.otherwise, c.otherwise) << c.checkpoint;
    }
    EXPECT_THROW(readDefText(R"({"checkpoints": [{"exit": 3}]})")->nextCheckpoints(0), json::type_error);
}

TEST(CheckpointPath, FloorHeight) {
    const auto def = readDefText(R"({"checkpoints": [
        {"hplanes": [{"quad": [[0, 0], [4, 0], [4, 4], [0, 4]], "y": 5}, {"quad": [[2, 2], [6, 2], [6, 6], [2, 6]], "y": 2},
                     {"quad": [[20, 0], [22, 0], [22, 2], [20, 2]], "y": 7}]},
        {}], "players": {"spawn": {"y": 0.5}}})");
    // The point (3, 3) lies in both of the first two quads and gets 2. Outside all quads the
    // nearest one counts: x 18 is 2 from the third, and x -3 is 3 from the first.
    EXPECT_FLOAT_EQ(def->floorHeightAt(0, 3, 3), 2.0f);
    EXPECT_FLOAT_EQ(def->floorHeightAt(0, 1, 1), 5.0f);
    EXPECT_FLOAT_EQ(def->floorHeightAt(0, 18, 1), 7.0f);
    EXPECT_FLOAT_EQ(def->floorHeightAt(0, -3, 1), 5.0f);
    // Without planes, or without such a checkpoint, the floor is the spawn's height, which is
    // itself 0.1 when not given.
    EXPECT_FLOAT_EQ(def->floorHeightAt(1, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(def->floorHeightAt(9, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(readDefText(R"({"checkpoints": [{}]})")->floorHeightAt(0, 0, 0), 0.1f);
}

}  // namespace
}  // namespace vexa::gameplay
