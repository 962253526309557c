// The hero's trails and dust as a player sees them in the log and on the screen: a run blow's
// trails on the feet from its start to its end hit, one dust puff per jump landing, and the
// limb positions the trails are given.
#include "hero_fixture.h"

#include "gameplay/heroes/hero_traces.h"
#include "models/model_data.h"
#include "support/stage/limb_position_check.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::gameplay {
namespace {

using test::HeroWorld;

TEST(HeroEffects, ARunBlowsTrailsRunOnTheFeetUntilItsEndHit) {
    HeroWorld w;
    w.useEffects();  // the trails are built only on a stage with effects
    Hero& h = w.hero(w.pack("max"));
    w.step(h, 20);
    w.input.right = w.input.run = true;
    w.step(h, 8);
    ASSERT_EQ(h.status, HeroRunning);
    test::LogCapture log;
    w.input.kick = true;  // max's run-blow button
    w.step(h, 1);
    ASSERT_EQ(h.status, HeroRunBlow);
    const std::string feet = h.model().nodes[size_t(h.rFootBone)].name + "," + h.model().nodes[size_t(h.lFootBone)].name;
    EXPECT_TRUE(log.contains("hero max trails (run blow): " + feet + " t=")) << log.text();
    EXPECT_TRUE(log.contains("hero max trails on t=")) << log.text();
    EXPECT_TRUE(log.contains(" (RunBlow)")) << log.text();
    w.input = PlayerInput{};
    const ClipInfo& c = h.clips[size_t(h.clipIds[ClipRunBlow])];
    while (h.status == HeroRunBlow && c.runTime <= c.endHit) {
        EXPECT_FALSE(log.contains("hero max trails off")) << c.runTime;
        w.step(h, 1);
    }
    w.step(h, 1);
    EXPECT_EQ(log.count("hero max trails off t="), 1u) << log.text();
    EXPECT_FALSE(log.contains("trails faded")) << log.text();
}

void jumpTwice() {
    HeroWorld w;
    w.useEffects();
    Hero& h = w.hero(w.pack("max"));
    w.step(h, 20);
    test::LogCapture log;
    for (int jump = 1; jump <= 2; ++jump) {
        w.input.jump = true;
        w.step(h, 1);
        w.input.jump = false;
        ASSERT_EQ(h.status, HeroJump);
        for (int i = 0; i < 400 && h.status == HeroJump; ++i) {
            w.step(h, 1);
        }
        ASSERT_EQ(h.status, HeroWaiting);
        EXPECT_EQ(log.count("jumpsmoke: hero max t="), size_t(jump)) << log.text();
        ASSERT_EQ(h.fxCount, 2);
        EXPECT_TRUE(h.fxSets[0]->active);
        w.step(h, 30);  // 0.375 s: past the puffs' 0.35 s
        EXPECT_FALSE(h.fxSets[0]->active);
        EXPECT_FALSE(h.fxSets[1]->active);
        EXPECT_GE(h.fxTime, 0.35f);
    }
}

TEST(HeroEffects, EachJumpRaisesItsLandingDustOnce) {
    {
        test::ScopedEnv trace("VEXA_TRACE_JUMP", "1");
        rereadHeroTracesForTests();
        jumpTwice();
    }
    rereadHeroTracesForTests();
}

TEST(HeroEffects, TheTrailsLimbPositionsAreTheBonesPlusTheOrigin) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    test::expectLimbPositions(h, h.limbPosition, h.rFootBone);
}

}  // namespace
}  // namespace vexa::gameplay
