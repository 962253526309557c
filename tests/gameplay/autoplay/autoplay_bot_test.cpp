// The bot's decisions on hand-set scenes: the empty slots' punches, the linger and the warp, the
// choice of enemy, the attack across a height and round another hero, the eight directions with
// their hysteresis, holds, the branch way, and a replay that keeps its own input while the bot's
// checks go on.
#include "bot_fixture.h"

#include "support/stage/test_recorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vexa::test {
namespace {

using gameplay::AutoState;
using gameplay::Hero;
using gameplay::PhasePlay;
using gameplay::Stage;
using nlohmann::json;

constexpr float kBotDt = 0.0125f;

// The bot's whole-stage step n times, the world's step length set as the stage sets it.
void botSteps(Stage& stage, int n, float dt = kBotDt) {
    for (int i = 0; i < n; ++i) {
        stage.world.worldDt = dt;
        stage.world.stageClock += dt;
        stage.autoplayStep();
    }
}

// One bot decision for the first hero at the bot's clock t.
PlayerInput decide(Stage& stage, float t) {
    PlayerInput in;
    stage.autoplayClock = t;
    stage.world.worldDt = kBotDt;
    Hero* hero = stage.world.heroes[0];
    stage.autoplayHero(hero, in, stage.autoStates[hero->player]);
    return in;
}

bool anyDirection(const PlayerInput& in) { return in.left || in.right || in.up || in.down; }

TEST(AutoplayBot, EmptySlotsBelowThePlayerCountPunchEveryHalfSecond) {
    struct Case {
        int playerCount;
        int slot;
        bool punches;
    };
    for (const Case c : {Case{2, 1, true}, Case{4, 3, true}, Case{2, 2, false}, Case{1, 1, false}, Case{2, 0, false}}) {
        HeadlessStage run(botRoom({botCheckpoint()}));
        run->world.playerCount = c.playerCount;
        std::vector<bool> pressed;
        for (int i = 0; i < 80; ++i) {
            botSteps(*run, 1);
            pressed.push_back(run->botInputs[c.slot].punch);
        }
        // Runs of equal values: 0.25 s each (20 steps, the last one cut at the end).
        std::vector<int> runs = {1};
        for (size_t i = 1; i < pressed.size(); ++i) {
            if (pressed[i] == pressed[i - 1]) {
                ++runs.back();
            } else {
                runs.push_back(1);
            }
        }
        if (c.punches) {
            EXPECT_TRUE(pressed[0]) << c.slot;
            ASSERT_GE(runs.size(), 4u) << c.slot;
            for (size_t i = 0; i + 1 < runs.size(); ++i) {
                EXPECT_NEAR(runs[i], 20, 1) << "slot " << c.slot << " run " << i;
            }
        } else {
            EXPECT_EQ(runs, std::vector<int>{80}) << c.slot;
            EXPECT_FALSE(pressed[0]) << c.slot;
        }
        EXPECT_EQ(run->world.playerInputs[c.slot], &run->botInputs[c.slot]);
    }
}

TEST(AutoplayBot, LingerWaitsInAClearedCheckpointAndANewEnemyResetsIt) {
    ScopedEnv linger("VEXA_AUTOPLAY_LINGER", "3");
    LogCapture log;
    HeadlessStage run(botRoom({botCheckpoint()}));
    Stage& stage = *run;
    stage.phase = PhasePlay;
    Hero& hero = *stage.world.heroes[0];
    botSteps(stage, 200);  // 2.5 s: the hero stands
    EXPECT_FALSE(anyDirection(stage.botInputs[0]));
    EXPECT_EQ(hero.inputOverride, &stage.botInputs[0]);

    // An enemy resets the wait; once it is gone the 3 s run from 0 again.
    ASSERT_NE(thugAt(run, {15, 1, 0}), nullptr);
    botSteps(stage, 1);
    EXPECT_EQ(stage.lingerTimer, 0.0f);
    EXPECT_TRUE(anyDirection(stage.botInputs[0]));  // off to the enemy
    stage.world.enemies.clear();
    int waited = 0;
    while (waited < 400 && !log.contains("autoplay: lingered")) {
        botSteps(stage, 1);
        ++waited;
        if (!log.contains("autoplay: lingered")) {
            ASSERT_FALSE(anyDirection(stage.botInputs[0])) << waited;
        }
    }
    EXPECT_NEAR(waited, 240, 1);  // 3 s of 0.0125 s steps
    EXPECT_TRUE(log.contains("autoplay: lingered 3.0 s in the clear checkpoint 0 t=5.5")) << log.text();
    EXPECT_TRUE(anyDirection(stage.botInputs[0]));  // on to the exit
    botSteps(stage, 400);
    EXPECT_EQ(log.count("autoplay: lingered"), 1u);
}

TEST(AutoplayBot, WarpAfterThePeriodThenEveryHalfPeriodAndAfreshInANewCheckpoint) {
    ScopedEnv warp("VEXA_AUTOPLAY_WARP", "10");
    json second = botCheckpoint();
    second["start"] = {20.0, 0.0, 0.0};
    second["end"] = {40.0, 0.0, 0.0};
    second["hplanes"].push_back(floorQuad(40, -2, 42, 2, 0.5, 1));  // a step at the second end
    LogCapture log;
    HeadlessStage run(botRoom({botCheckpoint(), second}));
    Stage& stage = *run;
    stage.phase = PhasePlay;
    Hero& hero = *stage.world.heroes[0];
    std::vector<float> warps;  // bot clock of each warp
    const auto play = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            placeBody(hero, {1, 0.9f, 0});  // back at the start before each step, so each warp shows
            botSteps(stage, 1, 0.05f);
            if (hero.pelvisPosition.x != 1.0f) {
                warps.push_back(stage.autoplayClock);
                // On the ground the feet go 0.2 m above it, 1 m past the checkpoint's end.
                EXPECT_FLOAT_EQ(hero.pelvisPosition.x, stage.checkpoint == 0 ? 21.0f : 41.0f);
                EXPECT_FLOAT_EQ(hero.position.y, stage.checkpoint == 0 ? 0.2f : 0.7f);
            }
        }
    };
    play(420);  // 21 s
    ASSERT_EQ(warps.size(), 3u);
    EXPECT_NEAR(warps[0], 10.0f, 0.06f);
    EXPECT_NEAR(warps[1] - warps[0], 5.05f, 0.06f);
    EXPECT_NEAR(warps[2] - warps[1], 5.05f, 0.06f);
    EXPECT_TRUE(log.contains("autoplay: warp P1 to (21.0,0.0,0.0) at checkpoint 0 t=")) << log.text();

    warps.clear();
    const float changed = stage.autoplayClock;
    stage.checkpoint = 1;
    stage.startCheckpoint(1);
    play(220);  // 11 s
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_NEAR(warps[0] - changed, 10.0f, 0.06f);
    EXPECT_TRUE(log.contains("autoplay: warp P1 to (41.0,0.5,0.0) at checkpoint 1 t=")) << log.text();
}

