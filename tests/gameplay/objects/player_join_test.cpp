// Drop-in and continue: the start edges, the CONTINUE countdown, the hero selection, the drop-in
// and its cancellation with Esc, and what it draws; the players' controls scripted.
#include "gameplay/objects/player_join.h"
#include "hud_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

// A stage of some players, each with its own scripted controls; the join block as the load
// leaves it.
struct Join {
    explicit Join(int players, int maxPlayers = 4) : run(options(players)) {
        // The world is given pointers into this object's own inputs, so a test scripts a player by
        // setting flags in inputs[i]. A Join has to stay where it was built, as the tests do by
        // keeping it a local.
        for (int i = 0; i < 4; ++i) {
            run->world.playerInputs[i] = &inputs[i];
        }
        // Fixes the time scale that the step counts below rely on: 32 steps make 0.4 s and 400
        // steps make 5 s.
        run->world.worldDt = 0.0125f;
        run->playerJoin.init(maxPlayers);
    }
    static HeadlessStage::Options options(int players) {
        HeadlessStage::Options o;
        o.players = players;
        return o;
    }
    // The answer is -1 while nothing is decided, 0 when the game is over, and otherwise the
    // confirmed hero's index plus one, with the player's index left in slot. Tests in which no
    // hero is left alive must pass 0, since heroCount defaults to 1.
    int update(int heroCount = 1) { return run->playerJoin.update(run->world, heroCount, slot); }
    // Player i has lost its last life and has credits.
    void outOfLives(int i, const char* hero, int credits) {
        PlayerSlot& p = run->world.players[i];
        p.hero = hero;
        // No lives but credits left is the state that runs the CONTINUE countdown. The hero name
        // set above decides where the selection starts.
        p.lives = 0;
        p.credits = credits;
    }
    PlayerJoin& join() { return run->playerJoin; }
    PlayerSlot& player(int i) { return run->world.players[i]; }

    HeadlessStage run;
    PlayerInput inputs[4];
    int slot = -1;
};

TEST(PlayerJoin, InitHoldsTheLimitToNoneToFour) {
    // Each pair is the limit asked for and the limit kept: -2 is raised to 0 and 9 is lowered to
    // 4.
    for (const auto& [given, held] : std::vector<std::pair<int, int>>{{-2, 0}, {0, 0}, {1, 1}, {4, 4}, {9, 4}}) {
        PlayerJoin join;
        // Dirties the state first, so that the checks after init() prove a reset and not just the
        // default values.
        join.selecting[2] = true;
        join.navTimer = 3.0f;
        join.init(given);
        EXPECT_EQ(join.maxPlayers, held) << given;
        EXPECT_FALSE(join.selecting[2]);
        EXPECT_EQ(join.navTimer, 0.0f);
    }
    EXPECT_STREQ(heroName(2), "bruce");
    // An index outside the four heroes falls back to the first name on either side of the range.
    EXPECT_STREQ(heroName(7), "max");
    EXPECT_STREQ(heroName(-1), "max");
}

// Kick opens the selection and jump confirms it, so the start edge is not tied to one button. The
// credit is paid at the confirm, taking 2 down to 1, and the new lives come from the settings.
TEST(PlayerJoin, AHeldStartStartsOneSelectionAndMustBeLetGoBeforeItConfirms) {
    LogCapture log;
    Join j(1);
    j.outOfLives(0, "lisa", 2);
    j.run.services.settings.lives = 5;
    j.inputs[0].kick = true;
    // The first of these steps sees the press and opens the selection. The other nine see the same
    // button still down; if one of them counted as a new press, update would answer 4 here.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(j.update(0), -1);
    }
    EXPECT_TRUE(j.join().selecting[0]);
    EXPECT_TRUE(j.join().selectionOpen);
    EXPECT_EQ(j.join().heroChoice[0], 3);  // where lisa stands among the heroes
    // While choosing, the slot holds no hero name and is not active; the confirm writes the name
    // back.
    EXPECT_EQ(j.player(0).hero, "");
    EXPECT_FALSE(j.player(0).active);
    // A step with no button down is needed before the jump, so that the jump counts as a fresh
    // press.
    j.inputs[0].kick = false;
    EXPECT_EQ(j.update(0), -1);
    j.inputs[0].jump = true;
    EXPECT_EQ(j.update(0), 4);  // lisa + 1
    EXPECT_EQ(j.slot, 0);
    EXPECT_EQ(j.player(0).hero, "lisa");
    EXPECT_EQ(j.player(0).credits, 1);
    EXPECT_EQ(j.player(0).lives, 5);
    EXPECT_FALSE(j.join().selectionOpen);
    EXPECT_TRUE(log.contains("player 1 continues as lisa (1 credits left)"));
}

