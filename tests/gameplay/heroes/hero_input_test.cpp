/*
 * Checks how a hero turns raw input into presses, a wanted heading and a turn, and which input he
 * reads at all. The tests call the hero's methods directly instead of stepping a whole world, so
 * each sets the clock, view heading or option its method reads. Reading comes first, steering
 * writes wantedFacing, and turning then moves facing toward it.
 */
#include "hero_fixture.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using test::HeroWorld;

TEST(HeroStatus, NamesOfTheTable) {
    const char* names[] = {"Walking", "Turning", "Waiting", "SuperBlow", "Running",    "RunBlow",
                           "Jump",    "Holding", "Taking",  "IsHit",     "Rising",     "Taked",
                           "Dying",   "TakingItem", "WeaponBlow", "Selected", "Fading", "BackJump"};
    // The names stand in the order of the status values, so a new status needs its name at the
    // same place in this list.
    for (int i = 0; i < kHeroStatusCount; ++i) {
        EXPECT_STREQ(heroStatusName(i), names[i]);
    }
}

TEST(HeroButtons, AHeldButtonIsOnePress) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    w.world.worldDt = 0.0125f;
    int presses = 0;
    w.input.punch = true;
    for (int i = 0; i < 50; ++i) {
        h.readButtons();
        presses += h.pressed[ButtonPunch];
    }
    EXPECT_EQ(presses, 1);
    // The first read is the press and sets the time to 0; the other 49 add 0.0125 s each, 0.6125 s
    // in all.
    EXPECT_NEAR(h.sincePress[ButtonPunch], 49 * 0.0125f, 1e-4f);
    w.input.punch = false;
    // The release has to be read once, or the next press would look like the same button still
    // held.
    h.readButtons();
    EXPECT_FALSE(h.held[ButtonPunch]);
    w.input.punch = true;
    h.readButtons();
    EXPECT_TRUE(h.pressed[ButtonPunch]);
    EXPECT_FLOAT_EQ(h.sincePress[ButtonPunch], 0.0f);
    EXPECT_FLOAT_EQ(h.sincePress[ButtonKick], 1e9f);  // never pressed: stays at the cap
    EXPECT_FALSE(h.pressed[ButtonKick]);
}

TEST(HeroSteering, DirectionsGiveTheTablesHeadings) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    struct Case {
        bool right, left, up, down;
        float heading;
    };
    // Opposite directions do not cancel out: right wins over left and down over up, so all four
    // together give right and down, 0.785.
    const Case cases[] = {
        {true, false, false, true, 0.785f},   {true, false, true, false, -0.785f}, {true, false, false, false, 0.0f},
        {false, true, false, true, 2.356f},   {false, true, true, false, -2.356f}, {false, true, false, false, 3.142f - 6.2832f},  // 3.142 lies past the wrap at 3.1416
       
        {false, false, false, true, 1.571f},  {false, false, true, false, -1.571f}, {false, false, true, true, 1.571f},
        {true, true, true, true, 0.785f},
    };
    for (const Case& c : cases) {
        w.input = PlayerInput{};
        w.input.right = c.right;
        w.input.left = c.left;
        w.input.up = c.up;
        w.input.down = c.down;
        EXPECT_TRUE(h.steerFromInput());
        EXPECT_FLOAT_EQ(h.wantedFacing, c.heading) << c.right << c.left << c.up << c.down;
    }
    w.input = PlayerInput{};
    // With no direction the call returns false and the old wanted facing stays.
    h.wantedFacing = 0.5f;
    EXPECT_FALSE(h.steerFromInput());
    EXPECT_FLOAT_EQ(h.wantedFacing, 0.5f);
    w.world.viewHeading = 3.0f;
    w.input.right = w.input.down = true;
    EXPECT_TRUE(h.steerFromInput());
    // The view heading is added and the sum wrapped: 3.0 + 0.785 = 3.785, less 6.2832 gives
    // -2.4982.
    EXPECT_NEAR(h.wantedFacing, -2.4982f, 1e-5f);
}

TEST(HeroSteering, TheTurnGoesThroughPiAndStopsAtTheWantedFacing) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    w.world.k = 1.0f;
    // From 3.0 to -3.0 the short way is about 0.28 across pi, against 6.0 through 0. The loop runs
    // on after arriving to show that the hero stays there.
    h.facing = 3.0f;
    h.wantedFacing = -3.0f;
    bool wrapped = false;
    for (int i = 0; i < 40; ++i) {
        const float before = h.facing;
        h.turnTowardWanted(0.05f);
        EXPECT_GT(std::abs(h.facing), 2.9f) << "never through 0";
        wrapped = wrapped || (before > 0.0f && h.facing < 0.0f);
        if (h.facing < 0.0f) {
            EXPECT_LE(h.facing, -3.0f + 1e-6f) << "never past the wanted facing";
        }
    }
    EXPECT_TRUE(wrapped);
    EXPECT_FLOAT_EQ(h.facing, -3.0f);
    EXPECT_FALSE(h.turnedThisStep);
    w.services.context.gameplayChanges.turnAboutBody = true;
    h.wantedFacing = -2.0f;
    h.turnTowardWanted(0.05f);
    EXPECT_TRUE(h.turnedThisStep);
}

TEST(HeroSteering, FacesANearEnemyOnly) {
    // The limit is on the squared distance and is itself outside: about 1.70 m turns the hero,
    // about 1.73 m does not.
    for (float distSq : {2.9f, 3.0f}) {
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));
        const Vec3 p = h.pelvisPosition;
        w.enemyAt({p.x + std::sqrt(distSq), p.y, p.z});
        h.measureEnemies();
        // Set after measuring, so this value is the one faceNearestEnemy reads.
        h.headTarget = -1.571f;
        h.wantedFacing = 0.0f;
        h.faceNearestEnemy();
        EXPECT_FLOAT_EQ(h.wantedFacing, distSq < 3.0f ? -1.571f : 0.0f) << distSq;
    }
}

TEST(HeroSteering, TheBotsInputWinsOverTheReplaysOverThePlayers) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    PlayerInput bot;
    // Each source is added without removing the one before, so every check shows the new one
    // winning: first the service's input, then the world's, then the hero's override.
    w.world.playerInputs[0] = nullptr;
    EXPECT_EQ(&h.input(), &w.services.input.playerInputs[0]);
    w.world.playerInputs[0] = &w.input;
    EXPECT_EQ(&h.input(), &w.input);
    h.inputOverride = &bot;
    EXPECT_EQ(&h.input(), &bot);
}

}  // namespace
}  // namespace vexa::gameplay