TEST(AutoplayBot, OfTwoEnemiesAtOneDistanceTheFirstInTheList) {
    HeadlessStage run(botRoom({botCheckpoint()}));
    Stage& stage = *run;
    placeBody(*stage.world.heroes[0], {5, 0.9f, 0});
    gameplay::Enemy* a = thugAt(run, {8, 0.9f, 1});
    gameplay::Enemy* b = thugAt(run, {8, 0.9f, -1});
    ASSERT_TRUE(a && b);
    decide(stage, 0.5f);
    EXPECT_EQ(stage.autoStates[0].goal.z, 1.0f);
    EXPECT_EQ(stage.autoStates[0].goalText.rfind("enemy thug ", 0), 0u) << stage.autoStates[0].goalText;
    EXPECT_NE(stage.autoStates[0].goalText.find(" at (8.00,0.90,1.00)"), std::string::npos);
    std::swap(stage.world.enemies[0], stage.world.enemies[1]);
    decide(stage, 0.5f);
    EXPECT_EQ(stage.autoStates[0].goal.z, -1.0f);
}

// A hero's blow reaches the other heroes too: with another hero between it and its enemy the
// bot holds its blows and steps round him; one beside or behind it does not hold them.
TEST(AutoplayBot, AnotherHeroInFrontHoldsTheBlows) {
    struct Case {
        Vec3 other;
        bool holds;
    };
    for (const Case& c : {Case{{5.6f, 0.9f, 0.1f}, true}, Case{{5.7f, 0.9f, -0.3f}, true},
                          Case{{4.0f, 0.9f, 0.0f}, false}, Case{{5.0f, 0.9f, 1.0f}, false},
                          Case{{6.8f, 0.9f, 0.0f}, false}}) {
        SCOPED_TRACE(::testing::Message() << "the other hero at " << c.other.x << "," << c.other.z);
        HeadlessStage run(botRoom({botCheckpoint()}, 2));
        Stage& stage = *run;
        ASSERT_EQ(stage.world.heroes.size(), 2u);
        placeBody(*stage.world.heroes[0], {5, 0.9f, 0});
        placeBody(*stage.world.heroes[1], c.other);
        ASSERT_NE(thugAt(run, {6.2f, 0.9f, 0}), nullptr);  // close: 1.2 m away
        // In the fighting window (2 to 4 s) phase M = int(t * 6) mod 6: kick on 0 and 1, punch on
        // 3 and 4.
        for (int m = 0; m < 6; ++m) {
            const PlayerInput in = decide(stage, 2.0f + (float(m) + 0.5f) / 6.0f);
            if (c.holds) {
                EXPECT_FALSE(in.kick || in.punch || in.jump) << m;
                EXPECT_TRUE(anyDirection(in)) << m;
            } else {
                EXPECT_EQ(in.kick, m <= 1) << m;
                EXPECT_EQ(in.punch, m == 3 || m == 4) << m;
            }
        }
    }
}