TEST(PlayerJoin, APlayerBeyondTheLimitCannotDropIn) {
    struct Case {
        int maxPlayers;
        int count;
    };
    // With two players in, a limit of 2 or 0 refuses the third and the count stays at 2, while a
    // limit of 3 lets it grow to 3. A limit below the present count removes nobody.
    for (const Case& c : {Case{2, 2}, Case{3, 3}, Case{0, 2}}) {
        LogCapture log;
        Join j(2, c.maxPlayers);
        j.inputs[2].punch = true;
        EXPECT_EQ(j.update(), -1);
        EXPECT_EQ(j.run->world.playerCount, c.count) << c.maxPlayers;
        EXPECT_EQ(log.contains("player 3 drops in"), c.count == 3) << c.maxPlayers;
    }
}

// The new player is placed at the first hero's pelvis and lent one credit, 2 becoming 3, which the
// later confirm uses up. What the slot held before is kept in savedSlots so that Esc can restore
// it.
TEST(PlayerJoin, ADropInLendsACreditAtTheFirstHero) {
    Join j(1);
    j.run->world.heroes[0]->pelvisPosition = {4.0f, 1.0f, -2.0f};
    // A name left over in the unused slot: the selection must clear it, while the saved copy must
    // keep it.
    j.player(1).hero = "bruce";
    j.inputs[1].superBlow = true;
    j.update();
    ASSERT_EQ(j.run->world.playerCount, 2);
    EXPECT_TRUE(j.join().selecting[1] && j.join().droppedIn[1] && j.join().selectionOpen);
    EXPECT_TRUE(j.join().dropInPending());
    EXPECT_EQ(j.player(1).credits, 3);
    EXPECT_EQ(j.player(1).lives, 0);
    EXPECT_EQ(j.player(1).hero, "");
    EXPECT_FLOAT_EQ(j.player(1).position.x, 4.0f);
    EXPECT_EQ(j.join().savedSlots[1].hero, "bruce");
    EXPECT_EQ(j.join().savedSlots[1].credits, 2);
    // The saved slot already has the new position but still the old hero and the old 2 credits, so
    // the copy is made after the placing and before the loan.
    EXPECT_FLOAT_EQ(j.join().savedSlots[1].position.z, -2.0f);
}

// A drop-in takes its position from a living hero or from a player who is choosing. Here there is
// neither, so the press is ignored and the count stays at 1. The answer is -1 and not 0 because
// player 1 is still counting down.
TEST(PlayerJoin, WithNoHeroAndNobodySelectingThereIsNoPlaceToJoin) {
    Join alone(1);
    alone.run->world.heroes.clear();
    alone.outOfLives(0, "max", 1);  // counting down, not selecting
    alone.inputs[1].punch = true;
    EXPECT_EQ(alone.update(0), -1);
    EXPECT_EQ(alone.run->world.playerCount, 1);
}

