// The motion blur the hero's step writes and its drawing hands the render world: the pack's max
// in a turn kick carries the model's blur inside the clip's interval on every mesh instance,
// and none before it or once it has faded after it.
#include "combo_arena.h"

#include "render/render_world.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

TEST(HeroMotionBlur, ATurnKickIsDrawnBlurredInsideItsIntervalOnly) {
    ComboArena a;
    Hero& h = *a.hero;
    a.settle();
    // A reversal with the kick pressed: the turn kick, started inside the hero's own step.
    a.input.left = true;
    a.input.kick = true;
    a.step();
    a.input.kick = false;
    a.input.left = false;
    ASSERT_EQ(h.status, HeroTurning);
    ASSERT_EQ(h.turnBlow, 2);
    const int clip = h.clipIds[ClipTurnKick];
    const auto intervals = h.motionBlur.find(h.clips[size_t(clip)].motion);
    ASSERT_NE(intervals, h.motionBlur.end()) << "the model's blur names the turn kick's motion";
    ASSERT_EQ(intervals->second.size(), 1u);
    const Vec3 window = intervals->second[0];  // start, end, amount
    int before = 0, inside = 0, after = 0;
    for (int i = 0; i < 80 && h.status == HeroTurning; ++i) {
        a.step();
        render::RenderWorld& rw = a.stage.services.renderWorld;
        rw.clear();
        h.draw(rw);
        ASSERT_FALSE(rw.meshInstances.empty());
        const float blur = rw.meshInstances.front().motionBlur;
        for (const render::MeshInstance& m : rw.meshInstances) EXPECT_EQ(m.motionBlur, blur);
        const float t = h.clips[size_t(clip)].runTime;
        if (t < window.x) {
            EXPECT_EQ(blur, 0.0f) << t;
            ++before;
        } else if (t > window.x + 0.04f && t <= window.y) {
            EXPECT_GT(blur, 0.0f) << t;
            EXPECT_LE(blur, window.z) << t;
            ++inside;
        } else if (t > window.y + 0.12f * window.z + 0.02f) {
            EXPECT_EQ(blur, 0.0f) << t;
            ++after;
        }
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(inside, 0);
    EXPECT_GT(after, 0);
}

}  // namespace
}  // namespace vexa::gameplay
