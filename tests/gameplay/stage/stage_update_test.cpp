/*
 * Drives a headless stage step by step and checks what its update does to the clocks, the phases
 * and the result handed back to the game. Most tests use a street whose exit does not open and set
 * the phase themselves, so that just the case at hand can move the stage on. The StageOne tests
 * load stage1 and work through environment switches, the log and scripted keys. Unless a dt is
 * given, a step is 0.0125 s, so 80 steps make one second.
 */
#include "core/base/env_switch.h"
#include "support/stage/headless_stage.h"
#include "support/stage/test_recorder.h"

#include "core/settings/settings.h"
#include "gameplay/stage/stage_switches.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "state/flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// A street of one checkpoint without timings of its own, whose exit never opens.
HeadlessStage::Options updateStreet(json root = json::object()) {
    json description = {{"id", "street"},
                        {"checkpoints", {{{"start", {0, 0, 0}}, {"end", {10, 0, 0}}, {"exit", {{"never", true}}}}}}};
    // Keys given by the caller replace whole top-level entries: a "checkpoints" of its own would
    // take the place of the list above, not extend it. The default is an empty object because
    // update throws on a null json.
    description.update(root);
    HeadlessStage::Options options;
    options.stage = "street";
    options.description = description;
    return options;
}

// Steps until the stage has ended, at most the given seconds of 0.0125 s steps.
void runUntilEnded(HeadlessStage& run, float seconds) {
    // Running out of time is not reported, so the caller must check ended itself. 30 s allow about
    // 2400 steps.
    for (int i = 0; i < static_cast<int>(seconds / 0.0125f) && !run->ended; ++i) {
        run.step(1);
    }
}

// The lines that begin with "stage <name>: " in the order logged.
std::vector<std::string> stageLines(const std::string& log, const std::string& stage) {
    std::vector<std::string> lines;
    const std::string head = "stage " + stage + ": ";
    // Searching on from at + 1 finds each head once. On a last line without a newline the inner
    // find gives npos, and substr cuts the huge length to the end of the text.
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        lines.push_back(log.substr(at, log.find('\n', at) - at));
    }
    return lines;
}

// Index of the first line holding the text, lines.size() when none.
size_t lineWith(const std::vector<std::string>& lines, const std::string& text) {
    // Returning the size for a missing text lets callers compare positions: a missing line sorts
    // behind every line found.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
}

TEST(StageUpdate, TheWorldDtAndTheClocks) {
    struct Case {
        float dt;
        float timeScale;
        float worldDt;
        float k;
        float startTicks;
    };
    // k is worldDt / 0.0125 and the start clock gains 25 ticks for each second of worldDt: 0.00625
    // s gives k 0.5 and 0.15625 ticks. The stage clock takes the raw dt instead, 0.5 s in the
    // first case. The last case shows that an ordinary 0.0125 s step is not cut to 0.01.
    const Case cases[] = {
        {0.5f, 1.0f, 0.01f, 0.8f, 0.25f},          // a long frame moves the world by 0.01 s only
        {0.0125f, 0.5f, 0.00625f, 0.5f, 0.15625f},  // slow motion
        {0.0125f, 1.0f, 0.0125f, 1.0f, 0.3125f},
    };
    for (const Case& c : cases) {
        HeadlessStage run(updateStreet());
        run->world.timeScale = c.timeScale;
        run.step(1, c.dt);
        EXPECT_FLOAT_EQ(run->world.worldDt, c.worldDt) << c.dt;
        EXPECT_FLOAT_EQ(run->world.k, c.k) << c.dt;
        EXPECT_FLOAT_EQ(run->world.stageClock, c.dt);
        EXPECT_FLOAT_EQ(run->startClock, c.startTicks);
        EXPECT_EQ(run->stepCounter, 1);
    }
}

