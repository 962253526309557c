#include "tools/recorder.h"

#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "state/game_context.h"
#include "support/test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vexa::gameplay {
namespace {

using test::LogCapture;
using test::ScopedEnv;
using test::TempDir;

// The digests are fixed values because recordings store them: a change in what is hashed, or in
// which order, makes existing recordings diverge at their first check.
TEST(StateDigest, Vectors) {
    GameContext context;
    Stage stage(context, "digest");
    StageWorld& w = stage.world;
    w.random = 0;
    w.playerCount = 0;
    // Clears the slots so that the first vector does not depend on the starting points, lives or
    // credits of a new world.
    for (PlayerSlot& slot : w.players) {
        slot.points = slot.lives = slot.credits = 0;
    }
    EXPECT_EQ(Recorder::stateDigest(w), 0x306c537b2ff38983ull);

    Hero hero(&w, nullptr, nullptr, 0, {1.0f, 0.0f, -2.5f}, 0.0f);
    // Set again after construction, as are life and the enemy's fields, so the vector rests on
    // these values and not on what the constructor makes of its arguments.
    hero.position = {1.0f, 0.0f, -2.5f};
    hero.life = 100;
    EnemySpawn spawn;
    spawn.pos = {3.0f, 0.0f, -4.0f};
    spawn.life = 60;
    Enemy enemy(&w, nullptr, nullptr, spawn);
    enemy.position = {3.0f, 0.0f, -4.0f};
    enemy.life = 60;
    w.random = 12345;
    w.playerCount = 1;
    w.heroes = {&hero};
    w.enemies = {&enemy};
    w.players[0].points = 1500;
    w.players[0].lives = 3;
    w.players[0].credits = 3;
    EXPECT_EQ(Recorder::stateDigest(w), 0xb27430738046e44dull);

    // The edge values: the largest random state, a negative life, and an enemy list that is empty
    // while a hero is still there.
    w.random = 0xFFFFFFFFu;
    hero.life = -5;
    w.enemies.clear();
    w.players[0].points = 0;
    EXPECT_EQ(Recorder::stateDigest(w), 0x4384e61be1a87e52ull);
}

// Every test records into its own folder, so VEXA_RECORD (read once a run) is always set.
class RecorderTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so dir_ exists before record_ asks it
    // for a path. A null value leaves the variable unset, which shields the tests from the
    // environment they are started in.
    RecorderTest() : record_("VEXA_RECORD", (dir_ / "rec").c_str()), replay_("VEXA_REPLAY", nullptr),
                     autoplay_("VEXA_AUTOPLAY", nullptr), players_("VEXA_PLAYERS", nullptr) {
        // Runs after stage has been built from context, so the settings are there for
        // Recorder::open but not yet for the Stage constructor.
        context.settings = &settings;
    }

    // A file of the given text, named by VEXA_REPLAY for the life of the fixture.
    std::unique_ptr<Recorder> openFile(const std::string& text, const std::string& stageName = "stage1") {
        const auto path = dir_ / "replay.vexarec.json";
        test::writeFile(path, text);
        file_.reset();  // puts back the unset value before the next file is named
        // Assigning over a live guard would build the new one first and then let the old one's
        // destructor unset the variable again, and open would record instead of replaying.
        file_ = std::make_unique<ScopedEnv>("VEXA_REPLAY", path.c_str());
        // VEXA_RECORD is set at this point as well; the replay takes precedence.
        return Recorder::open(context, stageName);
    }
    std::string path() const { return (dir_ / "replay.vexarec.json").string(); }

    // Declared first and so destroyed last, after the guards whose paths point into it.
    TempDir dir_;
    ScopedEnv record_, replay_, autoplay_, players_;
    std::unique_ptr<ScopedEnv> file_;
    Settings settings;
    GameContext context;
    Stage stage{context, "stage1"};
};

// A game for the recorder: each step moves the random state by its input bits.
void playStep(Recorder& r, StageWorld& w, const PlayerInput live[4], int changeAfter = -1) {
    PlayerInput out[4];
    bool pause = false;
    for (int p = 0; p < 4; ++p) {
        // The world keeps pointers to the caller's array, which therefore has to outlive the step.
        w.playerInputs[p] = &live[p];
    }
    // False means the replay is over: neither the state nor the checks may move any more.
    if (!r.syncInput(w, false, out, pause)) {
        return;
    }
    // A linear congruential step in wrapping unsigned arithmetic. Player 0's run key adds 7, so a
    // single lost key press changes each later state.
    w.random = w.random * 214013u + 2531011u + (out[0].run ? 7u : 0u);
    // syncInput has already counted the current step, so with changeAfter 59 the first altered
    // state is that of step 60, just before its check.
    if (changeAfter >= 0 && r.steps > changeAfter) {
        w.random ^= 1u;
    }
    r.check(w);
}

