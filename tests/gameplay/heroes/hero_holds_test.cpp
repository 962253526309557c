// Heroes holding and throwing the pack's enemies in the arena: the grab, the throw chosen by the
// stick, letting go, the hold rows and their blows, the hold jump and the jump-slam, the throws
// with their power, sparks and blows on the others, the counter-throw, breaking free, forget.
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "state/game_context.h"
#include "support/stage/character_steps.h"
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace vexa::gameplay {
namespace {

// Drives real heroes and enemies through holds one fixed step at a time and checks the state
// fields, life, points, sounds and log lines left behind. A test builds a HoldArena, usually gets
// a grabbed enemy from hold(), then sets fields of the shared input and steps until a status, row
// or clip time changes. Input stays down until the test clears it, so the order of setting,
// stepping and clearing decides which step sees a press. Clip references taken from a hero are
// live: their runTime moves on with the steps.
constexpr float kPi = 3.1416f;

// The arena with one hero of the pack (its description edited by the test) at (1.5, 0, 0.7)
// facing 0 (along -z) under a scripted input, a second hero when asked, and the enemies added.
struct HoldArena {
    // The heroes owned by the stage keep pointers to the two inputs below, so an arena must stay
    // where it was built; a copy's heroes would still read the first arena's inputs.
    test::HeadlessStage stage;
    PlayerInput input;
    PlayerInput otherInput;

    // Replaces the stage's own heroes by hand-made ones and lets them settle for 20 steps (0.25
    // s). sinceHit is set last, because the steps before it could change it; it is set for the
    // first hero only, so a test using the second one sets its own.
    explicit HoldArena(const std::string& name = "max", const std::function<void(CharacterDef&)>& edit = {},
                       bool second = false)
        : stage(options()) {
        Stage& s = *stage;
        // The world's list holds plain pointers into ownedHeroes, so it is emptied first and never
        // points at destroyed heroes.
        s.world.heroes.clear();
        s.ownedHeroes.clear();
        addHero(name, edit, {1.5f, 0.0f, 0.7f}, &input);
        if (second) addHero("alfred", {}, {2.5f, 0.0f, 0.7f}, &otherInput);
        // sounds() counts from this record, so recording must be on before any step whose sounds a
        // test counts.
        stage.services.audio.recordCalls();
        step(20);
        hero().sinceHit = 10.0f;
    }
    // Static because the constructor calls it to build the stage, before the arena's members
    // exist.
    static test::HeadlessStage::Options options() {
        test::HeadlessStage::Options o;
        o.stage = "enemy_arena";
        o.players = 2;
        return o;
    }
    // An edit goes to a copy of the description inside a copy of the assets, so the cached ones
    // that other characters may load stay as they are. clipsAnalysed is cleared on the copy, since
    // the copied flag would speak for the description before the edit.
    void addHero(const std::string& name, const std::function<void(CharacterDef&)>& edit, const Vec3& at,
                 PlayerInput* in) {
        Stage& s = *stage;
        auto assets = s.characterCache.load(name);
        EXPECT_TRUE(assets) << name;
        if (edit) {
            auto def = std::make_shared<CharacterDef>(*assets->def);
            edit(*def);
            assets = std::make_shared<CharacterAssets>(*assets);
            assets->def = def;
            assets->clipsAnalysed = false;
        }
        // Read before the push, so the first hero becomes player 0 and the second player 1.
        const int player = int(s.ownedHeroes.size());
        s.ownedHeroes.push_back(std::make_unique<Hero>(&s.world, assets, nullptr, player, at, 0.0f));
        s.ownedHeroes.back()->inputOverride = in;
        s.world.heroes.push_back(s.ownedHeroes.back().get());
    }
    Hero& hero(int i = 0) { return *stage->world.heroes[size_t(i)]; }
    StageWorld& world() { return stage->world; }

    // An enemy at dz along z from the hero's pelvis, facing the way asked (pi faces the hero).
    Enemy& enemy(float dz, float facing, const std::string& name = "thug", float dx = 0.0f) {
        // Measured from the pelvis but put on the floor (y 0). For a hero facing 0, a negative dz
        // is ahead: -0.6 is 0.6 m in front of him.
        const Vec3 p = hero().pelvisPosition;
        Enemy& e = stage.placeEnemy(stage->characterCache.load(name), {p.x + dx, 0.0f, p.z + dz}, facing);
        e.inactive = 1;  // it thinks of nothing but the hold
        return e;
    }
    // n steps of 1/80 s: the clocks, every hero, then every enemy.
    void step(int n = 1) { test::stepCharacters(world(), n); }
    // The condition is tested before each step, so the result is 0 when it is already false. A
    // result equal to n means the cap was reached (600 steps are 7.5 s), which is why a caller
    // that must know it finished checks for less than n.
    int stepWhile(const std::function<bool()>& busy, int n = 600) {
        int steps = 0;
        for (; busy() && steps < n; ++steps) step();
        return steps;
    }
    // The hero grabs the enemy ahead (0.6 m), which faces it, or shows its back.
    Enemy& hold(bool front = true, const std::string& name = "thug") {
        Enemy& e = enemy(-0.6f, front ? kPi : 0.0f, name);
        // Runs the newly placed enemy once, so the grab does not measure one that has never been
        // stepped.
        step();
        grab();
        EXPECT_EQ(hero().status, HeroHolding);
        EXPECT_EQ(hero().heldEnemy, &e);
        return e;
    }
    // The grab step as the hero's own step runs it, with the pose about the origin.
    void grab() {
        Hero& h = hero();
        // The grab is tried from a walk, while the settled hero stands still. A refused grab
        // leaves this status in place, and the refusal tests look for exactly that.
        h.status = HeroWalking;
        // The distances must be fresh before stepGrab, as the enemy may have been placed or
        // changed since the hero's last step.
        h.measureEnemies();
        h.modelOffset = Vec3{0, 0, 0};
        h.stepGrab();
        // Puts the model back at its place in the world; left at the origin, it would make later
        // bone positions wrong.
        h.modelOffset = h.position + h.rootOffset;
    }
    // A button down for one step and up for the next.
    void press(bool PlayerInput::*button, bool PlayerInput::*direction = nullptr) {
        // Takes two steps, so a caller sees the state after the release, not right after the
        // press. The released step is what makes a second call count as a new press, because a
        // button kept down gives one press only.
        input.*button = true;
        if (direction) input.*direction = true;
        step();
        input.*button = false;
        if (direction) input.*direction = false;
        step();
    }
    // Counts over the whole life of the arena, settling included; a test that wants one event
    // compares the count before and after it.
    int sounds(const std::string& file) const {
        const auto& calls = stage.services.audio.calls();
        return int(std::count_if(calls.begin(), calls.end(), [&](const Audio::Call& c) { return c.sound == file; }));
    }
};

TEST(HeroHolds, WalkingIntoAThugHoldsItFromItsSide) {
    for (bool front : {true, false}) {
        HoldArena arena;
        test::LogCapture log;
        // Placed at 1.3 m, well beyond the 0.6 m of hold(), so the hero has to walk up and his own
        // step makes the grab, not the grab() helper.
        Enemy& e = arena.enemy(-1.3f, front ? kPi : 0.0f);
        arena.input.right = true;  // facing 0, along -z, toward the thug
        const int steps = arena.stepWhile([&] { return arena.hero().status != HeroHolding; }, 200);
        EXPECT_LT(steps, 200);
        EXPECT_EQ(arena.hero().heldEnemy, &e);
        EXPECT_EQ(arena.hero().holdFromBehind, !front);
        EXPECT_EQ(arena.hero().lifeBarEnemy, &e);
        EXPECT_EQ(e.status, Held);
        EXPECT_TRUE(log.contains(front ? "hero holds thug (front)" : "hero holds thug (back)"));
    }
}

TEST(HeroHolds, TheFirstEnemyOfTheListThatAcceptsIsHeld) {
    for (bool firstRefuses : {true, false}) {
        HoldArena arena;
        // Both thugs are equally far away (0.6 m ahead, 0.1 m to either side), so distance cannot
        // decide and only their order in the list does.
        Enemy& a = arena.enemy(-0.6f, kPi, "thug", -0.1f);
        Enemy& b = arena.enemy(-0.6f, kPi, "thug", 0.1f);
        arena.step();
        a.immune = firstRefuses ? 1 : 0;
        arena.grab();
        EXPECT_EQ(arena.hero().heldEnemy, firstRefuses ? &b : &a);
    }
}

TEST(HeroHolds, NoGrabWhileARowOrTheCrossFadeRuns) {
    HoldArena arena;
    arena.enemy(-0.6f, kPi);
    arena.step();
    Hero& h = arena.hero();
    // One obstacle at a time: first a running row, then a cross-fade at half with the row cleared
    // to -1. The last grab, with neither, must succeed and so shows that nothing else caused the
    // two refusals.
    h.combo = 0;
    arena.grab();
    EXPECT_EQ(h.status, HeroWalking);
    h.combo = -1;
    h.blendProgress = 0.5f;
    arena.grab();
    EXPECT_EQ(h.status, HeroWalking);
    h.blendProgress = 1.0f;
    arena.grab();
    EXPECT_EQ(h.status, HeroHolding);
}

TEST(HeroHolds, PunchWithTheStickChoosesTheThrow) {
    struct Case {
        const char* hero;
        bool front;
        bool PlayerInput::*direction;  // left is away from facing 0, up is not
        int throwType;                 // 0: the hold row 3 starts
    };
    // In front, up differs from no stick (a throw of type 2 against row 3). From behind only
    // pushing away matters: max gives 3, or 4 when pushing away, and up counts as rest. For lisa
    // these two are swapped.
    const Case cases[] = {{"max", true, nullptr, 0},          {"max", true, &PlayerInput::left, 1},
                          {"max", true, &PlayerInput::up, 2}, {"max", false, nullptr, 3},
                          {"max", false, &PlayerInput::left, 4}, {"max", false, &PlayerInput::up, 3},
                          {"lisa", false, nullptr, 4},        {"lisa", false, &PlayerInput::left, 3}};
    for (const Case& c : cases) {
        HoldArena arena(c.hero);
        test::LogCapture log;
        arena.hold(c.front);
        Hero& h = arena.hero();
        arena.input.punch = true;
        if (c.direction) arena.input.*c.direction = true;
        arena.step();
        if (c.throwType == 0) {
            EXPECT_EQ(h.combo, 3);
            EXPECT_TRUE(log.contains("hero hold combo 3\n") || log.contains("hero hold combo 3")) << log.text();
        } else {
            EXPECT_EQ(h.status, HeroTaking) << c.hero << " " << c.throwType;
            EXPECT_EQ(h.throwType, c.throwType) << c.hero << " " << c.front;
            EXPECT_TRUE(log.contains("hero throws (type " + std::to_string(c.throwType) + ")"));
        }
        EXPECT_EQ(h.wantedFacing, 0.0f) << "the stick turns nothing";
    }
}

TEST(HeroHolds, KickStandsInForTheFirmPunchOnlyWithoutAFirmKick) {
    struct Case {
        int row4Button;
        int row;
        const char* line;
    };
    const Case cases[] = {{ButtonPunch, 3, "hero hold combo 3 (kick)"}, {ButtonKick, 4, "hero hold combo 4"}};
    for (const Case& c : cases) {
        HoldArena arena("max", [&](CharacterDef& d) { d.combos[4].button = c.row4Button; });
        arena.stage.services.context.gameplayChanges.holdFirmKick = true;
        test::LogCapture log;
        arena.hold();
        arena.press(&PlayerInput::kick);
        EXPECT_EQ(arena.hero().combo, c.row);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(log.count("hero hold combo"), 1u);
    }
    HoldArena off("max", [](CharacterDef& d) { d.combos[4].button = ButtonPunch; });
    off.hold();
    off.press(&PlayerInput::kick);
    EXPECT_EQ(off.hero().combo, -1) << "without the change only the row's own button counts";
}

TEST(HeroHolds, PushingAwayForATenthOfASecondLetsGo) {
    for (bool turnBetween : {false, true}) {
        HoldArena arena;
        Enemy& e = arena.hold();
        Hero& h = arena.hero();
        arena.input.left = true;
        // A tenth of a second is 8 steps. Here 4 steps, one without a push and 3 more make 7
        // pushed steps (0.0875 s), so the hold stays; the next makes 8 and lets go. With up
        // pressed in between, only the last 4 count (0.05 s) and the hero keeps holding.
        arena.step(4);
        arena.input.left = false;
        arena.input.up = turnBetween;  // a direction that is not away starts the count anew
        arena.step();
        arena.input.up = false;
        arena.input.left = true;
        arena.step(3);
        EXPECT_EQ(h.status, HeroHolding);
        arena.step();
        if (turnBetween) {
            EXPECT_EQ(h.status, HeroHolding);
            continue;
        }
        EXPECT_NE(h.status, HeroHolding) << "let go, turning to the pushed direction";
        EXPECT_EQ(e.status, Waiting);
        EXPECT_EQ(e.holder, nullptr);
    }
}

TEST(HeroHolds, TheHoldRowKeepsItsPlaceAndScoresItsBlows) {
    HoldArena arena;
    Enemy& e = arena.hold();
    Hero& h = arena.hero();
    test::LogCapture log;
    // Taken after the grab, so the differences below hold only what the blows earn, at 8 points
    // for each unit of power.
    const int start = h.points;
    arena.press(&PlayerInput::punch);  // blow 0 (power 2)
    arena.press(&PlayerInput::punch);  // asks for blow 1 (power 3)
    arena.stepWhile([&] { return h.combo == 3; });
    EXPECT_EQ(h.status, HeroHolding);
    // The place kept is the index of the next blow. Nobody asked for a third one, so the row
    // stopped after blows 0 and 1 and the next punch goes on with blow 2 instead of starting over.
    EXPECT_EQ(h.comboRowState[3].blow, 2) << "stopped after the second blow";
    EXPECT_EQ(h.points - start, 2 * 8 + 3 * 8);
    EXPECT_EQ(e.life, 60 - 2 - 3);
    EXPECT_TRUE(log.contains("hero hold blow 1 of combo 3: power 3"));

    arena.press(&PlayerInput::punch);
    EXPECT_EQ(h.combo, 3);
    EXPECT_GE(h.comboTime, 0.6f) << "it goes on at its third blow";
    arena.press(&PlayerInput::punch);  // the last blow, power 5, knocks the thug down
    arena.stepWhile([&] { return h.combo == 3; });
    // All four blows: powers 2, 3, 3 and 5 make 13, which is 104 points.
    EXPECT_EQ(h.points - start, 2 * 8 + 3 * 8 + 3 * 8 + 5 * 8);
    EXPECT_EQ(e.status, IsHit);
    EXPECT_EQ(h.status, HeroWaiting) << "the row ran to its end";
    // Only a row that ran to its end forgets its place, so the next punch would begin at blow 0.
    EXPECT_EQ(h.comboRowState[3].blow, 0);
}

TEST(HeroHolds, AKnockDownBeforeTheRowsLastBlowEndsTheHold) {
    HoldArena arena;
    Enemy& e = arena.hold();
    Hero& h = arena.hero();
    // The first blow of this row already knocks the thug down. The hero then has nobody to strike,
    // so the rest of the row is dropped and he goes back to his guard clip instead of finishing
    // it.
    arena.press(&PlayerInput::kick);  // row 4, blow 0 of power 4
    arena.stepWhile([&] { return h.combo == 4; }, 80);
    EXPECT_EQ(e.status, IsHit);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.combo, -1);
    EXPECT_EQ(h.currentClip, h.clipIds[ClipGuard]);
}

// The super blow pressed with punch, kick or jump in one step of a hold: the super blow starts
// and nothing of the hold does (no throw, no hold row, no hold jump).
TEST(HeroHolds, ASuperBlowWithAHoldButtonStartsOnlyTheSuperBlow) {
    struct Case {
        bool PlayerInput::*button;
        bool PlayerInput::*direction;
    };
    const Case cases[] = {{&PlayerInput::punch, nullptr},
                          {&PlayerInput::punch, &PlayerInput::left},
                          {&PlayerInput::kick, nullptr},
                          {&PlayerInput::jump, nullptr}};
    for (const Case& c : cases) {
        HoldArena arena;
        arena.hold();
        Hero& h = arena.hero();
        test::LogCapture log;
        const int life = h.life;
        arena.input.superBlow = true;
        arena.input.*c.button = true;
        if (c.direction) arena.input.*c.direction = true;
        // All the buttons are new in the same step, so the order in which the hero's step looks at
        // them decides: the super blow has to be taken before any hold move is tried.
        arena.step();
        EXPECT_EQ(h.status, HeroSuperBlow) << log.text();
        EXPECT_EQ(h.combo, -1);
        EXPECT_EQ(h.holdMove, -1);
        // The cost is paid once and comes from the hero's own description.
        EXPECT_EQ(h.life, life - h.def().superBlowLifeCost);
        EXPECT_FALSE(log.contains("hero throws")) << log.text();
        EXPECT_FALSE(log.contains("hero hold combo")) << log.text();
    }
}

// The enemy breaking free or removed in the middle of a hold row: the row ends with the hold and
// the hero walks at once where the stick points.
TEST(HeroHolds, AHoldRowEndsWithTheHold) {
    for (bool removed : {false, true}) {
        HoldArena arena;
        Enemy& e = arena.hold();
        Hero& h = arena.hero();
        arena.press(&PlayerInput::punch);
        // Without a running row the checks below would pass for nothing, so the test stops here.
        ASSERT_EQ(h.combo, 3);
        if (removed) {
            h.forget(&e);
        } else {
            h.releaseHold();
        }
        EXPECT_EQ(h.status, HeroWaiting);
        EXPECT_EQ(h.combo, -1) << (removed ? "forget" : "releaseHold");
        arena.input.right = true;
        // A row still marked as running would keep the hero from walking; four steps (0.05 s) are
        // enough once it is cleared.
        arena.step(4);
        EXPECT_EQ(h.status, HeroWalking) << (removed ? "forget" : "releaseHold");
    }
}

TEST(HeroHolds, AHoldJumpEndsTurnedAboutOnTheOtherSide) {
    HoldArena arena;
    Enemy& e = arena.hold();
    Hero& h = arena.hero();
    arena.step(30);  // the cross-fade into the hold ends first
    arena.press(&PlayerInput::jump);
    EXPECT_EQ(h.holdMove, 0);
    EXPECT_TRUE(h.holdLocked);
    arena.stepWhile([&] { return h.holdMove != -1; });
    EXPECT_FALSE(h.holdLocked);
    EXPECT_TRUE(h.holdFromBehind);
    // Half a turn can come out as pi or -pi, so only the size is compared.
    EXPECT_NEAR(std::fabs(h.facing), kPi, 0.001f);
    EXPECT_EQ(h.status, HeroHolding);
    EXPECT_EQ(e.status, Held);
    EXPECT_TRUE(e.heldFromBehind);
    arena.step(60);
    // Equal headings mean both look the same way, so the hero sees the enemy's back. They are
    // compared without wrapping, so both must also have the same sign.
    EXPECT_NEAR(e.facing, h.facing, 0.01f) << "the enemy turns its back to the hero";
}

TEST(HeroHolds, LisaSlamsFromTheFrontOnly) {
    {
        HoldArena back("lisa");
        back.hold(false);
        back.step(30);
        back.press(&PlayerInput::jump);
        EXPECT_EQ(back.hero().status, HeroHolding);
        EXPECT_EQ(back.hero().holdMove, -1);
    }

    // Set before the second arena is built and kept for the rest of the test; the first arena, in
    // its own block, ran without it.
    test::ScopedEnv lift("VEXA_SLAM_LIFT", "1");
    HoldArena arena("lisa");
    arena.hold();
    Hero& h = arena.hero();
    test::LogCapture log;
    const int start = h.points;
    const float ground = h.position.y;
    arena.input.jump = true;
    arena.step();
    arena.input.jump = false;
    EXPECT_EQ(h.status, HeroTaking);
    EXPECT_EQ(h.throwType, 5);
    EXPECT_EQ(h.points - start, 280);
    EXPECT_TRUE(log.contains("hero lisa jump-slam\n") || log.contains("hero lisa jump-slam"));
    EXPECT_GT(h.position.y, ground + 0.9f);

    const ClipInfo& c = h.clipInfo(h.clipIds[ClipHoldJump]);
    arena.stepWhile([&] { return c.runTime < c.hitTime; });
    const float held = c.runTime;
    // The clip is at its hit time while the hero is still falling, so five more steps must not
    // move runTime. It runs on only after the landing, which the next wait uses to find that
    // moment.
    arena.step(5);
    EXPECT_EQ(c.runTime, held) << "the clip waits at its hit time in the air";
    EXPECT_TRUE(h.fallStarted);
    EXPECT_FLOAT_EQ(h.fallSpeed0, -8.31f);
    arena.stepWhile([&] { return c.runTime == held; });
    EXPECT_EQ(arena.world().shakeTime > 0.0f || arena.sounds("hfall1.wav") > 0, true);
    const int falls = arena.sounds("hfall1.wav");
    EXPECT_GE(falls, 1);
    // Counted after the landing, so the difference below is the extra hit of the clip's later part
    // alone.
    const int heavy = arena.sounds("hblow2.wav") + arena.sounds("hblow4.wav");
    arena.stepWhile([&] { return c.runTime < 0.9f; });
    arena.step(2);
    EXPECT_TRUE(h.throwExtraHitDone);
    EXPECT_EQ(arena.sounds("hblow2.wav") + arena.sounds("hblow4.wav"), heavy + 1) << "the extra hit sound, once";
    arena.stepWhile([&] { return h.status == HeroTaking; });
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_TRUE(log.contains("hero lisa jump-slam ended"));
    // Cleared at the end, or the next slam would take its extra hit as already done.
    EXPECT_EQ(h.throwExtraHitDone, false);
}

TEST(HeroHolds, ThrowsAskThePowerAndTurnTheHero) {
    struct Case {
        bool front;
        bool PlayerInput::*direction;
        int type;
        float facingAfter;
    };
    // Only the throw away from the front turns the hero about; the other three leave him facing 0.
    const Case cases[] = {{true, &PlayerInput::left, 1, kPi}, {true, &PlayerInput::up, 2, 0.0f},
                          {false, nullptr, 3, 0.0f}, {false, &PlayerInput::left, 4, 0.0f}};
    for (const Case& c : cases) {
        HoldArena arena;
        Enemy& e = arena.hold(c.front);
        Hero& h = arena.hero();
        const int start = h.points;
        arena.input.punch = true;
        if (c.direction) arena.input.*c.direction = true;
        arena.step();
        arena.input = PlayerInput{};
        // The points come in the step that starts the throw: power 18 at 8 points each. The life
        // lost is checked only after the throw has ended.
        EXPECT_EQ(h.points - start, 144) << c.type;
        arena.stepWhile([&] { return h.status == HeroTaking; });
        EXPECT_EQ(e.life, 60 - 18) << c.type;
        EXPECT_NEAR(std::fabs(h.facing), c.facingAfter, 0.001f) << c.type;
        EXPECT_FALSE(h.holdLocked);
    }
}

TEST(HeroHolds, AKnockThrowWaitsForTheClipsHitTime) {
    HoldArena arena;
    Enemy& e = arena.hold();
    Hero& h = arena.hero();
    test::LogCapture log;
    arena.input.punch = arena.input.up = true;
    arena.step();
    arena.input = PlayerInput{};
    const ClipInfo& c = h.clipInfo(h.clipIds[ClipHoldKick]);
    // Goes on only while the next step would still end at or before the hit time, so every step
    // inside must leave the enemy held. The two steps after the loop are certain to pass it.
    while (c.runTime + 0.0125f <= c.hitTime) {
        arena.step();
        ASSERT_EQ(e.status, Held) << "held until the hit time";
    }
    arena.step(2);
    EXPECT_EQ(e.status, IsHit);
    EXPECT_EQ(e.hitKind, 4);
    EXPECT_TRUE(log.contains("enemy thug knocked from the hold: TakingType 2 power 18"));
}

TEST(HeroHolds, LisasThrowFromBehindAsksTheBackPower) {
    HoldArena arena("lisa");
    Enemy& e = arena.hold(false);
    Enemy& other = arena.enemy(-0.9f, kPi, "thug", 0.3f);
    Hero& h = arena.hero();
    arena.press(&PlayerInput::punch);  // behind at rest: type 4 with backAwayFirst
    arena.stepWhile([&] { return h.status == HeroTaking; });
    // Two separate powers: the thrown thug loses the back throw's 35, while the hero's blow still
    // carries 18.
    EXPECT_EQ(e.life, 60 - 35);
    EXPECT_EQ(h.blow.power, 18);
    (void)other;
}

TEST(HeroHolds, AlfredsThrowHits) {
    // One capture covers both arenas, so the checks name the throw's number to tell their sparks
    // apart.
    test::LogCapture log;
    {
        HoldArena off("alfred");
        Enemy& thrown = off.hold();
        off.input.punch = off.input.left = true;
        off.step();
        off.input = PlayerInput{};
        off.stepWhile([&] { return off.hero().status == HeroTaking; });
        EXPECT_EQ(thrown.life, 60) << "throw1 is off: no power";
        EXPECT_EQ(thrown.status, Taked);
        EXPECT_FALSE(log.contains("throw 1 spark"));
    }
    HoldArena arena("alfred");
    Enemy& e = arena.hold(false);
    Enemy& other = arena.enemy(-0.5f, kPi, "thug", 0.35f);
    other.sinceLastHit = 10.0f;
    Hero& h = arena.hero();
    arena.press(&PlayerInput::punch);  // from behind at rest: type 3
    arena.stepWhile([&] { return h.status == HeroTaking; });
    EXPECT_EQ(e.life, 60 - 20);
    EXPECT_EQ(log.count("hero alfred throw 3 spark at"), 1u);
}

TEST(HeroHolds, AThrowThatKillsAddsThePoints) {
    HoldArena arena("max", [](CharacterDef&) {});
    Enemy& e = arena.hold();
    Hero& h = arena.hero();
    // Less than the throw's power of 18, so the throw kills and the 500 points for the kill come
    // on top of its own 144.
    e.life = 10;
    const_cast<CharacterDef&>(e.def()).points = 500;
    const int start = h.points;
    arena.input.punch = arena.input.left = true;
    arena.step();
    arena.input = PlayerInput{};
    arena.stepWhile([&] { return h.status == HeroTaking; });
    EXPECT_EQ(h.points - start, 144 + 500);
}

TEST(HeroHolds, EndBeforeAdvanceLastsOneStepLonger) {
    int steps[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        HoldArena arena("max", [&](CharacterDef& d) {
            // The second arena tests for the end before moving the clip on. The step that carries
            // the clip past its end is then noticed only in the following one, which gives exactly
            // one step more.
            if (i == 1) d.features["throws"] = {{"endBeforeAdvance", true}};
        });
        arena.hold();
        Hero& h = arena.hero();
        arena.input.punch = arena.input.up = true;
        arena.step();
        arena.input = PlayerInput{};
        steps[i] = arena.stepWhile([&] { return h.status == HeroTaking; });
    }
    EXPECT_EQ(steps[1], steps[0] + 1);
}

TEST(HeroHolds, AThrowStrikesTheOthersOnlyWithFlashSlotZeroIdle) {
    for (bool busy : {false, true}) {
        HoldArena arena;
        arena.hold();
        Hero& h = arena.hero();
        Enemy& other = arena.enemy(-0.7f, kPi, "thug", 0.45f);
        arena.input.punch = arena.input.up = true;  // type 2: the spark at the right foot
        arena.step();
        arena.input = PlayerInput{};
        const ClipInfo& c = h.clipInfo(h.clipIds[ClipHoldKick]);
        // Stops one step short of the hit time, so the flash slot and the other enemy can be set
        // up just before the blow is struck.
        arena.stepWhile([&] { return c.runTime + 0.0125f <= c.hitTime; });
        if (busy) h.flashTimes[0] = 0.1f;
        // The other enemy's pelvis where the kicking foot is.
        const Vec3 shift = h.bonePosition(h.rFootBone) - other.pelvisPosition;
        // The position, model offset and pelvis move by the same amount, so the enemy stays in one
        // piece without a step in between, which would also advance the kick.
        other.position = other.position + shift;
        other.modelOffset = other.modelOffset + shift;
        other.pelvisPosition = other.pelvisPosition + shift;
        test::LogCapture log;
        arena.step(2);
        EXPECT_EQ(other.life < 60, !busy) << busy << log.text();
    }
}

TEST(HeroHolds, TheBruteCounterThrowsTheHolder) {
    HoldArena arena("max", {}, true);
    Enemy& e = arena.hold(true, "brute");
    // Undoes what enemy() set, since the brute has to act by itself to throw the hero.
    e.inactive = 0;
    Hero& h = arena.hero();
    Hero& other = arena.hero(1);
    other.sinceHit = 10.0f;
    test::LogCapture log;
    const int steps = arena.stepWhile([&] { return h.status == HeroHolding; });
    // Eight times 0.2 s is 1.6 s, or 128 steps; the tolerance allows about two steps either way.
    EXPECT_NEAR(float(steps) * 0.0125f, 8 * 0.2f, 0.03f);
    EXPECT_EQ(h.status, HeroTaked);
    EXPECT_EQ(h.life, 100 - 14);
    EXPECT_EQ(e.status, Taking);
    EXPECT_TRUE(log.contains("hero max counter-thrown"));
    // Put onto the thrown hero only now, after the counter-throw, so what strikes the second hero
    // is the flying body.
    other.position = h.position;
    other.pelvisPosition = h.pelvisPosition;
    arena.stepWhile([&] { return h.status == HeroTaked; });
    EXPECT_EQ(other.status, HeroIsHit) << "the flying body strikes the other hero";
    EXPECT_EQ(h.status, HeroRising);
    EXPECT_EQ(h.hitKind, 5);
}

TEST(HeroHolds, NoCounterThrowDuringAHoldJump) {
    HoldArena arena;
    Enemy& e = arena.hold(true, "brute");
    Hero& h = arena.hero();
    // Stands for a hold jump in progress. The request is then refused with 0, and neither the hold
    // nor the life changes.
    h.holdMove = 0;
    TakeRequest r;
    r.power = 14;
    EXPECT_EQ(h.take(r), 0);
    EXPECT_EQ(h.status, HeroHolding);
    EXPECT_EQ(h.life, 100);
    (void)e;
}

TEST(HeroHolds, TheGunnerBreaksFreeAtTwoSeconds) {
    HoldArena arena;
    Enemy& e = arena.hold(true, "gunner");
    e.inactive = 0;
    Hero& h = arena.hero();
    const int steps = arena.stepWhile([&] { return h.status == HeroHolding; });
    // Two seconds are 160 steps. Unlike the brute, the gunner only gets loose: both end up waiting
    // and nobody is thrown.
    EXPECT_NEAR(float(steps) * 0.0125f, 2.0f, 0.03f);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(e.status, Waiting);
}

TEST(HeroHolds, ForgetTheHeldEnemyOrTheLifeBarOne) {
    HoldArena arena;
    Enemy& e = arena.hold();
    Hero& h = arena.hero();
    Enemy& bar = arena.enemy(-2.0f, kPi);
    // Forgetting an enemy that is not held must leave the hold alone, and later clears just the
    // life bar. Only forgetting the held one ends the hold.
    h.forget(&bar);
    EXPECT_EQ(h.heldEnemy, &e);
    h.lifeBarEnemy = &bar;
    h.forget(&bar);
    EXPECT_EQ(h.lifeBarEnemy, nullptr);
    EXPECT_EQ(h.status, HeroHolding);
    h.forget(&e);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.heldEnemy, nullptr);
}

}  // namespace
}  // namespace vexa::gameplay