// At 0.5 s a step, 17 steps reach 8.5 s with the selection still open, and the 18th reaches 9.0 s
// and takes the credits. That step still answers -1; game over is reported from the next step on,
// and again on each further call here.
TEST(PlayerJoin, ACountdownReachingNineSecondsEndsThePlayersCredits) {
    Join j(1);
    j.outOfLives(0, "max", 1);
    j.run->world.worldDt = 0.5f;
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(j.update(0), -1);
        EXPECT_TRUE(j.join().selectionOpen);
    }
    EXPECT_EQ(j.update(0), -1);  // 9.0 s
    EXPECT_EQ(j.player(0).credits, 0);
    EXPECT_FALSE(j.join().selectionOpen);
    EXPECT_EQ(j.update(0), 0);  // no hero left: the game is over
    EXPECT_EQ(j.update(0), 0);
}

TEST(PlayerJoin, NoPlayerInUseIsGameOver) {
    Join j(0);
    EXPECT_EQ(j.update(0), 0);
}

// Two players who choose the same hero are settled by slot order, one confirm to an update. The
// refused player loses no credit and stays in the selection.
TEST(PlayerJoin, TheSecondConfirmOfAHeroInUseIsRefused) {
    Join j(2);
    j.outOfLives(0, "alfred", 2);
    j.outOfLives(1, "max", 2);
    j.inputs[0].punch = j.inputs[1].punch = true;
    j.update(0);  // both begin choosing
    // Sets the choice directly, which spares the test the wait of the up and down stepping.
    j.join().heroChoice[1] = 1;  // player 2 turns to alfred too
    j.inputs[0].punch = j.inputs[1].punch = false;
    j.update(0);
    j.inputs[0].punch = j.inputs[1].punch = true;
    EXPECT_EQ(j.update(0), 2);  // player 1 takes alfred; player 2 waits
    EXPECT_EQ(j.slot, 0);
    EXPECT_TRUE(j.join().selecting[1]);
    // Player 2's button has been down since the shared press, so it must be let go for a step
    // before the next press can be judged.
    j.inputs[1].punch = false;
    j.update(1);
    j.inputs[1].punch = true;
    EXPECT_EQ(j.update(1), -1);  // alfred is taken
    EXPECT_TRUE(j.join().selecting[1]);
    EXPECT_EQ(j.player(1).credits, 2);
    EXPECT_TRUE(j.join().selectionOpen);
}

TEST(PlayerJoin, HoldingUpStepsTheChoiceOnceEveryFourTenthsOfASecond) {
    struct Case {
        bool up;
        bool down;
        int step;  // per move
    };
    // Choices wrap around the four heroes, so a step down is written as +3: from 0 it leads to 3.
    // With both directions held, up wins.
    for (const Case& c : {Case{true, false, 1}, Case{false, true, 3}, Case{true, true, 1}}) {
        Join j(1);
        j.outOfLives(0, "max", 1);
        j.inputs[0].punch = true;
        j.update(0);
        j.inputs[0].punch = false;
        j.inputs[0].up = c.up;
        j.inputs[0].down = c.down;
        std::vector<int> moves;
        int choice = j.join().heroChoice[0];
        for (int n = 1; n <= 400; ++n) {  // 5 s
            j.update(0);
            if (j.join().heroChoice[0] != choice) {
                EXPECT_EQ(j.join().heroChoice[0], (choice + c.step) % 4);
                choice = j.join().heroChoice[0];
                moves.push_back(n);
            }
        }
        // Moves lie at most 34 steps apart, and 11 times 34 is 374, so the 400 steps must hold at
        // least 11 of them.
        ASSERT_GE(moves.size(), 11u);
        for (size_t m = 1; m < moves.size(); ++m) {
            const float seconds = float(moves[m] - moves[m - 1]) * 0.0125f;
            EXPECT_GE(seconds, 0.4f);
            // The two bounds allow 32 to 34 steps between moves, which is 0.4 to 0.425 s.
            EXPECT_LE(seconds, 0.4f + 2 * 0.0125f);
        }
    }
}

// Players 3 and 4 press start one step after the other.
void dropInThreeAndFour(Join& j) {
    // Both buttons are still down on return, so a caller that wants either player to confirm must
    // first release them and run a step. The second update finds player 3's press already used and
    // brings in player 4 alone.
    j.inputs[2].punch = true;
    j.update();
    j.inputs[3].punch = true;
    j.update();
}