TEST_F(RecorderTest, RecordingWritesItsFileOnDestruction) {
    LogCapture log;
    stage.world.players[0] = {"max", "max", 100, 0, 3, 2, true, {}};
    // Slot 1 stays unused: the file name below has to skip the gap and take the hero's name, not
    // the skin's.
    stage.world.players[2] = {"lisa", "lisa_red", 100, 0, 3, 2, true, {}};
    {
        std::unique_ptr<Recorder> r = Recorder::open(context, "stage1");
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->recording());
        EXPECT_TRUE(log.contains("record: stage stage1 is recorded (a step = 0.0167 s, the frame rate capped at 60)"));
        uint32_t seed = 777;
        // When recording, the seed passes from the game into the recorder; a replay sends it the
        // other way.
        r->syncSeed(seed);
        EXPECT_EQ(r->seed, 777u);
        r->syncPlayers(stage.world);
        PlayerInput live[4];
        for (int i = 0; i < 125; ++i) {
            // Steps 1 to 95 have no key and steps 96 to 125 have run held, so equal neighbours
            // fold into two runs of 95 and 30.
            live[3].run = i >= 95;
            playStep(*r, stage.world, live);
        }
        ASSERT_EQ(r->runs.size(), 2u);
        EXPECT_EQ(r->runs[0].count, 95);
        // 2^39: ten bits per player, and run is bit 9 of player 3's ten, 3 * 10 + 9.
        EXPECT_EQ(r->runs[1].bits, 549755813888ull);
        // 125 steps pass the checks at 60 and 120; the five steps after the last check have none.
        ASSERT_EQ(r->checks.size(), 2u);
        EXPECT_EQ(r->checks[1].step, 120);
    }
    const auto folder = dir_ / "rec";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::path written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        written = entry.path();
    }
    const std::string name = written.filename().string();
    // Only the start is compared, since a time of writing follows the heroes.
    EXPECT_EQ(name.rfind("stage1_max-lisa_", 0), 0u) << name;
    EXPECT_TRUE(log.contains("record: stage stage1 - 125 steps (0:02), 2 input runs -> " + written.string()));
    const std::string text = test::readFile(written);
    EXPECT_EQ(text.substr(0, 3), "{\r\n");
    EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
    const nlohmann::json doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["steps"], 125);
    EXPECT_EQ(doc["length"], "0:02");
    EXPECT_EQ(doc["seed"], 777);
    EXPECT_EQ(doc["players"]["slots"][2]["skin"], "lisa_red");
    EXPECT_EQ(doc["settings"]["difficulty"], settings.difficulty);
    // The step time is a float widened to double, which prints these digits; 1/60 computed as a
    // double would read 0.016666666666666666.
    EXPECT_NE(text.find("  \"dt\": 0.01666666753590107,\r\n"), std::string::npos);
}

TEST_F(RecorderTest, FewStepsAndNone) {
    {
        std::unique_ptr<Recorder> r = Recorder::open(context, "stage1");
        PlayerInput live[4];
        for (int i = 0; i < 59; ++i) {
            playStep(*r, stage.world, live);
        }
        // 59 steps are one short of the first check. The next step brings it.
        EXPECT_TRUE(r->checks.empty());
        playStep(*r, stage.world, live);
        ASSERT_EQ(r->checks.size(), 1u);
        EXPECT_EQ(r->checks[0].step, 60);
    }
    { std::unique_ptr<Recorder> left = Recorder::open(context, "stage2"); }  // left before its first step
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "rec")) {
        // No slot was made active, so the name says "nobody".
        EXPECT_EQ(entry.path().filename().string().rfind("stage1_nobody_", 0), 0u);
        ++files;
    }
    // The recorder for stage2 took no step and so left no file behind.
    EXPECT_EQ(files, 1);
}

