/*
 * Runs mergePlanesOverlay on a small in-memory stage description and checks its two results: the
 * json it edits in place and the summary text it returns. A test builds its own description with
 * fiveCheckpoints, sends overlay text through merge, then reads the edited json back. Checkpoints,
 * props and enemies are addressed by string keys that become numbers, so several tests turn on how
 * odd keys convert and in what order they are applied. The closing tests cover overlays and
 * descriptions that make the merge throw, and show that edits made before the throw stay.
 */
#include "gameplay/stage/planes_overlay.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// The five leading counts are printed even when zero. This text does not prove that the
// description is unchanged: an hplanes value of {} is stored and still counts as 0 floors.
const char* const kEmptySummary = "0 floors, 0 walls in their checkpoints, 0 props' tops, 0 hit boxes, 0 enemies";

// A description of five checkpoints (two enemies each) and ten props with ids 0 to 9.
json fiveCheckpoints() {
    // There is no "players" member here, so a test about the heroes' start has to add one.
    json d = {{"checkpoints", json::array()}, {"props", json::array()}};
    for (int i = 0; i < 5; ++i) {
        d["checkpoints"].push_back({{"hplanes", json::array()},
                                    {"view", {{"minX", 0}, {"maxX", 10}}},
                                    {"enemies", {{{"pos", {0, 0, 0}}}, {{"pos", {1, 0, 1}}}}}});
    }
    // Ids equal array positions, so the next free number is 10. The tests that add props depend on
    // this.
    for (int i = 0; i < 10; ++i) {
        d["props"].push_back({{"id", i}, {"pos", {i, 0, 0}}, {"half", {1, 1}}, {"height", 1}});
    }
    return d;
}

// The description is taken by reference and keeps whatever the merge did, even if it throws. The
// overlay is parsed first, so malformed text would fail before any edit.
std::string merge(json& d, const char* overlay) {
    return mergePlanesOverlay(d, json::parse(overlay));
}

TEST(PlanesOverlay, Summaries) {
    struct Case {
        const char* overlay;
        const char* summary;
    };
    // Checkpoint keys 7 and -1 fall outside 0 to 4 and count nothing. A bare 5 for hplanes counts
    // as one floor, because a json number has size 1. Empty values can count too: "view": {} is a
    // camera box, "exit": {} an exit and "tops": [] a prop's tops. Of the paired values 2 and 2.5
    // for maxEvilsPerGood, just one is counted. Exits and camera boxes are printed together, so
    // one of them may read 0.
    const Case cases[] = {
        {"{}", kEmptySummary},
        {R"({"checkpoints": {"7": {"hplanes": [1]}, "-1": {"hplanes": [1]}}})", kEmptySummary},
        {R"({"checkpoints": {"0": {"hplanes": {}}}})", kEmptySummary},
        {R"({"checkpoints": {"0": {"hplanes": 5, "vplanes": [1, 2]}}})",
         "1 floors, 2 walls in their checkpoints, 0 props' tops, 0 hit boxes, 0 enemies"},
        {R"({"checkpoints": {"1": {"maxEvilsPerGood": 2}, "2": {"maxEvilsPerGood": 2.5}}})",
         "0 floors, 0 walls in their checkpoints, 0 props' tops, 0 hit boxes, 1 enemies"},
        {R"({"checkpoints": {"0": {"props": [1], "exit": {"next": 2}, "view": {}}, "1": {"props": 3, "exit": 1}}})",
         "0 floors, 0 walls in their checkpoints, 0 props' tops, 0 hit boxes, 0 enemies, 1 checkpoints' props, 1 exits, 1 camera boxes"},
        {R"({"props": {"3": {"box": {"height": 4}}, "4": {"tops": [], "box": 1}}})",
         "0 floors, 0 walls in their checkpoints, 1 props' tops, 2 hit boxes, 0 enemies"},
        {R"({"props": {"10": {"new": {"pos": [0, 0, 0]}}}})", kEmptySummary},
        {R"({"players": {"spawn": {"x": 3}}, "checkpoints": {"0": {"exit": {}}}})",
         "0 floors, 0 walls in their checkpoints, 0 props' tops, 0 hit boxes, 0 enemies, the heroes' start, 1 exits, 0 camera boxes"},
    };
    for (const Case& c : cases) {
        json d = fiveCheckpoints();
        // The last case needs a spawn to merge into. The other cases have it too, and their
        // summaries show that its mere presence is not reported.
        d["players"] = {{"spawn", {{"x", 1}, {"z", 2}}}};
        EXPECT_EQ(merge(d, c.overlay), c.summary) << c.overlay;
    }
}