TEST(PlayerJoin, EscUndoesTheDropInsFromPlayerFourDown) {
    LogCapture log;
    Join j(2);
    dropInThreeAndFour(j);
    ASSERT_EQ(j.run->world.playerCount, 4);
    // Both drop-ins sit at the end of the slots, so one call can undo them by lowering the count
    // from 4 to 2.
    EXPECT_TRUE(j.join().cancelByEsc(j.run->world));
    EXPECT_EQ(j.run->world.playerCount, 2);
    EXPECT_FALSE(j.join().dropInPending());
    EXPECT_FALSE(j.join().selectionOpen);
    EXPECT_EQ(j.player(2).credits, 2);  // the lent credit given back
    const std::string text = log.text();
    const size_t four = text.find("player 4 cancels the drop-in (ESC)");
    // Must stop the test on failure, because the position found is where the next search starts;
    // that search proves player 4 was undone before player 3.
    ASSERT_NE(four, std::string::npos);
    EXPECT_NE(text.find("player 3 cancels the drop-in (ESC)", four), std::string::npos);
    // With no drop-in pending, Esc is not consumed.
    EXPECT_FALSE(j.join().cancelByEsc(j.run->world));
}

// Player 4 has joined above player 3, so the count cannot shrink past it. Player 3's slot stays
// counted but is put out of the game: no lives, no credits, and a countdown already at its 9 s
// end.
TEST(PlayerJoin, EscAfterPlayerFourConfirmedLeavesPlayerThreeOut) {
    LogCapture log;
    Join j(2);
    dropInThreeAndFour(j);
    j.inputs[2].punch = j.inputs[3].punch = false;
    j.update();
    j.join().heroChoice[3] = 2;
    j.inputs[3].punch = true;
    EXPECT_EQ(j.update(), 3);  // player 4 takes bruce
    EXPECT_EQ(j.slot, 3);
    EXPECT_TRUE(j.join().cancelByEsc(j.run->world));
    EXPECT_EQ(j.run->world.playerCount, 4);
    EXPECT_EQ(j.player(2).lives, 0);
    EXPECT_EQ(j.player(2).credits, 0);
    EXPECT_EQ(j.join().countdown[2], 9.0f);
    EXPECT_TRUE(log.contains("player 3 cancels the drop-in (ESC), out of the game"));
    EXPECT_EQ(j.player(3).hero, "bruce");
}

TEST(PlayerJoin, TheCountdownShowsTheWholeSecondsLeft) {
    struct Case {
        float countdown;
        const char* text;  // null: nothing drawn
    };
    // The number is 9 minus the countdown with the fraction cut off: 1.0 leaves 8.0 and shows 8,
    // 1.01 leaves 7.99 and shows 7. At exactly 0 or 9 the countdown is not running and nothing is
    // drawn.
    for (const Case& c : {Case{0.0125f, "CONTINUE? 8"}, Case{1.0f, "CONTINUE? 8"}, Case{1.01f, "CONTINUE? 7"},
                          Case{8.99f, "CONTINUE? 0"}, Case{0.0f, nullptr}, Case{9.0f, nullptr}}) {
        Join j(2);
        j.run->hud.load(j.run.services.context);
        j.outOfLives(1, "max", 1);
        j.join().countdown[1] = c.countdown;
        render::RenderWorld world;
        gl::Texture* portraits[4] = {nullptr, nullptr, nullptr, nullptr};
        j.join().draw(world, j.run->world, j.run->hud, portraits);
        if (!c.text) {
            EXPECT_TRUE(world.quads.empty()) << c.countdown;
            continue;
        }
        EXPECT_TRUE(holdsText(world.quads, 0, hudText(j.run->hud, c.text, 170, 50, 0, kHudWhite, 1))) << c.countdown;
        // Ten quads for eleven characters, since the space draws none.
        EXPECT_EQ(world.quads.size(), 10u);
        // The anchor is the player's index over 3, here 1/3. The text starts at 10 plus 160 for
        // each index, so at 170 here and at 330 for player 3 in the next test.
        for (const render::Quad2D& q : world.quads) EXPECT_FLOAT_EQ(q.anchor, 1.0f / 3.0f);
    }
}