TEST_F(RecorderTest, ReaderTable) {
    struct Case {
        const char* what;
        std::string file;
        bool accepted;
        std::string line;
    };
    // The expected lines are the beginnings or parts of a message. In the backslash case the empty
    // first slot is valid, so the error has to name slot 1, and the JSON escape shows up in the
    // log as a single backslash.
    const Case cases[] = {
        {"broken JSON", "{\"format\":", false, "replay: " + path() + " unreadable: [json.exception.parse_error"},
        {"another format", R"({"format":"vexarec 2","stage":"stage1"})", false,
         "replay: " + path() + " is not a recording (vexarec 1)"},
        {"another stage", R"({"format":"vexarec 1","stage":"stage2"})", false,
         "replay: " + path() + " records stage stage2, this is stage1: not played"},
        {"a hero outside the folder",
         R"({"format":"vexarec 1","stage":"stage1","players":{"slots":[{"hero":"../x"}]}})", false,
         "replay: " + path() + " unreadable: slot 0 hero \"../x\" is not a plain file name"},
        {"a skin with a backslash",
         R"({"format":"vexarec 1","stage":"stage1","players":{"slots":[{},{"skin":"a\\b"}]}})", false,
         "replay: " + path() + " unreadable: slot 1 skin \"a\\b\" is not a plain file name"},
        {"no inputs", R"({"format":"vexarec 1","stage":"stage1","seed":9})", true,
         "replay: " + path() + " - stage stage1, 0 steps (0:00), 0 checks, seed 9"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::unique_ptr<Recorder> r = openFile(c.file);
        EXPECT_EQ(r != nullptr, c.accepted) << c.what;
        EXPECT_TRUE(log.contains(c.line)) << c.what << "\n" << log.text();
        EXPECT_FALSE(log.contains("record: stage")) << c.what;  // a refused file is not recorded either
    }

    file_.reset();
    LogCapture missing;
    const ScopedEnv gone("VEXA_REPLAY", (dir_ / "none.json").c_str());
    EXPECT_EQ(Recorder::open(context, "stage1"), nullptr);
    // The line is matched up to the colon, as the reason after it is not part of the test.
    EXPECT_TRUE(missing.contains("replay: " + (dir_ / "none.json").string() + " unreadable: "));
}

TEST_F(RecorderTest, NoInputsIsOverAtOnce) {
    LogCapture log;
    std::unique_ptr<Recorder> r = openFile(R"({"format":"vexarec 1","stage":"stage1"})");
    ASSERT_NE(r, nullptr);
    PlayerInput out[4];
    bool pause = false;
    EXPECT_FALSE(r->syncInput(stage.world, false, out, pause));
    // Asking again after the end still gives false but must not log the end a second time.
    EXPECT_FALSE(r->syncInput(stage.world, false, out, pause));
    EXPECT_TRUE(r->over());
    EXPECT_EQ(log.count("replay: over at step 0 (0:00), all 0 checks matched"), 1u);
}

TEST_F(RecorderTest, WarningsEach) {
    // The file leaves out violence, which the warning shows as -1.
    const std::string file =
        R"({"format":"vexarec 1","stage":"stage1","settings":{"difficulty":2},"env":{"VEXA_GOD":""}})";
    const ScopedEnv bot("VEXA_AUTOPLAY", "");
    LogCapture log;
    // The recorder is dropped at once: the warnings come from open itself, before a step is taken.
    ASSERT_NE(openFile(file), nullptr);
    EXPECT_EQ(log.count(fmt::format("replay: recorded at difficulty 2 violence -1, now {} {}: it may diverge",
                                    settings.difficulty, settings.violence)),
              1u);
    // The current environment shows as {} although VEXA_RECORD, VEXA_REPLAY and VEXA_AUTOPLAY are
    // set here, so these three are not part of the comparison.
    EXPECT_EQ(log.count(R"(replay: recorded with {"VEXA_GOD":""}, now {}: it may diverge)"), 1u);
    EXPECT_EQ(log.count("replay: VEXA_AUTOPLAY is set - the recording's input wins"), 1u);
}

TEST_F(RecorderTest, PlayersThatAreNoObjectEndTheRun) {
    std::unique_ptr<Recorder> r = openFile(R"({"format":"vexarec 1","stage":"stage1","players":5})");
    ASSERT_NE(r, nullptr);
    // open accepts such a file; the wrong type surfaces only when the players are applied, and the
    // exception reaches the caller.
    EXPECT_THROW(r->syncPlayers(stage.world), nlohmann::json::exception);
}

TEST_F(RecorderTest, ReplayAppliesSeedAndPlayers) {
    LogCapture log;
    std::unique_ptr<Recorder> r = openFile(
        R"({"format":"vexarec 1","stage":"stage1","seed":4242,"players":{"numPlayers":2,"slots":[{"hero":"alfred","points":50,"active":true},{"hero":"lisa","skin":"lisa2","active":true}]}})");
    ASSERT_NE(r, nullptr);
    // A value unlike the recorded one, so the check proves that syncSeed overwrites it.
    uint32_t seed = 1;
    r->syncSeed(seed);
    EXPECT_EQ(seed, 4242u);
    r->syncPlayers(stage.world);
    EXPECT_EQ(stage.world.playerCount, 2);
    EXPECT_EQ(stage.world.players[0].hero, "alfred");
    EXPECT_EQ(stage.world.players[0].points, 50);
    EXPECT_EQ(stage.world.players[0].lives, 3);  // absent: the current value
    EXPECT_EQ(stage.world.players[1].skin, "lisa2");
    EXPECT_TRUE(log.contains("replay: players {\"numPlayers\":2,"));
}

// Records n steps of the test game and gives the file's text.
std::string recordGame(GameContext& context, Stage& stage, const std::filesystem::path& folder, int n) {
    // A replay must start from this same state, or its first digest would already differ.
    stage.world.random = 1;
    {
        std::unique_ptr<Recorder> r = Recorder::open(context, "stage1");
        PlayerInput live[4];
        for (int i = 0; i < n; ++i) {
            // Run is held for steps 1 to 7, free for 8 to 14 and so on, which gives many short
            // input runs.
            live[0].run = (i / 7) % 2 == 0;
            playStep(*r, stage.world, live);
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string text = test::readFile(entry.path());
        // Removed so that the next call finds just its own file in the folder.
        std::filesystem::remove(entry.path());
        return text;
    }
    return {};
}

TEST_F(RecorderTest, ReplayRules) {
    struct Case {
        int recorded;
        int changeAfter;  // the step after which the replayed game differs, -1 never
        int played;       // steps the replay takes
        std::string line;
    };
    // 100 steps hold one check, at 60, and 130 steps hold two. A change from step 60 is caught in
    // that same step; a change from step 62 goes unseen until the check at 120.
    const Case cases[] = {
        {100, -1, 100, "replay: over at step 100 (0:01), all 1 checks matched"},
        {130, 59, 60, "replay: diverged at step 60, 0:01 into the stage (check "},
        {130, 61, 120, "replay: diverged at step 120, 0:02 into the stage (check "},
    };
    for (const Case& c : cases) {
        // The previous round left VEXA_REPLAY set, and open would replay that file.
        file_.reset();  // record, not replay
        const std::string text = recordGame(context, stage, dir_ / "rec", c.recorded);
        ASSERT_FALSE(text.empty());
        LogCapture log;
        std::unique_ptr<Recorder> r = openFile(text);
        ASSERT_NE(r, nullptr);
        stage.world.random = 1;
        PlayerInput ignored[4];  // the live input does not reach a replay
        ignored[0].kick = true;
        int played = 0;
        // The 10 extra rounds bound the loop: a replay that does not end fails the count below
        // instead of hanging the test.
        for (int i = 0; i < c.recorded + 10 && !r->over(); ++i) {
            // The call that finds the replay over takes no step, so the steps are counted by the
            // recorder's own counter.
            const int before = r->steps;
            playStep(*r, stage.world, ignored, c.changeAfter);
            played += r->steps - before;
        }
        EXPECT_EQ(played, c.played) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(log.count("replay: diverged"), c.changeAfter < 0 ? 0u : 1u);
        if (c.changeAfter >= 0) {
            EXPECT_TRUE(log.contains("): the game plays differently since the recording - play it again"));
            // A divergence ends the replay without the message of a completed one.
            EXPECT_FALSE(log.contains("replay: over at step"));
        }
    }
}

TEST_F(RecorderTest, ReplayedInputIsTheRecordedOne) {
    const std::string text = recordGame(context, stage, dir_ / "rec", 30);
    std::unique_ptr<Recorder> r = openFile(text);
    ASSERT_NE(r, nullptr);
    PlayerInput out[4];
    // Starts as true, so the false below must have been written by syncInput.
    bool pause = true;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(r->syncInput(stage.world, true, out, pause));
        EXPECT_EQ(out[0].run, (i / 7) % 2 == 0) << i;
        EXPECT_FALSE(pause);  // the live pause edge does not reach a replay either
        EXPECT_FALSE(out[0].kick);
    }
    // The call after the last recorded step reports the end.
    EXPECT_FALSE(r->syncInput(stage.world, false, out, pause));
}

}  // namespace
}  // namespace vexa::gameplay
