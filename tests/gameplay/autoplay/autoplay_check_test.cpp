// The bot's failure diagnosis on hand-set scenes: off screen, off bounds, stuck, the one report
// of a run and the route steps it prints.
#include "bot_fixture.h"

#include "state/game_context.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using gameplay::AutoNav;
using gameplay::AutoState;
using gameplay::Hero;
using gameplay::PhasePlay;
using gameplay::Stage;
using nlohmann::json;

constexpr float kCheckDt = 0.05f;

// The checks for the first hero, steps times, at a route length that never shrinks.
void checks(Stage& stage, int steps, bool progressing = false, Hero* hero = nullptr) {
    hero = hero ? hero : stage.world.heroes[0];
    for (int i = 0; i < steps && !stage.context->quit; ++i) {
        stage.world.worldDt = kCheckDt;
        stage.world.stageClock += kCheckDt;
        stage.autoplayCheck(hero, stage.autoStates[hero->player], 10.0f, progressing);
    }
}


TEST(AutoplayCheck, OffScreenFor3SecondsAndNotAfterComingBack) {
    HeadlessStage run(botRoom({botCheckpoint()}));
    Stage& stage = *run;
    stage.phase = PhasePlay;
    Hero& hero = *stage.world.heroes[0];
    LogCapture log;
    AutoState& state = stage.autoStates[0];
    state.bestRouteLength = 0.0f;  // the stuck check stays out of it: 25 s are far off
    placeBody(hero, {60, 0.9f, 0});
    checks(stage, 58);  // 2.9 s
    EXPECT_GT(state.offScreenTimer, 2.8f);
    placeBody(hero, {1, 0.9f, 0});
    checks(stage, 1);
    EXPECT_EQ(state.offScreenTimer, 0.0f);
    placeBody(hero, {60, 0.9f, 0});
    checks(stage, 59);  // 2.95 s: not yet over
    EXPECT_FALSE(stage.context->quit);
    checks(stage, 3);
    EXPECT_TRUE(stage.context->quit);
    EXPECT_TRUE(log.contains("autoplay FAILED: P1 off screen (view x ")) << log.text();
}

TEST(AutoplayCheck, OffBoundsAfterFourChecksASecondApartAndNeverWithoutAGrid) {
    struct Case {
        bool walled;    // a closed box around the hero, away from the checkpoint's ends
        bool grid;      // the checkpoint has walls and floors at all
        float failsAt;  // seconds; 0 never
    };
    for (const Case c : {Case{true, true, 3.0f}, Case{false, true, 0}, Case{false, false, 0}}) {
        json ck = botCheckpoint();
        if (c.walled) {
            for (const json& w : {wallLine(8, -2, 12, -2, 4), wallLine(12, -2, 12, 2, 4), wallLine(12, 2, 8, 2, 4),
                                  wallLine(8, 2, 8, -2, 4)}) {
                ck["vplanes"].push_back(w);
            }
        }
        if (!c.grid) {
            ck.erase("vplanes");
            ck.erase("hplanes");
        }
        HeadlessStage run(botRoom({ck}));
        Stage& stage = *run;
        stage.phase = PhasePlay;
        placeBody(*stage.world.heroes[0], {10, 0.9f, 0});
        stage.camera.eye = {10, 2.5f, 7};
        stage.camera.target = {10, 1, 0};
        stage.autoStates[0].bestRouteLength = 0.0f;
        LogCapture log;
        int steps = 0;
        while (steps < 200 && !stage.context->quit) {
            checks(stage, 1);
            ++steps;
        }
        if (c.failsAt > 0) {
            // The first check comes at once, the fourth 3 s later.
            EXPECT_NEAR(float(steps) * kCheckDt, c.failsAt, 0.2f);
            EXPECT_TRUE(log.contains("autoplay FAILED: P1 off bounds (no route to the checkpoint start, end or a partner) "
                                     "at (10.00,0.00,0.00) checkpoint 0 t="))
                << log.text();
        } else {
            EXPECT_FALSE(stage.context->quit) << log.text();
            EXPECT_EQ(stage.autoStates[0].boundsFailures, 0.0f);
        }
    }
}