TEST(StageUpdate, DefaultTimingsOfStartEndAndGameOver) {
    {
        HeadlessStage run(updateStreet());
        // At 25 ticks a second the default start of 6.4 s is 160 ticks. The checks stand a few
        // steps to either side of the limit, so float rounding cannot decide them.
        run.step(510);  // 6.375 s
        EXPECT_EQ(run->phase, PhaseStart);
        run.step(5);    // past 6.4 s
        EXPECT_EQ(run->phase, PhasePlay);

        run->phase = PhaseEnd;
        // 238 steps are still short of the 3 s end, and the 4 that follow bring it to 3.025 s.
        run.step(238);  // 2.975 s
        EXPECT_FALSE(run->ended);
        run.step(4);
        EXPECT_TRUE(run->ended);
        EXPECT_EQ(run->result, StageCleared);
    }
    HeadlessStage over(updateStreet());
    over->phase = PhaseGameOver;
    // 470 steps are 5.875 s or 146.875 ticks, just below the counter's limit of 150, which is
    // reached at 6 s.
    over.step(470);
    EXPECT_LT(over->gameOverCounter, 150.0f);
    over.step(30);
    // After 6.25 s the counter would be at 156.25 but is held at 150, while the seconds run on.
    // Reaching the limit does not end the stage by itself.
    EXPECT_FLOAT_EQ(over->gameOverCounter, 150.0f);
    EXPECT_NEAR(over->gameOverSeconds, 500 * 0.0125f, 1e-3);
    EXPECT_FALSE(over->ended);
}

TEST(StageUpdate, AFreezeStopsEverythingForGood) {
    LogCapture log;
    HeadlessStage run(updateStreet());
    run.step(2);
    // Three steps take 0.0375 s and so use up the 0.03 s. The timer then rests at 0, which differs
    // from the -1 of a stage with no freeze set.
    run->world.freezeTimer = 0.03f;
    run.step(3);
    EXPECT_TRUE(log.contains("debug: simulation frozen"));
    EXPECT_FLOAT_EQ(run->world.freezeTimer, 0.0f);
    const int steps = run->stepCounter;
    const float clock = run->world.stageClock;
    const Vec3 eye = run->camera.eye;
    // Neither the step counter nor the clock nor the camera may move any more, and the freeze is
    // logged once, not on every step.
    run.step(100);
    EXPECT_EQ(run->stepCounter, steps);
    EXPECT_EQ(run->world.stageClock, clock);
    EXPECT_EQ(run->camera.eye.x, eye.x);
    EXPECT_EQ(log.count("debug: simulation frozen"), 1u);
}

// The seed is a member, so it is set before SetUp rereads the switches. A switch set in a test
// body comes later than SetUp, which is why those tests reread by themselves. The reread in
// TearDown runs when the body's variables are gone, so their values do not reach the next test.
class StageOne : public ::testing::Test {
protected:
    void SetUp() override { rereadEnvSwitches(); }
    void TearDown() override { rereadEnvSwitches(); }

    HeadlessStage::Options loaded() {
        HeadlessStage::Options options;
        options.load = true;
        return options;
    }
    ScopedEnv seed{"VEXA_SEED", "12345"};
};

// The hero walks by hand through the emptied streets: past the crate, where the branch lets the
// heroes on, and then to the end of the second street.
void placeHero(HeadlessStage& run, float x) {
    // The world must have a hero: front on an empty list is undefined.
    Hero& hero = *run->world.heroes.front();
    // The pelvis has a position of its own, so both are moved to keep them together.
    hero.position.x = hero.pelvisPosition.x = x;
}