// A platform from x = 3 to 6 with its top at height.
HeadlessStage::Options platformRoom(double height) {
    json ck = botCheckpoint();
    ck["hplanes"].push_back(floorQuad(3, -2, 6, 2, height, 1));
    return botRoom({ck});
}

TEST(AutoplayBot, AnEnemyJustUpOnAPlatformIsJumpKickedOneHighUpOnlyOnceThere) {
    {
        HeadlessStage run(platformRoom(1.0));
        placeBody(*run->world.heroes[0], {2.5f, 0.9f, 0});  // on the ground below it
        ASSERT_NE(thugAt(run, {3.3f, 1.6f, 0}), nullptr);  // 1 m up on the platform, 0.7 m above the hero
        // Phases M = int(t * 6) mod 6: jump on 0 and 1, kick on 3, nothing on 2, 4 and 5.
        for (int m = 0; m < 6; ++m) {
            const PlayerInput in = decide(*run, (float(m) + 0.5f) / 6.0f);
            EXPECT_EQ(in.jump, m <= 1) << m;
            EXPECT_EQ(in.kick, m == 3) << m;
            EXPECT_FALSE(in.punch) << m;
        }
    }
    HeadlessStage run(platformRoom(3.0));
    placeBody(*run->world.heroes[0], {2.5f, 0.9f, 0});
    ASSERT_NE(thugAt(run, {3.5f, 3.9f, 0}), nullptr);
    for (int m = 0; m < 6; ++m) {
        const PlayerInput in = decide(*run, (float(m) + 0.5f) / 6.0f);
        EXPECT_FALSE(in.kick || in.punch) << m;
    }
    EXPECT_EQ(run->autoStates[0].plannedFloor, 1);  // it plans onto the platform
    placeBody(*run->world.heroes[0], {4.2f, 3.9f, 0});
    const PlayerInput up = decide(*run, 0.5f / 6.0f);  // phase 0, on the enemy's floor
    EXPECT_TRUE(up.kick);
}