TEST(PlanesOverlay, EmptyOverlayChangesNothing) {
    json d = fiveCheckpoints();
    const json before = d;
    EXPECT_EQ(merge(d, "{}"), kEmptySummary);
    EXPECT_EQ(d, before);
}

// The summary alone could hide an edit, so the whole description is compared with a copy taken
// before the merge.
TEST(PlanesOverlay, SkippedKeysChangeNothing) {
    json d = fiveCheckpoints();
    const json before = d;
    merge(d, R"({"checkpoints": {"7": {"hplanes": [1]}, "-1": {"hplanes": [1]}}})");
    EXPECT_EQ(d, before);
}

// The floors are replaced without a check of their type: the original array becomes an object in
// one checkpoint and a number in the other.
TEST(PlanesOverlay, FloorsTakeTheValueWhole) {
    json d = fiveCheckpoints();
    merge(d, R"({"checkpoints": {"0": {"hplanes": {}}, "1": {"hplanes": 5}}})");
    EXPECT_EQ(d["checkpoints"][0]["hplanes"], json::object());
    EXPECT_EQ(d["checkpoints"][1]["hplanes"], 5);
}

// A list wins over moves in the same checkpoint. The two enemies become four, and the move of
// enemy 0 to (9, 0, 9) would show in its position and in the count, but it stays at (5, 0, 5) and
// the count is 4.
TEST(PlanesOverlay, EnemyListReplacesAndDropsTheMoves) {
    json d = fiveCheckpoints();
    const std::string summary = merge(d, R"({"checkpoints": {"2": {
        "enemyList": [{"pos": [5, 0, 5]}, {"pos": [6, 0, 6]}, {"pos": [7, 0, 7]}, {"pos": [8, 0, 8], "players": 2}],
        "enemies": {"0": [9, 9, 9]}}}})");
    EXPECT_EQ(summary, "0 floors, 0 walls in their checkpoints, 0 props' tops, 0 hit boxes, 4 enemies");
    const json& ck = d["checkpoints"][2];
    ASSERT_EQ(ck["enemies"].size(), 4u);
    EXPECT_EQ(ck["enemies"][0]["pos"], json({5, 0, 5}));
    EXPECT_EQ(ck["explicitPlayers"], true);
}

TEST(PlanesOverlay, EnemyMovesInKeyOrder) {
    json d = fiveCheckpoints();
    const std::string summary = merge(d, R"({"checkpoints": {"1": {"enemies": {"1": [4, 0, 4], "01": [5, 0, 5], "2": [1, 1, 1]}}}})");
    // "01" and "1" both name enemy 1: applied in key order, so "1" lands last.
    EXPECT_EQ(d["checkpoints"][1]["enemies"][1]["pos"], json({4, 0, 4}));
    // Both spellings of enemy 1 are counted, which gives 2. Key "2" lies past the two enemies and
    // adds nothing.
    EXPECT_EQ(summary, "0 floors, 0 walls in their checkpoints, 0 props' tops, 0 hit boxes, 2 enemies");
    EXPECT_FALSE(d["checkpoints"][1].contains("explicitPlayers"));
}

TEST(PlanesOverlay, ViewMembersMerge) {
    json d = fiveCheckpoints();
    // With its view gone, checkpoint 3 shows that a missing view is created from the overlay's
    // members alone.
    d["checkpoints"][3].erase("view");
    merge(d, R"({"checkpoints": {"0": {"view": {"maxX": 20, "minY": 1}}, "3": {"view": {"minZ": -2}}}})");
    EXPECT_EQ(d["checkpoints"][0]["view"], json({{"minX", 0}, {"maxX", 20}, {"minY", 1}}));
    EXPECT_EQ(d["checkpoints"][3]["view"], json({{"minZ", -2}}));
}