TEST(AutoplayCheck, AFightingHeroIsNeverStuckAnIdleOneAfter25Seconds) {
    for (const bool fighting : {true, false}) {
        HeadlessStage run(botRoom({botCheckpoint()}));
        Stage& stage = *run;
        stage.phase = PhasePlay;
        stage.autoStates[0].goalText = "enemy thug Fighting at (2.00,0.90,0.00)";
        LogCapture log;
        checks(stage, 1);  // the first length seen is the best so far
        checks(stage, 1200, fighting);  // a minute
        EXPECT_EQ(stage.context->quit, !fighting);
        if (!fighting) {
            EXPECT_TRUE(log.contains("autoplay FAILED: P1 stuck: no progress for 25 s towards enemy thug Fighting at "
                                     "(2.00,0.90,0.00) (no route: out of reach) at ("))
                << log.text();
            EXPECT_TRUE(log.contains(" t=25.1")) << log.text();
        }
    }
}

TEST(AutoplayCheck, OneReportARunWithEverySecondRouteStep) {
    HeadlessStage run(botRoom({botCheckpoint()}, 2));
    Stage& stage = *run;
    Hero& first = *stage.world.heroes[0];
    Hero& second = *stage.world.heroes[1];
    AutoState& state = stage.autoStates[0];
    for (int i = 0; i < 5; ++i) {
        state.route.push_back(AutoNav::Step{float(i), 0.5f * float(i), 0.25f, -1, i == 2});
    }
    state.goal = {7, 0, 1.5f};
    state.routeReaches = true;
    placeBody(first, {1.5f, 0.9f, 0.25f});
    LogCapture log;
    stage.autoplayFailed(&first, "stuck: testing");
    stage.autoplayFailed(&second, "stuck: testing too");
    EXPECT_TRUE(stage.context->quit);
    EXPECT_EQ(log.count("autoplay FAILED: "), 1u) << log.text();
    EXPECT_EQ(log.count("autoplay FAILED detail: "), 1u);
    EXPECT_TRUE(log.contains("[ERROR] autoplay FAILED: P1 stuck: testing at (1.50,0.00,0.25) checkpoint 0 t=0.0"));
    EXPECT_TRUE(log.contains("[ERROR] autoplay FAILED detail: stage botroom ck 0 hero 1.50,0.25,0.00 state Waiting "
                             "goal 7.00,1.50,0.00 reached true route 0.00,0.25,0.00,false 2.00,0.25,1.00,true "
                             "4.00,0.25,2.00,false\n"))
        << log.text();
}


// The whole run's watch, 30 s of steps: a run whose checkpoint, camera progress and enemies'
// life stand still for 25 s is reported once for the first hero, whatever the heroes do; a blow
// that takes life every 10 s, or the camera moving on, keeps it going. A thug that joins the
// fight with its full life is no progress.
TEST(AutoplayCheck, ARunStandingStillFor25SecondsIsReported) {
    enum class Moves { Nothing, EnemyLosesLife, CameraMovesOn, ANewThugJoins };
    struct Case {
        Moves moves;
        bool reported;
    };
    for (const Case c : {Case{Moves::Nothing, true}, Case{Moves::EnemyLosesLife, false},
                         Case{Moves::CameraMovesOn, false}, Case{Moves::ANewThugJoins, true}}) {
        HeadlessStage run(botRoom({botCheckpoint()}, 2));
        Stage& stage = *run;
        stage.phase = PhasePlay;
        gameplay::Enemy* thug = thugAt(run, {4.0f, 0.9f, 0.0f});
        ASSERT_NE(thug, nullptr);
        LogCapture log;
        for (int i = 0; i < 600 && !stage.context->quit; ++i) {
            stage.world.worldDt = kCheckDt;
            stage.world.stageClock += kCheckDt;
            if (i % 200 == 199) {
                if (c.moves == Moves::EnemyLosesLife) thug->life -= 1;
                if (c.moves == Moves::CameraMovesOn) stage.cameraProgress += 0.05f;
                if (c.moves == Moves::ANewThugJoins) ASSERT_NE(thugAt(run, {6.0f, 0.9f, float(i) * 0.005f}), nullptr);
            }
            stage.autoplayWatchRun();
        }
        const int moves = int(c.moves);
        EXPECT_EQ(stage.context->quit, c.reported) << moves;
        if (c.reported) {
            EXPECT_EQ(log.count("autoplay FAILED: P1 stuck: the run makes no progress for 25 s at ("), 1u) << log.text();
            EXPECT_EQ(log.count("autoplay FAILED detail: "), 1u) << moves;
            EXPECT_TRUE(log.contains(" t=25.1")) << log.text();
        }
    }
}

}  // namespace
}  // namespace vexa::test