TEST(AutoplayBot, EightDirectionsTieToTheLowerIndexAndKeepTheLastWithin06Radians) {
    HeadlessStage run(botRoom({botCheckpoint()}));
    Stage& stage = *run;
    // The flags of each direction: right, down, left, up.
    const bool flags[8][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0},
                              {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
    struct Case {
        float yaw;
        float heading;
        int last;  // -1: no hysteresis
        int want;
    };
    const float halfway = 0.785f / 2.0f;
    const std::vector<Case> cases = {
        {0, 0, -1, 0},      {0, halfway, -1, 0}, {0, -halfway, -1, 0}, {0, 1.571f, -1, 2},
        {0, 3.142f, -1, 4}, {0, -3.1f, -1, 4},   {1.0f, 1.0f, -1, 0},  {1.0f, -0.571f, -1, 6},
        {0, 0.59f, 0, 0},   {0, 0.61f, 0, 1},    {0, 0.3f, 1, 1},      {0, 0.18f, 1, 0},
        {0, 1.7f, 7, 2},
    };
    for (const Case& c : cases) {
        stage.world.viewHeading = c.yaw;
        int32_t last = c.last;
        PlayerInput in;
        stage.steerInput(in, c.heading, c.last >= 0 ? &last : nullptr);
        const bool* f = flags[c.want];
        EXPECT_TRUE(in.right == f[0] && in.down == f[1] && in.left == f[2] && in.up == f[3])
            << "yaw " << c.yaw << " heading " << c.heading << " last " << c.last;
        if (c.last >= 0) {
            EXPECT_EQ(last, c.want) << c.heading;
        }
    }
    // Index 1 sets right and down and clears nothing.
    stage.world.viewHeading = 0;
    PlayerInput in;
    in.left = true;
    stage.steerInput(in, 0.785f, nullptr);
    EXPECT_TRUE(in.left && in.right && in.down && !in.up);
}

TEST(AutoplayBot, HoldsJumpAndOnlyTheExactValueThrowThrows) {
    struct Case {
        const char* value;
        bool throws;
    };
    for (const Case c : {Case{"", false}, Case{"Throw", false}, Case{"throw", true}}) {
        ScopedEnv hold("VEXA_AUTOHOLD", c.value);
        HeadlessStage run(botRoom({botCheckpoint()}));
        Hero& hero = *run->world.heroes[0];
        hero.status = gameplay::HeroHolding;
        hero.wantedFacing = 0.0f;
        const PlayerInput off = decide(*run, 0.130f);  // int(t * 8) odd
        const PlayerInput on = decide(*run, 0.01f);    // even
        EXPECT_EQ(on.punch, c.throws) << c.value;
        EXPECT_EQ(on.jump, !c.throws) << c.value;
        EXPECT_FALSE(off.punch || off.jump) << c.value;
        if (c.throws) {
            // The first throw turns about: heading pi from the wanted facing is "left" at yaw 0.
            EXPECT_TRUE(on.left) << c.value;
            hero.status = gameplay::HeroWaiting;
            decide(*run, 0.01f);
            EXPECT_EQ(run->autoStates[0].holdCount, 1);
        }
    }
}

TEST(AutoplayBot, TheBranchWayIsOtherwiseOnlyForWay1) {
    json ck = botCheckpoint();
    ck["exit"] = {{"branch",
                   {{"whenEndPassed", {{"next", 1}, {"camera", "end"}}},
                    {"otherwise", {{"next", 1}, {"camera", "before"}, {"allPlayers", {{"axis", "x"}, {"ge", 12.0}}}}}}}};
    struct Case {
        const char* way;  // null: unset
        bool otherwise;
    };
    for (const Case c : {Case{nullptr, false}, Case{"2", false}, Case{"0", false}, Case{"1", true}}) {
        ScopedEnv way("VEXA_AUTOPLAY_WAY", c.way);
        HeadlessStage run(botRoom({ck}));
        decide(*run, 0.5f);
        const Vec3 goal = run->autoStates[0].goal;
        if (c.otherwise) {
            EXPECT_GE(goal.x, 12.6f) << "into the zone";
            EXPECT_LT(goal.x, 13.5f);
            EXPECT_TRUE(run->autoStates[0].routeReaches);
        } else {
            EXPECT_FLOAT_EQ(goal.x, 22.0f) << (c.way ? c.way : "unset");  // 2 m past the end
        }
    }
}

TEST(AutoplayBot, AReplaysInputWinsWhileWarpGodLogsAndChecksGoOn) {
    ScopedEnv god("VEXA_GOD", "1");
    ScopedEnv warp("VEXA_AUTOPLAY_WARP", "5");
    HeadlessStage::Options options = botRoom({botCheckpoint()});
    options.recorder = [] { return std::make_unique<TestRecorder>(TestRecorder::Mode::Replaying, kBotDt); };
    LogCapture log;
    HeadlessStage run(options);
    Stage& stage = *run;
    stage.autoplay = true;
    Hero& hero = *stage.world.heroes[0];
    hero.life = 10;
    run.step(60 + 1000);  // the start, then 12.5 s of play
    ASSERT_EQ(stage.phase, PhasePlay);
    EXPECT_EQ(hero.inputOverride, nullptr);
    EXPECT_EQ(stage.world.playerInputs[0], &stage.recordedInputs[0]);
    EXPECT_GE(hero.life, 60);
    EXPECT_TRUE(log.contains("autoplay: warp P1 to (")) << log.text();
    EXPECT_TRUE(log.contains("autoplay P1 ")) << log.text();  // the status line
    EXPECT_GT(stage.autoStates[0].boundsCheckTimer, 0.0f);     // the diagnosis checks
}

}  // namespace
}  // namespace vexa::test