// Key 10 is appended as id 10. Key 12 then takes the next free id, 11, not its own number, and the
// tops under key 11 land on it.
TEST(PlanesOverlay, NewPropsInNumberOrder) {
    json d = fiveCheckpoints();
    const std::string summary = merge(d, R"({"props": {
        "12": {"new": {"pos": [1, 0, 1], "half": [2, 2], "checkpoints": [0, 4.7, 5, -1]}},
        "10": {"new": {"pos": [0, 0, 0], "half": [1, 1], "height": 3}},
        "3": {"new": {"pos": [0, 0, 0], "half": [1, 1]}, "box": {"height": 7}},
        "11": {"tops": [{"quad": [[0, 0], [1, 0], [1, 1], [0, 1]], "y": 1}]}}})");
    ASSERT_EQ(d["props"].size(), 12u);
    const json& first = d["props"][10];
    EXPECT_EQ(first["id"], 10);
    EXPECT_EQ(first["height"], 3);
    // The overlay gave none of these four members, so they are defaults filled in for a new prop.
    EXPECT_EQ(first["result"], -1);
    EXPECT_EQ(first["nAnims"], 0);
    EXPECT_EQ(first["deleted"], false);
    EXPECT_EQ(first["upperPlane"], true);
    EXPECT_FALSE(first.contains("tops"));
    const json& second = d["props"][11];
    EXPECT_EQ(second["id"], 11);
    EXPECT_EQ(second["tops"].size(), 1u);  // the new prop takes its tops under its new id
    // The list [0, 4.7, 5, -1] reaches checkpoints 0 and 4: 4.7 is cut to 4, while 5 and -1 are
    // out of range. The checkpoints store the assigned id 11, not the key 12.
    EXPECT_EQ(d["checkpoints"][0]["props"], json({11}));
    EXPECT_EQ(d["checkpoints"][4]["props"], json({11}));
    EXPECT_EQ(d["props"][3]["height"], 7);  // key 3 only patches the prop of id 3
    EXPECT_EQ(summary, "0 floors, 0 walls in their checkpoints, 1 props' tops, 1 hit boxes, 0 enemies, 2 new props");
}

TEST(PlanesOverlay, EqualNumbersKeepKeyOrder) {
    json d = fiveCheckpoints();
    // "010" sorts before "10": it takes id 10, and "10" then lies below the count.
    merge(d, R"({"props": {"10": {"new": {"pos": [0, 0, 2], "half": [1, 1]}}, "010": {"new": {"pos": [0, 0, 3], "half": [1, 1]}}}})");
    ASSERT_EQ(d["props"].size(), 11u);
    EXPECT_EQ(d["props"][10]["pos"], json({0, 0, 3}));
}

// The start is merged into an existing spawn and never created: x becomes 3 and z keeps its 2.
TEST(PlanesOverlay, HeroesStart) {
    json without = fiveCheckpoints();
    EXPECT_EQ(merge(without, R"({"players": {"spawn": {"x": 3}}})"), kEmptySummary);
    EXPECT_FALSE(without.contains("players"));

    json with = fiveCheckpoints();
    with["players"] = {{"spawn", {{"x", 1}, {"z", 2}}}, {"count", 2}};
    EXPECT_EQ(merge(with, R"({"players": {"spawn": {"x": 3}}})"), std::string(kEmptySummary) + ", the heroes' start");
    EXPECT_EQ(with["players"]["spawn"], json({{"x", 3}, {"z", 2}}));
}

// Messages are compared whole, so a change of wording fails a case even if the merge still throws.
TEST(PlanesOverlay, Errors) {
    struct Case {
        const char* overlay;
        const char* error;
    };
    const Case cases[] = {
        {R"({"checkpoints": {"abc": {}}})", "invalid stoi argument"},
        {R"({"checkpoints": {"99999999999": {}}})", "stoi argument out of range"},
        {R"({"checkpoints": {"0": {"hplanes": [7]}, "1": {"enemies": [1]}}})",
         "[json.exception.invalid_iterator.207] cannot use key() for non-object iterators"},
        {R"({"props": {"zz": {"new": {}}}})", "invalid stoi argument"},
        {R"({"props": {"10": {"new": {"pos": [0, 0, 0], "half": [1, 1], "checkpoints": ["a"]}}}})",
         "[json.exception.type_error.302] type must be number, but is string"},
    };
    for (const Case& c : cases) {
        json d = fiveCheckpoints();
        try {
            merge(d, c.overlay);
            ADD_FAILURE() << c.overlay << " merged";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error) << c.overlay;
        }
    }
}

// Leading digits are enough for a key, so "2abc" edits checkpoint 2. In the second half checkpoint
// 0 is already changed when checkpoint 1 throws. Nothing is rolled back, so a caller that catches
// the error holds a partly merged description.
TEST(PlanesOverlay, KeyWithTrailingTextAndEditsBeforeAnError) {
    json d = fiveCheckpoints();
    merge(d, R"({"checkpoints": {"2abc": {"vplanes": [1]}}})");
    EXPECT_EQ(d["checkpoints"][2]["vplanes"], json({1}));

    json e = fiveCheckpoints();
    EXPECT_THROW(merge(e, R"({"checkpoints": {"0": {"hplanes": [7]}, "1": {"enemies": [1]}}})"), json::invalid_iterator);
    EXPECT_EQ(e["checkpoints"][0]["hplanes"], json({7}));
}

TEST(PlanesOverlay, CheckpointThatIsNotAnObject) {
    json d = fiveCheckpoints();
    d["checkpoints"][1] = 4;
    EXPECT_THROW(merge(d, R"({"checkpoints": {"1": {"hplanes": []}}})"), json::type_error);
}

}  // namespace
}  // namespace vexa::gameplay
