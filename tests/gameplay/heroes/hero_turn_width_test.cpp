// Each hero turned round and back on the pack's stage1, drawn every step: the drawn body keeps
// its width through the turns and the cross-fades at their ends (no frame squeezes it flat).
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage.h"
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace vexa::gameplay {
namespace {

// The widest horizontal distance between two drawn bones.
float drawnWidth(const Hero& h) {
    float widest = 0.0f;
    const std::vector<Mat4>& world = h.drawPose.world;
    for (size_t i = 0; i < world.size(); ++i) {
        for (size_t j = i + 1; j < world.size(); ++j) {
            const Vec3 a = translationOf(world[i]);
            const Vec3 b = translationOf(world[j]);
            widest = std::max(widest, std::hypot(a.x - b.x, a.z - b.z));
        }
    }
    return widest;
}

// The smallest volume scale of the drawn skin matrices: 1 for a rigid pose, near 0 for one
// squeezed flat along some axis.
float smallestVolume(const Hero& h) {
    float smallest = 1e9f;
    for (const Mat4& m : h.drawPose.skin) {
        const float d = m.m[0] * (m.m[5] * m.m[10] - m.m[6] * m.m[9]) - m.m[4] * (m.m[1] * m.m[10] - m.m[2] * m.m[9]) +
                        m.m[8] * (m.m[1] * m.m[6] - m.m[2] * m.m[5]);
        smallest = std::min(smallest, std::fabs(d));
    }
    return smallest;
}

TEST(HeroTurnWidth, TurningRoundNeverSqueezesTheDrawnBody) {
    for (const char* name : {"max", "alfred", "bruce", "lisa"}) {
        test::HeadlessStage run;
        Stage& s = *run;
        const Vec3 spawn = s.world.heroes[0]->position;
        s.ownedHeroes[0] = std::make_unique<Hero>(&s.world, s.characterCache.load(name), nullptr, 0, spawn, 0.0f);
        s.world.heroes[0] = s.ownedHeroes[0].get();
        Hero& h = *s.world.heroes[0];
        run.step(200);  // past the start phase, on guard
        run.services.renderWorld.clear();
        h.draw(run.services.renderWorld);
        const float standing = drawnWidth(h);
        ASSERT_GT(standing, 0.3f) << name;
        int turns = 0;
        float narrowest = standing;
        float flattest = 1.0f;
        for (int leg = 0; leg < 4; ++leg) {
            ASSERT_TRUE(run.services.input.addScriptedEvent(std::string("key:") + (leg % 2 ? "Left" : "Right") + ":60"));
            bool turning = false;
            for (int i = 0; i < 90; ++i) {
                run.step(1);
                run.services.renderWorld.clear();
                h.draw(run.services.renderWorld);
                turns += !turning && h.status == HeroTurning;
                turning = h.status == HeroTurning;
                narrowest = std::min(narrowest, drawnWidth(h));
                flattest = std::min(flattest, smallestVolume(h));
            }
        }
        EXPECT_GE(turns, 3) << name;
        EXPECT_GT(narrowest, 0.6f * standing) << name;
        EXPECT_GT(flattest, 0.5f) << name;
    }
}

}  // namespace
}  // namespace vexa::gameplay