TEST(PlayerJoin, TheSelectionShowsThePortraitAndTheName) {
    Join j(3);
    j.run->hud.load(j.run.services.context);
    j.join().selecting[2] = true;
    j.join().heroChoice[2] = 1;
    gl::Texture* portraits[4] = {nullptr, j.run.services.textures->get("alfred.bmp"), nullptr, nullptr};
    render::RenderWorld world;
    j.join().draw(world, j.run->world, j.run->hud, portraits);
    // One portrait followed by the six letters of the name. The portrait is picked by the hero
    // chosen and not by the player's index.
    ASSERT_EQ(world.quads.size(), 7u);
    EXPECT_EQ(world.quads[0].texture, portraits[1]);
    EXPECT_FLOAT_EQ(world.quads[0].points[0].x, 324.0f);
    EXPECT_TRUE(holdsText(world.quads, 1, hudText(j.run->hud, "ALFRED", 330, 50, 0, kHudWhite, 1)));
    for (const render::Quad2D& q : world.quads) EXPECT_FLOAT_EQ(q.anchor, 2.0f / 3.0f);
}

// Through the stage's own step: player 2 drops in, finds max taken, turns to alfred and joins.
TEST(PlayerJoin, ADropInThroughTheStageStepMakesTheHero) {
    LogCapture log;
    Join j(1);
    j.run->phase = PhasePlay;
    j.player(0).hero = "max";
    j.inputs[1].punch = true;
    // The first step opens the selection and the second, with punch still held, must not confirm
    // it.
    j.run.step(2);
    EXPECT_TRUE(log.contains("player 2 drops in"));
    EXPECT_TRUE(j.join().selectionOpen);
    j.inputs[1].punch = false;
    j.run.step(1);
    j.inputs[1].punch = true;
    j.run.step(1);  // max is player 1's
    EXPECT_EQ(j.run->world.heroes.size(), 1u);
    j.inputs[1].punch = false;
    j.inputs[1].up = true;
    // At 0.0125 s a step this is 0.5 s: long enough for one move and too short for a second, so
    // the choice goes from max to alfred and no further.
    j.run.step(40);
    j.inputs[1].up = false;
    EXPECT_EQ(j.join().heroChoice[1], 1);
    j.inputs[1].punch = true;
    j.run.step(1);
    // The slot's own 2 credits plus the lent one, less the one paid at the confirm.
    EXPECT_TRUE(log.contains("player 2 continues as alfred (2 credits left)"));
    ASSERT_EQ(j.run->world.heroes.size(), 2u);
    EXPECT_EQ(j.run->world.heroes[1]->player, 1);
    EXPECT_FALSE(j.join().selectionOpen);
}


// A lethal blow at the hero's pelvis from in front.
Blow lethalBlow(const Hero& h) {
    Blow b;
    // More than the full life of 100, so one blow is enough.
    b.power = 150;
    b.blowId = 1;
    b.facing = h.facing + 3.1416f;
    b.radius = 0.05f;
    b.count = 1;
    b.sources[0] = h.bonePosition(h.pelvisBone);
    return b;
}

// Presses and lets go of punch, one step each.
void tapPunch(Join& j, int player) {
    j.inputs[player].punch = true;
    j.run.step(1);
    // The step with the button up is what makes the next tap a new press.
    j.inputs[player].punch = false;
    j.run.step(1);
}

