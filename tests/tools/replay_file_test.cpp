/*
 * Tests the recording format apart from the recorder that uses it: inputs packed into 64-bit
 * words, the time and name of a recording, its text layout and the reader. replayText turns a JSON
 * document into text, and readReplay takes the parsed JSON back into plain fields, so the golden
 * test runs the two as a round trip. The reader is lenient with absent fields and oversized
 * numbers, but wrong types and bad digests end in an exception. The functions work on their
 * arguments alone, so the tests need no fixture and no order.
 */
#include "tools/replay_file.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::gameplay {
namespace {

TEST(ReplayFile, PackedInput) {
    struct Case {
        const char* what;
        int player;     // -1: nobody presses anything
        bool pause;
        uint64_t bits;
    };
    // A player takes ten bits, so run, bit 9, is bit 39 for player 3, and the pause edge sits
    // above the four players at bit 40 (1099511627776 = 2^40). These positions are stored in
    // recordings, so moving one changes the meaning of existing files.
    const Case cases[] = {
        {"nobody", -1, false, 0},
        {"player 3 runs", 3, false, 549755813888ull},
        {"a pause edge alone", -1, true, 1099511627776ull},
        {"player 0 runs and pauses", 0, true, (1ull << 9) | (1ull << 40)},
    };
    for (const Case& c : cases) {
        PlayerInput inputs[4];
        if (c.player >= 0) {
            inputs[c.player].run = true;
        }
        EXPECT_EQ(packInput(inputs, c.pause), c.bits) << c.what;
        PlayerInput back[4];
        // Starts as the opposite of the expected value, so unpackInput has to write it in both
        // cases.
        bool pause = !c.pause;
        unpackInput(c.bits, back, pause);
        EXPECT_EQ(pause, c.pause) << c.what;
        EXPECT_EQ(packInput(back, pause), c.bits) << c.what;
    }
    PlayerInput first[4];
    first[0].right = true;
    first[1].left = true;
    first[2].jump = true;
    // right is bit 0 of player 0, left is bit 1 of player 1 (10 + 1) and jump is bit 7 of player 2
    // (20 + 7).
    EXPECT_EQ(packInput(first, false), 1ull | (1ull << 11) | (1ull << 27));
}

TEST(ReplayFile, StepTimeAndName) {
    // 125 steps are 2.08 s and the fraction is cut off. Minutes are not padded and do not turn
    // into hours, as 36000 steps show.
    EXPECT_EQ(formatStepTime(125, 1.0f / 60.0f), "0:02");
    EXPECT_EQ(formatStepTime(3600, 1.0f / 60.0f), "1:00");
    EXPECT_EQ(formatStepTime(0, 1.0f / 60.0f), "0:00");
    EXPECT_EQ(formatStepTime(36000, 1.0f / 60.0f), "10:00");

    // The slot has a hero but is not active, and that decides: it counts as nobody.
    const nlohmann::json nobody = {{"numPlayers", 0}, {"slots", {{{"active", false}, {"hero", "max"}}}}};
    EXPECT_EQ(replayFileName("stage1", nobody, "20261227-003000"), "stage1_nobody_20261227-003000.vexarec.json");
    const nlohmann::json two = {{"slots",
                                 {{{"active", true}, {"hero", "max"}},
                                  {{"active", false}, {"hero", "bruce"}},
                                  {{"active", true}, {"hero", "lisa"}},
                                  {{"active", true}}}}};
    // The inactive slot is left out, and an active one without a hero appears as "x".
    EXPECT_EQ(replayHeroes(two), "max-lisa-x");
    EXPECT_EQ(replayHeroes(nlohmann::json::object()), "nobody");
}

// A document as the recorder builds it: header, then the recorded parts.
nlohmann::json sampleDocument() {
    // In these nested braces nlohmann::json makes an object of a list whose entries are all pairs
    // led by a string, and an array of other lists. So "inputs" and "checks" become arrays of
    // pairs.
    nlohmann::json doc = {
        {"format", "vexarec 1"},
        {"date", "2026-12-27 00:30:00"},
        {"stage", "stage1"},
        {"dt", static_cast<double>(1.0f / 60.0f)},
        {"settings", {{"difficulty", 1}, {"violence", 3}, {"lives", 3}, {"credits", 2}}},
        {"env", {{"VEXA_PLAYERS", "1"}}},
        {"seed", 777u},
        {"players", {{"numPlayers", 1}, {"slots", {{{"active", true}, {"hero", "max"}, {"skin", "max"}}}}}},
        {"steps", 120},
        {"length", "0:02"},
        {"inputs", {{95, 0}, {25, 549755813888ull}}},
        {"checks", {{60, "00000000000000ab"}, {120, "b27430738046e44d"}}},
    };
    return doc;
}

TEST(ReplayFile, GoldenLayout) {
    // The keys come out in alphabetical order, the order of nlohmann::json's default object, and
    // not as sampleDocument lists them. "inputs" and "checks" get one line per entry; the other
    // values stay compact on theirs.
    const std::string golden =
        "{\r\n"
        "  \"checks\": [\r\n"
        "    [60,\"00000000000000ab\"],\r\n"
        "    [120,\"b27430738046e44d\"]\r\n"
        "  ],\r\n"
        "  \"date\": \"2026-12-27 00:30:00\",\r\n"
        "  \"dt\": 0.01666666753590107,\r\n"
        "  \"env\": {\"VEXA_PLAYERS\":\"1\"},\r\n"
        "  \"format\": \"vexarec 1\",\r\n"
        "  \"inputs\": [\r\n"
        "    [95,0],\r\n"
        "    [25,549755813888]\r\n"
        "  ],\r\n"
        "  \"length\": \"0:02\",\r\n"
        "  \"players\": {\"numPlayers\":1,\"slots\":[{\"active\":true,\"hero\":\"max\",\"skin\":\"max\"}]},\r\n"
        "  \"seed\": 777,\r\n"
        "  \"settings\": {\"credits\":2,\"difficulty\":1,\"lives\":3,\"violence\":3},\r\n"
        "  \"stage\": \"stage1\",\r\n"
        "  \"steps\": 120\r\n"
        "}\r\n";
    const std::string text = replayText(sampleDocument());
    EXPECT_EQ(text, golden);

    nlohmann::json empty = sampleDocument();
    empty["checks"] = nlohmann::json::array();
    // Without entries the brackets stay on one line.
    EXPECT_NE(replayText(empty).find("  \"checks\": [],\r\n"), std::string::npos);

    // Read back with either line end.
    std::string lf;
    // Drops the carriage returns, which are mere whitespace to JSON, as an editor changing the
    // line ends would.
    for (char c : text) {
        if (c != '\r') {
            lf += c;
        }
    }
    for (const std::string& version : {text, lf}) {
        const ReplayData data = readReplay(nlohmann::json::parse(version));
        EXPECT_EQ(data.format, "vexarec 1");
        EXPECT_EQ(data.stage, "stage1");
        // Exact equality holds because the float was written as a double with enough digits to
        // come back as the same float.
        EXPECT_EQ(data.dt, 1.0f / 60.0f);
        EXPECT_EQ(data.seed, 777u);
        ASSERT_EQ(data.runs.size(), 2u);
        EXPECT_EQ(data.runs[1].count, 25);
        EXPECT_EQ(data.runs[1].bits, 549755813888ull);
        ASSERT_EQ(data.checks.size(), 2u);
        EXPECT_EQ(data.checks[1].step, 120);
        // The digest is stored as hexadecimal text and read back as a 64-bit number.
        EXPECT_EQ(data.checks[1].digest, 0xb27430738046e44dull);
        EXPECT_EQ(data.difficulty, 1);
        EXPECT_EQ(data.violence, 3);
        EXPECT_EQ(data.env, (nlohmann::json{{"VEXA_PLAYERS", "1"}}));
        EXPECT_EQ(data.playersText, sampleDocument()["players"].dump());
    }
}

TEST(ReplayFile, ReaderDefaults) {
    const ReplayData data = readReplay(nlohmann::json::object());
    EXPECT_EQ(data.format, "");
    EXPECT_EQ(data.stage, "");
    EXPECT_EQ(data.dt, 1.0f / 60.0f);
    EXPECT_EQ(data.seed, 0u);
    EXPECT_EQ(data.playersText, "{}");
    EXPECT_TRUE(data.runs.empty());
    EXPECT_TRUE(data.checks.empty());
    // An absent difficulty stays empty instead of becoming 0, so it can be told from a recorded
    // one.
    EXPECT_FALSE(data.difficulty.has_value());
    EXPECT_EQ(data.env, nlohmann::json::object());

    // A check's step may be a float (truncated) or a boolean (0 or 1).
    const ReplayData loose = readReplay(nlohmann::json::parse(R"({"checks":[[60.9,"1"],[true,"2"]]})"));
    ASSERT_EQ(loose.checks.size(), 2u);
    EXPECT_EQ(loose.checks[0].step, 60);
    EXPECT_EQ(loose.checks[1].step, 1);

    // Floats beyond an integer field's range saturate instead of overflowing the conversion.
    const ReplayData wide = readReplay(nlohmann::json::parse(
        R"({"seed":-3.5,"inputs":[[1e20,-1e30],[-1e20,1e30]],"checks":[[1e300,"1"]],"settings":{"difficulty":-1e12}})"));
    // The limits are those of the target type: a count stops at the ends of int32, while the
    // unsigned seed and input bits stop at 0 below and, for the bits, at UINT64_MAX above.
    ASSERT_EQ(wide.runs.size(), 2u);
    EXPECT_EQ(wide.seed, 0u);
    EXPECT_EQ(wide.runs[0].count, INT32_MAX);
    EXPECT_EQ(wide.runs[0].bits, 0u);
    EXPECT_EQ(wide.runs[1].count, INT32_MIN);
    EXPECT_EQ(wide.runs[1].bits, UINT64_MAX);
    EXPECT_EQ(wide.checks[0].step, INT32_MAX);
    EXPECT_EQ(wide.difficulty, INT32_MIN);
    // The cast comes before the multiplication, which would overflow an int. These 8589934588
    // steps would be 143165576 s at an exact 1/60, or 2386092:56; in float the result is 143165584
    // s, hence 2386093:04.
    EXPECT_EQ(formatStepTime(int64_t(INT32_MAX) * 4, 1.0f / 60.0f), "2386093:04");  // in float seconds
}

TEST(ReplayFile, ReaderFatalEnds) {
    struct Case {
        const char* file;
        const char* error;  // a part of the message
    };
    // Each file is valid JSON, so the errors come from readReplay and not from the parser. The
    // last digest has 17 hexadecimal digits and is 2^64, one more than 64 bits hold.
    const Case cases[] = {
        {R"({"dt":"fast"})", "type must be number"},
        {R"([1,2])", "cannot use value()"},
        {R"({"inputs":[[5]]})", "out of range"},
        {R"({"inputs":{"a":[1,2]}})", "incompatible ReferenceType"},
        {R"({"checks":[[60,5]]})", "type must be string"},
        {R"({"checks":[[60,"zz"]]})", "invalid stoull argument"},
        {R"({"checks":[[60,"10000000000000000"]]})", "stoull argument out of range"},
    };
    for (const Case& c : cases) {
        try {
            readReplay(nlohmann::json::parse(c.file));
            // Reached when nothing was thrown; it records the failure and the loop goes on to the
            // next file.
            ADD_FAILURE() << c.file << " was read";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.file << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay
