/*
 * Reads and writes the players' key and pad bindings as JSON and checks the results against a
 * prefilled Input. readBindings() changes the bindings in place and lets the JSON library's
 * exception out, so players read before the fault keep their new values. readDefaultBindings() and
 * readUserBindings() turn such a fault into a warning and a false result, and readUserBindings()
 * also keeps the old bindings whole. The writer's tests check the exact layout and read the file
 * back, and the last test covers the names that stand for keys and buttons in it.
 */
#include "io/input/bindings_file.h"
#include "io/input/input.h"
#include "io/input/input_names.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vexa {
namespace {

using test::LogCapture;
using test::TempDir;

// Bindings with a distinct value in every entry, so a test sees exactly what a file changed.
void fillDistinct(Input& input) {
    for (int p = 0; p < 4; ++p) {
        PlayerBindings& b = input.bindings[p];
        // Ten keys to a player, so the step of ten keeps players apart: player 1 has 4..13 and
        // player 2 has 14..23. SDL has a name for each of these codes, which the round trip
        // through the writer needs.
        for (int k = 0; k < KeyBindingCount; ++k) b.keyboard[k] = 4 + p * 10 + k;  // letters and digits
        for (int i = 0; i < PadBindingCount; ++i) {
            // The remainder keeps the number among SDL's named buttons, 0..20. Raw numbers start
            // at 10, so for any one entry the two differ and a value written to the wrong table
            // shows.
            b.padButtons[i] = (p + i) % 21;
            b.rawPadButtons[i] = 10 + p + i;
        }
    }
}

bool sameBindings(const PlayerBindings& a, const PlayerBindings& b) {
    // Compares raw bytes, which suits a struct of plain integer arrays. A member with padding or a
    // pointer would make equal bindings look different.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One file and its effect. expect() edits a copy filled with the same distinct values, so it names
// only what the file changes; whatever it leaves out must keep its old value.
struct ReadCase {
    const char* name;
    const char* file;
    // Expected player 1 from the distinct bindings; players 2-4 stay as they were unless noted.
    void (*expect)(PlayerBindings& player1);
};

// 0 means that no key is bound.
void clearKeyboard(PlayerBindings& b) { std::fill(std::begin(b.keyboard), std::end(b.keyboard), 0); }

// The keyboard and the pad tables follow different rules. A keyboard object replaces all keys, so
// those it does not name become 0, while an absent pad entry keeps its old value. The cases that
// list a player give it a keyboard, even an empty one, because a player without one is a
// structural error.
const ReadCase readCases[] = {
    {"empty keyboard clears only the keys", R"({"players": [{"keyboard": {}}]})", clearKeyboard},
    {"a keyboard without pad keys keeps the pads",
     R"({"players": [{"keyboard": {"up": "W", "jump": "Space", "kick": 5, "run": "nosuchkey"}}]})",
     [](PlayerBindings& b) {
         // Keys are accepted by name only: the number 5 and the unknown name both end as 0, which
         // clearKeyboard() has already set.
         clearKeyboard(b);
         b.keyboard[KeyUp] = SDL_SCANCODE_W;
         b.keyboard[KeyJump] = SDL_SCANCODE_SPACE;
     }},
    {"padButtons by name, wrong kinds -1, absent kept",
     R"({"players": [{"keyboard": {}, "padButtons": {"jump": "a", "pause": "start", "kick": 3}}]})",
     [](PlayerBindings& b) {
         clearKeyboard(b);
         // Names become SDL's button numbers, "a" 0 and "start" 6. The plain number 3 is not taken
         // as a button and gives -1.
         b.padButtons[PadJump] = 0;
         b.padButtons[PadPause] = 6;
         b.padButtons[PadKick] = -1;
     }},
    {"padButtons: the triggers and unknown names",
     R"({"players": [{"keyboard": {}, "padButtons": {"punch": "righttrigger", "run": "lefttrigger", "superBlow": "nosuch", "backJump": null}}]})",
     [](PlayerBindings& b) {
         clearKeyboard(b);
         // SDL treats triggers as axes, not buttons, so they get the two numbers after its last
         // button, 20: 21 for the left and 22 for the right. An explicit null unbinds the action,
         // whereas leaving it out would keep it.
         b.padButtons[PadPunch] = 22;
         b.padButtons[PadRun] = 21;
         b.padButtons[PadSuperBlow] = -1;
         b.padButtons[PadBackJump] = -1;
     }},
    {"padButtons that is not an object changes nothing",
     R"({"players": [{"keyboard": {}, "padButtons": ["a"], "joystickButtons": {"superBlow": 4}}]})", clearKeyboard},
    {"rawPadButtons: 0..31 integers only",
     R"({"players": [{"keyboard": {}, "rawPadButtons": {"run": 31, "jump": 32, "kick": 2.0, "punch": -1, "superBlow": "3", "pause": null}}]})",
     [](PlayerBindings& b) {
         clearKeyboard(b);
         // 31 is the highest number accepted. 32 and -1 are out of range, and 2.0, "3" and null
         // are not integers, so each of them gives -1; backJump is absent and keeps its value.
         b.rawPadButtons[PadRun] = 31;
         b.rawPadButtons[PadJump] = -1;
         b.rawPadButtons[PadKick] = -1;
         b.rawPadButtons[PadPunch] = -1;
         b.rawPadButtons[PadSuperBlow] = -1;
         b.rawPadButtons[PadPause] = -1;
     }},
    {"legacy joystickButtons: missing numbers are the action's index",
     R"({"players": [{"keyboard": {}, "joystickButtons": {"superBlow": 4}}]})",
     [](PlayerBindings& b) {
         clearKeyboard(b);
         // The order is superBlow, punch, kick, jump, backJump, run. Only superBlow is given, so
         // the others take their own index, and 4 appears twice. The second row is the first put
         // through the remap table, where 4 becomes 9 and 5 becomes 10. Pause is not part of the
         // old format and stays as it was.
         const int raw[6] = {4, 1, 2, 3, 4, 5};
         const int pad[6] = {9, 1, 2, 3, 9, 10};
         std::copy(raw, raw + 6, b.rawPadButtons);
         std::copy(pad, pad + 6, b.padButtons);
     }},
    {"legacy joystickButtons: beyond the remap table and unusable numbers",
     R"({"players": [{"keyboard": {}, "joystickButtons": {"superBlow": 11, "punch": 40, "kick": 10, "jump": 6, "backJump": 7, "run": "x"}}]})",
     [](PlayerBindings& b) {
         clearKeyboard(b);
         // 40 is above 31 and "x" is not a number, so both tables get -1 for them; a bad value
         // does not fall back to the index as a missing one does. 11 is a usable raw number but
         // lies past the remap table, so only its pad entry is -1. The others remap as 10 to 5, 6
         // to 4 and 7 to 6.
         const int raw[6] = {11, -1, 10, 6, 7, -1};
         const int pad[6] = {-1, -1, 5, 4, 6, -1};
         std::copy(raw, raw + 6, b.rawPadButtons);
         std::copy(pad, pad + 6, b.padButtons);
     }},
    {"legacy joystickButtons: the old unset row changes nothing",
     R"({"players": [{"keyboard": {}, "joystickButtons": {"superBlow": -1, "punch": 5, "kick": 2, "jump": -1, "backJump": -1, "run": -1}}]})",
     clearKeyboard},
    {"legacy joystickButtons beside padButtons is ignored",
     R"({"players": [{"keyboard": {}, "padButtons": {}, "joystickButtons": {"superBlow": 4}}]})", clearKeyboard},
    {"no players", R"({"buttons": []})", [](PlayerBindings&) {}},
    {"null players", R"({"players": null})", [](PlayerBindings&) {}},
    {"empty players array", R"({"players": []})", [](PlayerBindings&) {}},
    {"empty players object", R"({"players": {}})", [](PlayerBindings&) {}},
};

TEST(BindingsFile, ReadsOverTheBindingsInPlace) {
    for (const ReadCase& c : readCases) {
        TempDir dir;
        test::writeFile(dir / "input.json", c.file);
        Input input;
        fillDistinct(input);
        Input expected;
        fillDistinct(expected);
        // Only player 1 is edited, yet all four are compared below, so a value stored under the
        // wrong player is caught too.
        c.expect(expected.bindings[0]);
        LogCapture log;
        EXPECT_TRUE(input.readBindings(dir / "input.json")) << c.name;
        for (int p = 0; p < 4; ++p) EXPECT_TRUE(sameBindings(input.bindings[p], expected.bindings[p])) << c.name << ", player " << p + 1;
        EXPECT_EQ(log.text(), "") << c.name;
    }
}

TEST(BindingsFile, SixPlayersReadTheFirstFour) {
    TempDir dir;
    std::string players;
    const char* keys[6] = {"A", "B", "C", "D", "E", "F"};
    // Builds one player object for each key, such as {"keyboard": {"up": "A"}}, with a comma
    // before all but the first.
    for (const char* key : keys) players += std::string(players.empty() ? "" : ",") + R"({"keyboard": {"up": ")" + key + R"("}})";
    test::writeFile(dir / "input.json", R"({"players": [)" + players + "]}");
    Input input;
    ASSERT_TRUE(input.readBindings(dir / "input.json"));
    // SDL numbers the letters in sequence, so player p must have A + p. Players five and six are
    // skipped without an error, as there are only four slots.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(input.bindings[p].keyboard[KeyUp], SDL_SCANCODE_A + p);
}

TEST(BindingsFile, MissingFileWarnsAndChangesNothing) {
    TempDir dir;
    Input input;
    fillDistinct(input);
    const PlayerBindings before = input.bindings[0];
    LogCapture log;
    EXPECT_FALSE(input.readBindings(dir / "nothing.json"));
    EXPECT_TRUE(log.contains("[WARN ] input: bindings file missing: " + (dir / "nothing.json").string() + "\n"));
    EXPECT_TRUE(sameBindings(input.bindings[0], before));
}

TEST(BindingsFile, AFolderOfThatNameIsNoFile) {
    TempDir dir;
    // The path exists here, so a reader that asked only for existence would go on and try to parse
    // a folder.
    std::filesystem::create_directories(dir / "input.json");
    Input input;
    LogCapture log;
    EXPECT_FALSE(input.readBindings(dir / "input.json"));
    EXPECT_TRUE(log.contains("input: bindings file missing: "));
}

struct DefaultsCase {
    std::string bytes;  // the file, or "" for none
    std::string first;  // the line before "input: no default bindings", "@" for the path
};

// Defaults that cannot be read are named with the reason, then the run goes on without them.
TEST(BindingsFile, DefaultsThatCannotBeReadAreNamedAndTheRunGoesOn) {
    // The lines are compared whole, so the JSON library's own wording is part of the test and may
    // need updating along with the library. The second text is 13 characters long, hence the error
    // at column 14. The third needs its explicit length, or the string would end before the zero
    // byte, which is byte 3. The last one parses, and fails only when a member is looked up in an
    // array.
    const std::vector<DefaultsCase> cases = {
        {"", "[WARN ] input: bindings file missing: @\n"},
        {"{\"players\": [",
         "[WARN ] input: default bindings @ not read: [json.exception.parse_error.101] parse error at line 1, column "
         "14: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal\n"},
        {std::string("{}\0x", 4),
         "[WARN ] input: default bindings @ not read: [json.exception.parse_error.101] parse error at byte 3: syntax "
         "error while parsing value - a zero byte in the text\n"},
        {"[]",
         "[WARN ] input: default bindings @ not read: [json.exception.type_error.306] cannot use value() with "
         "array\n"},
    };
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.first);
        TempDir dir;
        const auto path = dir / "gamedata" / "input_default.json";
        if (!c.bytes.empty()) {
            test::writeFile(path, c.bytes);
        }
        Input input;
        LogCapture log;
        EXPECT_FALSE(readDefaultBindings(input, path));
        std::string first = c.first;
        // Each case has its own temporary folder, so the path can only be put in at run time.
        first.replace(first.find('@'), 1, path.string());
        // Comparing the full log also fixes the order, the reason first and then the consequence,
        // and rules out further lines.
        EXPECT_EQ(log.text(), first + "[WARN ] input: no default bindings\n");
    }
}

TEST(BindingsFile, ThePacksDefaultsBindEveryPlayer) {
    Input input;
    LogCapture log;
    ASSERT_TRUE(readDefaultBindings(input, test::packAssets() / "gamedata" / "input_default.json"));
    EXPECT_EQ(log.text(), "");
    for (int p = 0; p < 4; ++p) {
        const PlayerBindings& b = input.bindings[p];
        for (int k = 0; k < KeyBindingCount; ++k) {
            // The pack's defaults give keys to the first two players only; players 3 and 4 have
            // none and rely on a pad, which is bound for all four.
            if (p < 2)
                EXPECT_GT(b.keyboard[k], 0) << "player " << p + 1 << " key " << keyBindingNames[k];
            else
                EXPECT_EQ(b.keyboard[k], 0);
        }
        for (int i = 0; i < PadBindingCount; ++i) {
            EXPECT_GE(b.padButtons[i], 0) << padBindingNames[i];
            EXPECT_GE(b.rawPadButtons[i], 0) << padBindingNames[i];
        }
        EXPECT_EQ(b.padButtons[PadPause], SDL_CONTROLLER_BUTTON_START);
    }
}

// Files whose structure is wrong: the reader raises the JSON library's error.
const char* const structuralErrors[] = {
    "not json",
    "// comment\n{}",
    R"({"players": [{"keyboard": {}}])",
    "[1]",
    "null",
    R"({"players": 3})",
    R"({"players": "x"})",
    R"({"players": {"a": {"keyboard": {}}}})",
    R"({"players": [5]})",
    R"({"players": [null]})",
    R"({"players": [{}]})",
    R"({"players": [{"keyboard": []}]})",
    R"({"players": [{"keyboard": null}]})",
    R"({"players": [{"keyboard": "W"}]})",
};

TEST(BindingsFile, StructuralErrorsRaise) {
    for (const char* text : structuralErrors) {
        TempDir dir;
        test::writeFile(dir / "input.json", text);
        Input input;
        // The base exception type covers both kinds of fault in the list, text that does not parse
        // and valid JSON of the wrong shape. Compare the cases above: null or empty players are
        // accepted, but a listed player must be an object with a keyboard object.
        EXPECT_THROW(input.readBindings(dir / "input.json"), nlohmann::json::exception) << text;
    }
}

TEST(BindingsFile, PlayersBeforeAStructuralErrorStayApplied) {
    TempDir dir;
    test::writeFile(dir / "input.json", R"({"players": [{"keyboard": {"up": "W"}}, 7]})");
    Input input;
    // Player 1 is stored before the 7 is reached, and the exception undoes nothing. A caller that
    // needs all or nothing has to use readUserBindings().
    EXPECT_THROW(input.readBindings(dir / "input.json"), nlohmann::json::exception);
    EXPECT_EQ(input.bindings[0].keyboard[KeyUp], SDL_SCANCODE_W);
}

// The player's own file must not end every start: a structural error keeps the bindings whole.
TEST(UserBindings, StructuralErrorWarnsAndKeepsTheBindings) {
    for (const char* text : structuralErrors) {
        TempDir dir;
        const std::string body = text;
        test::writeFile(dir / "input.json", body);
        Input input;
        fillDistinct(input);
        Input expected;
        fillDistinct(expected);
        LogCapture log;
        EXPECT_FALSE(readUserBindings(input, dir / "input.json")) << text;
        EXPECT_TRUE(log.contains("[WARN ] input: user bindings " + (dir / "input.json").string())) << text;
        EXPECT_TRUE(log.contains("[json.exception.")) << text;  // the parser's own message
        // All four players are compared, because a fault may come after some of them were read.
        for (int p = 0; p < 4; ++p) EXPECT_TRUE(sameBindings(input.bindings[p], expected.bindings[p])) << text;
        EXPECT_EQ(test::readFile(dir / "input.json"), body) << "the bad file stays as it is";
    }
}

// readBindings() alone would leave W bound here. The distinct values of player 1 are the letters A
// to J, so a W that got through would show.
TEST(UserBindings, AnErrorAfterAGoodPlayerKeepsTheOldBindingsToo) {
    TempDir dir;
    test::writeFile(dir / "input.json", R"({"players": [{"keyboard": {"up": "W"}}, 7]})");
    Input input;
    fillDistinct(input);
    Input expected;
    fillDistinct(expected);
    EXPECT_FALSE(readUserBindings(input, dir / "input.json"));
    EXPECT_TRUE(sameBindings(input.bindings[0], expected.bindings[0]));
}

// The warning is not limited to once in a run: each read of the bad file reports it, so a player
// who edits the file and loads it again still hears of the error.
TEST(UserBindings, EveryReReadWarnsAgain) {
    TempDir dir;
    test::writeFile(dir / "input.json", "{");
    Input input;
    LogCapture log;
    readUserBindings(input, dir / "input.json");
    readUserBindings(input, dir / "input.json");
    EXPECT_EQ(log.count("input: user bindings "), 2u);
}

TEST(UserBindings, AGoodFileIsAppliedAndAMistypedValueReadsAsNone) {
    TempDir dir;
    test::writeFile(dir / "input.json",
                    R"({"players": [{"keyboard": {"up": 5, "down": "S"}, "rawPadButtons": {"jump": "2"}}]})");
    Input input;
    fillDistinct(input);
    LogCapture log;
    // A wrong type inside a sound structure is no error: the entry reads as unbound, 0 for a key
    // and -1 for a raw button, and the rest of the file still applies.
    EXPECT_TRUE(readUserBindings(input, dir / "input.json"));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(input.bindings[0].keyboard[KeyUp], 0);
    EXPECT_EQ(input.bindings[0].keyboard[KeyDown], SDL_SCANCODE_S);
    EXPECT_EQ(input.bindings[0].rawPadButtons[PadJump], -1);
}

TEST(UserBindings, MissingFileIsFalseWithTheMissingWarning) {
    TempDir dir;
    Input input;
    LogCapture log;
    EXPECT_FALSE(readUserBindings(input, dir / "input.json"));
    EXPECT_TRUE(log.contains("input: bindings file missing: "));
}

TEST(BindingsWriter, WritesWhatReadsBack) {
    TempDir dir;
    Input input;
    fillDistinct(input);
    // The changed entries add what fillDistinct() leaves out: both triggers, which are written by
    // name, and unbound entries, which must come back as the same 0 or -1.
    input.bindings[0].padButtons[PadPunch] = PadRightTrigger;
    input.bindings[0].padButtons[PadKick] = PadLeftTrigger;
    input.bindings[1].padButtons[PadRun] = -1;
    input.bindings[1].rawPadButtons[PadPause] = -1;
    input.bindings[2].keyboard[KeyRun] = 0;
    ASSERT_TRUE(input.writeBindings(dir / "input.json"));
    Input back;
    ASSERT_TRUE(back.readBindings(dir / "input.json"));
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(sameBindings(back.bindings[p], input.bindings[p])) << p;
    EXPECT_EQ(back.bindings[0].padButtons[PadPunch], 22);
}

TEST(BindingsWriter, EntriesWithoutANameReadBackAsNone) {
    // These values cannot survive the trip, since the file stores keys and pad buttons by name and
    // none of the three has one.
    TempDir dir;
    Input input;
    input.bindings[0].keyboard[KeyUp] = 300;  // SDL has no name for it
    input.bindings[0].padButtons[PadJump] = 23;
    input.bindings[0].padButtons[PadKick] = -7;
    input.writeBindings(dir / "input.json");
    Input back;
    // Filling the target first shows that the 0 and the -1 come from the file and are not just
    // left over from a new Input.
    fillDistinct(back);
    back.readBindings(dir / "input.json");
    EXPECT_EQ(back.bindings[0].keyboard[KeyUp], 0);
    EXPECT_EQ(back.bindings[0].padButtons[PadJump], -1);
    EXPECT_EQ(back.bindings[0].padButtons[PadKick], -1);
}

TEST(BindingsWriter, LayoutIsOneSpaceSortedWithoutAFinalNewline) {
    TempDir dir;
    Input input;
    input.bindings[0].keyboard[KeyJump] = SDL_SCANCODE_SPACE;
    input.bindings[0].padButtons[PadJump] = SDL_CONTROLLER_BUTTON_A;
    input.bindings[0].rawPadButtons[PadJump] = 2;
    input.writeBindings(dir / "input.json");
    const std::string text = test::readFile(dir / "input.json");
    // The members of each object come out in alphabetical order, as the JSON library keeps them,
    // while the buttons array keeps the order of the actions. Unbound entries are written as null
    // and not left out.
    const std::string head =
        "{\n \"buttons\": [\n  \"superBlow\",\n  \"punch\",\n  \"kick\",\n  \"jump\",\n  \"backJump\",\n  \"run\"\n ],\n"
        " \"players\": [\n  {\n   \"keyboard\": {\n    \"backJump\": null,\n    \"down\": null,\n    \"jump\": \"Space\",\n"
        "    \"kick\": null,\n    \"left\": null,\n    \"punch\": null,\n    \"right\": null,\n    \"run\": null,\n"
        "    \"superBlow\": null,\n    \"up\": null\n   },\n   \"padButtons\": {\n    \"backJump\": null,\n"
        "    \"jump\": \"a\",\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Raw buttons have no names and are written as plain numbers.
    EXPECT_NE(text.find("   \"rawPadButtons\": {\n    \"backJump\": null,\n    \"jump\": 2,\n"), std::string::npos);
    // The old table is read but not written, so saving moves a player's file to the two newer
    // tables.
    EXPECT_EQ(text.find("joystickButtons"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
    // All four players are written, even those with nothing bound.
    EXPECT_EQ(nlohmann::json::parse(text)["players"].size(), 4u);
}

TEST(BindingsWriter, AFileThatCannotBeCreatedIsStillTrueAndSilent) {
    TempDir dir;
    Input input;
    LogCapture log;
    EXPECT_TRUE(input.writeBindings(dir / "no" / "such" / "input.json"));
    // The writer does not create missing folders.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    EXPECT_EQ(log.text(), "");
}

TEST(InputNames, Conversions) {
    EXPECT_TRUE(scancodeToJson(0).is_null());
    EXPECT_EQ(scancodeToJson(SDL_SCANCODE_SPACE), "Space");
    EXPECT_EQ(scancodeToJson(300), "");
    EXPECT_EQ(scancodeFromJson("Return"), SDL_SCANCODE_RETURN);
    EXPECT_EQ(scancodeFromJson("nosuchkey"), 0);
    // 40 is the scancode of Return, yet a number is refused even when it would be valid: only
    // names count.
    EXPECT_EQ(scancodeFromJson(40), 0);
    EXPECT_EQ(scancodeFromJson(nullptr), 0);
    struct Case {
        int button;
        const char* name;
    };
    const Case cases[] = {{0, "a"}, {6, "start"}, {15, "misc1"}, {20, "touchpad"}, {21, "lefttrigger"}, {22, "righttrigger"}};
    // Checks both directions for each pair, so a name that is written also reads back as the same
    // number. 20 is SDL's last button, and 21 and 22 are the triggers.
    for (const Case& c : cases) {
        EXPECT_EQ(padButtonName(c.button), c.name);
        EXPECT_EQ(padButtonFromName(c.name), c.button);
    }
    // -1 and 23 lie just outside the named range on either side.
    EXPECT_EQ(padButtonName(-1), "");
    EXPECT_EQ(padButtonName(23), "");
    EXPECT_EQ(padButtonFromName("nosuch"), -1);
    EXPECT_EQ(padButtonFromName("LeftTrigger"), -1);  // the trigger names are exact
}

}  // namespace
}  // namespace vexa