// Player 1's max loses his last life away from the world's origin; player 2 drops in while
// player 1 chooses, so both join at the point where max died: the continued hero enters 4 m
// above it and so does the dropped-in one.
TEST(PlayerJoin, AContinuedAndADroppedInHeroEnterFourMetresAboveTheDeathPoint) {
    LogCapture log;
    Join j(1);
    j.run->phase = PhasePlay;
    j.player(0).hero = "max";
    j.player(0).lives = 1;
    j.player(0).credits = 2;
    Stage& stage = *j.run;
    // The world's list holds plain pointers to the heroes that ownedHeroes owns, so it is emptied
    // first and refilled after the new hero exists.
    stage.world.heroes.clear();
    stage.ownedHeroes.clear();
    stage.ownedHeroes.push_back(std::make_unique<Hero>(&stage.world, stage.characterCache.load("max"), nullptr, 0,
                                                       Vec3{3.0f, 0.0f, -2.0f}, 0.0f));
    stage.world.heroes.push_back(stage.ownedHeroes.back().get());
    Hero& max = *stage.ownedHeroes.back();
    // The blow is aimed through the pelvis bone, which needs a loaded model.
    ASSERT_TRUE(max.assets && max.assets->model);
    j.run.step(160);
    const Vec3 stood{max.pelvisPosition.x, max.position.y, max.pelvisPosition.z};
    ASSERT_GT(std::abs(stood.x), 2.0f) << "the test needs a death point off the origin";
    ASSERT_EQ(max.hit(lethalBlow(max)), 1);
    // Runs until the dead hero has left the list, for 400 steps at most. From here on the test
    // reads the death point from the player's slot and no longer touches max.
    for (int i = 0; i < 400 && !j.run->world.heroes.empty(); ++i) j.run.step(1);
    ASSERT_TRUE(log.contains("hero max dies (no lives left)"));
    ASSERT_TRUE(j.run->world.heroes.empty());
    const Vec3 died = j.player(0).position;
    EXPECT_NEAR(died.x, stood.x, 2.5f);  // the fall carries the body back
    EXPECT_NEAR(died.z, stood.z, 2.5f);
    // The joins below are checked to within 0.3 m, so a death point more than 1 m off keeps a join
    // at the origin from passing.
    ASSERT_GT(std::abs(died.x), 1.0f);

    tapPunch(j, 0);  // player 1 continues and chooses
    ASSERT_TRUE(j.join().selecting[0]);
    // No hero is alive, so the place comes from player 1's slot, which works because player 1 is
    // choosing and not merely counting down.
    tapPunch(j, 1);  // player 2 drops in beside the choosing player 1
    ASSERT_TRUE(log.contains("player 2 drops in"));
    EXPECT_FLOAT_EQ(j.player(1).position.x, died.x);
    EXPECT_FLOAT_EQ(j.player(1).position.z, died.z);

    const auto joinsAt = [&](int player, const char* as) {
        const size_t before = j.run->world.heroes.size();
        // Taps until the hero list grows, as a first tap may be spent on something other than a
        // valid confirm; 20 taps bound the wait.
        for (int i = 0; i < 20 && j.run->world.heroes.size() == before; ++i) tapPunch(j, player);
        ASSERT_EQ(j.run->world.heroes.size(), before + 1) << as;
        EXPECT_TRUE(log.contains("player " + std::to_string(player + 1) + " continues as " + as));
        const Hero& h = *j.run->world.heroes.back();
        EXPECT_EQ(h.player, player);
        EXPECT_NEAR(h.pelvisPosition.x, died.x, 0.3f) << as;
        EXPECT_NEAR(h.pelvisPosition.z, died.z, 0.3f) << as;
        // Asks for 3 m and not 4, which leaves room for the fall that has begun by the time of the
        // check.
        EXPECT_GT(h.position.y, died.y + 3.0f) << as << " enters 4 m above the death point";
    };
    joinsAt(0, "max");
    j.inputs[1].up = true;  // max is player 1's again: player 2 steps up to alfred
    j.run.step(40);
    j.inputs[1].up = false;
    joinsAt(1, "alfred");
}

}  // namespace
}  // namespace vexa::test