TEST_F(StageOne, PlaysThroughItsTwoCheckpoints) {
    ScopedEnv empty("VEXA_NO_ENEMIES", "1");  // the streets' thugs would hold their exits
    LogCapture log;
    HeadlessStage run(loaded());
    ASSERT_TRUE(run.loaded);
    run.step(129);  // the 40-tick start lasts 1.6 s
    EXPECT_EQ(run->phase, PhasePlay);
    placeHero(run, 13.0f);
    run.step(390);  // 4.875 s of play: the branch waits for 5 s
    EXPECT_EQ(run->checkpoint, 0);
    // 410 steps of play are 5.125 s, now past the branch's 5 s; the hero has stood beyond the
    // crate all the while, so only the time was lacking.
    run.step(20);
    EXPECT_EQ(run->checkpoint, 1);
    placeHero(run, 39.0f);
    runUntilEnded(run, 30.0f);
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(run->result, StageCleared);
    const std::vector<std::string> lines = stageLines(log.text(), "stage1");
    const size_t start = lineWith(lines, "start -> game");
    const size_t exit = lineWith(lines, "checkpoint 0 exit to 1, heroes at (");
    const size_t end = lineWith(lines, "end (last checkpoint passed) t=");
    const size_t finished = lineWith(lines, "finished (next)");
    // The chain also proves that each line exists: a missing one has the index lines.size(), and
    // the last check puts finished, the largest, below that.
    EXPECT_LT(start, exit);
    EXPECT_LT(exit, end);
    EXPECT_LT(end, finished);
    EXPECT_LT(finished, lines.size());
    EXPECT_EQ(run.services.context.game.musicToContinue, run->musicTrack);
    EXPECT_EQ(run.services.context.game.players[0].hero, "max");
}

TEST_F(StageOne, GameOverAtTwoSeconds) {
    ScopedEnv at("VEXA_GAMEOVER_AT", "2");
    rereadEnvSwitches();
    LogCapture log;
    HeadlessStage run(loaded());
    // 2.5 s in all: the 1.6 s start is over before the hook's 2 s come.
    run.step(200);
    EXPECT_EQ(run->phase, PhaseGameOver);
    EXPECT_TRUE(log.contains("stage stage1: GAME OVER t=2.0"));
    EXPECT_NE(run->gameOverModel, nullptr);
    // The last number is how many steps the key is held. Escape ends the game over at once,
    // without waiting for the counter.
    run.services.input.addScriptedEvent("key:Escape:2");
    run.step(3);
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(run->result, StageToMenu);
}

TEST_F(StageOne, TheExitMenuHookOpensAndCloses) {
    ScopedEnv menu("VEXA_EXITMENU", "3,0.5");
    ScopedEnv camlog("VEXA_CAMLOG", "1");
    rereadEnvSwitches();
    LogCapture log;
    HeadlessStage run(loaded());
    run.step(240);  // 3 s
    EXPECT_TRUE(log.contains("debug: exit menu opened t=3.0"));
    EXPECT_EQ(run->phase, PhaseExitMenu);
    EXPECT_FALSE(log.contains("debug: camera ("));
    const float clock = run->world.stageClock;
    // 32 menu steps count as 32 / 60 = 0.53 s, enough for the 0.5 s hook; at the stage's 0.0125 s
    // they would be only 0.4 s. The steps left after the closing are play, so the stage clock
    // moves again.
    run.step(32);  // 0.5 s of menu steps at 1/60 s each, whatever the dt
    EXPECT_TRUE(log.contains("debug: exit menu: continue to play"));
    EXPECT_TRUE(log.contains("stage stage1: exit menu closed, the game goes on t="));
    EXPECT_EQ(run->phase, PhasePlay);
    EXPECT_GT(run->world.stageClock, clock);
    run.step(170);  // a little over 2 s of play
    EXPECT_EQ(log.count("debug: camera ("), 2u);
    EXPECT_TRUE(log.contains(") stop 0"));
}

TEST_F(StageOne, TheTraceNamesEverySectionInOrder) {
    ScopedEnv trace("VEXA_TRACE", "1");
    rereadEnvSwitches();
    HeadlessStage run(loaded());
    run.step(129);
    ASSERT_EQ(run->phase, PhasePlay);
    // The capture begins after the start phase, so the text holds the trace of a single step.
    LogCapture log;
    run.step(1);
    const std::string text = log.text();
    const std::string n = std::to_string(run->stepCounter);
    size_t at = 0;
    for (const char* section : {"camera", "planes", "objects", "weapons", "actors", "boss", "credits", "done"}) {
        // Each search begins where the last section was found, so a section traced too early
        // counts as missing.
        const size_t found = text.find("trace " + n + " " + section, at);
        ASSERT_NE(found, std::string::npos) << section;
        at = found;
    }
    EXPECT_TRUE(text.find("trace hero Guard") > text.find("trace " + n + " actors"));
}

TEST(StagePhases, AnEscThatCancelsADropInOpensNoMenuUntilReleased) {
    HeadlessStage run(updateStreet());
    run->phase = PhasePlay;
    run->world.playerCount = 2;  // player 2 is dropping in
    run->playerJoin.selecting[1] = true;
    run->playerJoin.droppedIn[1] = true;
    // Held for three steps: the first cancels the drop-in, and the latch must keep the other two
    // from counting as a new press that opens the menu.
    run.services.input.addScriptedEvent("key:Escape:3");
    run.step(3);
    EXPECT_EQ(run->phase, PhasePlay);
    EXPECT_TRUE(run->escLatch);
    run.step(1);  // released
    EXPECT_FALSE(run->escLatch);
    // A fresh press after the release does open it, which shows that the latch holds only as long
    // as the key.
    run.services.input.addScriptedEvent("key:Escape:1");
    run.step(1);
    EXPECT_EQ(run->phase, PhaseExitMenu);
}

TEST(StagePhases, AReplayIgnoresTheExitKey) {
    HeadlessStage::Options options = updateStreet();
    options.recorder = [] { return std::make_unique<TestRecorder>(TestRecorder::Mode::Replaying); };
    HeadlessStage run(options);
    run->phase = PhasePlay;
    run.services.input.addScriptedEvent("key:Escape:1");
    run.step(2);
    EXPECT_EQ(run->phase, PhasePlay);
    // The world's input pointer leads to the stage's recorded inputs, so the live key has no part
    // in the play.
    EXPECT_EQ(run->world.playerInputs[0], &run->recordedInputs[0]);
    auto* recorder = static_cast<TestRecorder*>(run->recorder.get());
    // One input sync and one check for each of the two steps.
    EXPECT_EQ(recorder->inputSyncs, 2);
    EXPECT_EQ(recorder->checks, 2);
}

TEST(StagePhases, TheExitMenuIsNeverRecorded) {
    HeadlessStage::Options options = updateStreet();
    options.recorder = [] { return std::make_unique<TestRecorder>(TestRecorder::Mode::Recording); };
    HeadlessStage run(options);
    run->phase = PhasePlay;
    run.services.input.addScriptedEvent("key:Escape:1");
    run.step(1);
    ASSERT_EQ(run->phase, PhaseExitMenu);
    auto* recorder = static_cast<TestRecorder*>(run->recorder.get());
    // Counted after the step that opened the menu, so the five menu steps that follow must add
    // nothing to the recording.
    const int synced = recorder->inputSyncs;
    run.step(5);
    EXPECT_EQ(recorder->inputSyncs, synced);
    EXPECT_EQ(run->phase, PhaseExitMenu);
}

TEST(StagePhases, AReplayThatIsOverRunsNoStep) {
    HeadlessStage::Options options = updateStreet();
    options.recorder = [] { return std::make_unique<TestRecorder>(TestRecorder::Mode::ReplayOver); };
    HeadlessStage run(options);
    run.step(10);
    // The counter still counts all 10 calls, but the start clock has not moved: the step stops
    // before the world's part.
    EXPECT_FLOAT_EQ(run->startClock, 0.0f);
    EXPECT_EQ(run->stepCounter, 10);
}

TEST(StagePhases, GameOverEndsOnlyByItsKeys) {
    struct Case {
        bool prompt;
        bool autoplay;
        const char* key;
        int steps;
        bool ended;
    };
    // The steps stand for times: 400 are 5 s, past the 3.6 s, and 100 are 1.25 s, before it. For
    // the bot 500 steps are 6.25 s and 470 are 5.875 s, on either side of the 6 s counter.
    const Case cases[] = {
        {false, false, "key:Space:1", 400, false},  // any key, but no prompt
        {true, false, "key:Space:1", 400, true},    // any key after 3.6 s with the prompt
        {true, false, "key:Space:1", 100, false},   // too early for any key
        {false, false, "key:Escape:1", 10, true},   // pause, at once
        {false, true, nullptr, 500, true},          // the bot waits for the whole counter (6 s)
        {false, true, nullptr, 470, false},
    };
    for (const Case& c : cases) {
        HeadlessStage run(updateStreet());
        run.services.context.gameplayChanges.continuePrompt = c.prompt;
        run->autoplay = c.autoplay;
        run->phase = PhaseGameOver;
        // The key is scripted just before the last step, so it is first seen at the time under
        // test and not during the wait.
        run.step(c.steps - 1);
        if (c.key) run.services.input.addScriptedEvent(c.key);
        run.step(1);
        EXPECT_EQ(run->ended, c.ended) << c.prompt << c.autoplay << c.steps;
        if (c.ended) {
            EXPECT_EQ(run->result, StageToMenu);
        }
    }
}

TEST(StagePhases, TheEndFadesTheMusicUnlessItsLevelIsZero) {
    for (const int level : {0, 6}) {
        HeadlessStage run(updateStreet());
        run.services.settings.musicVolume = level;
        // Building the stage may already have made audio calls, so only those from here on are
        // counted.
        const size_t before = run.services.audio.calls().size();
        run->phase = PhaseEnd;
        run.step(250);
        ASSERT_TRUE(run->ended);
        int fades = 0;
        int levels = 0;
        const std::vector<Audio::Call>& calls = run.services.audio.calls();
        for (size_t i = before; i < calls.size(); ++i) {
            const Audio::Call& call = calls[i];
            fades += call.what == "setMusicVolume";
            if (call.what == "setMusicLevel") {
                ++levels;
                EXPECT_EQ(call.value, level);
            }
        }
        // A level of 0 must cause no volume call at all, while the level itself is set once in
        // both cases, back to the player's setting.
        EXPECT_EQ(fades > 0, level != 0) << level;
        EXPECT_EQ(levels, 1);
    }
}

TEST(StagePhases, TheEndHandsOnSlotsMusicAndAChapterEnd) {
    {
        HeadlessStage run(updateStreet({{"endStatus", "chapterEnd"}}));
        run->musicTrack = "stage1.mp3";
        run.services.context.game.musicToContinue = "old.mp3";
        run->world.players[0].points = 1234;
        run->world.players[0].life = 80;
        // The slot says 80 and the hero 42, so the check below tells which one is handed on: the
        // life comes from the hero, the points from the slot.
        run->world.heroes[0]->life = 42;
        run->phase = PhaseEnd;
        // 250 steps are 3.125 s, just past the 3 s end.
        run.step(250);
        EXPECT_EQ(run->result, StageEndChapter);
        // A chapter end empties the entry, so even the older track is not carried over; a plain
        // clear, below, hands on the stage's own track.
        EXPECT_EQ(run.services.context.game.musicToContinue, "");
        EXPECT_EQ(run.services.context.game.players[0].points, 1234);
        EXPECT_EQ(run.services.context.game.players[0].life, 42);
    }

    HeadlessStage next(updateStreet());
    next->musicTrack = "Io.mp3";
    next->phase = PhaseEnd;
    next.step(250);
    EXPECT_EQ(next->result, StageCleared);
    EXPECT_EQ(next.services.context.game.musicToContinue, "Io.mp3");
}

TEST(StagePhases, TheEndWaitsWhileTheDropInIsBusy) {
    HeadlessStage run(updateStreet());
    run->phase = PhaseEnd;
    // Player 2 is out of lives with a credit and 4 s of its CONTINUE countdown left.
    run->world.playerCount = 2;
    run->world.players[1].lives = 0;
    run->world.players[1].credits = 1;
    run->playerJoin.countdown[1] = 5.0f;
    run.step(300);
    EXPECT_FALSE(run->ended);
    // The end clock has not begun after 3.75 s, since the end's own 3 s only count once the
    // countdown is over. 700 steps are 8.75 s, which leaves room for both.
    EXPECT_FLOAT_EQ(run->endClock, 0.0f);
    run.step(400);
    EXPECT_TRUE(run->ended);
}

}  // namespace
}  // namespace vexa::test
