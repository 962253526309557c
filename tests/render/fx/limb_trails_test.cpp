/*
 * Follows four limb trails from loading through sampling to fading out. build needs type-6 frames
 * and makes a ribbon set and a flash set per trail; until it succeeds, start and update do
 * nothing. start picks one of the two sets, update samples the limb through a callback into a ring
 * of keys and rewrites the set's quads, and draw submits them. After stopAll a trail goes on for
 * some samples before it switches off.
 */
#include "render/fx/limb_trails.h"

#include "render/fx/gfx_library.h"

#include <gtest/gtest.h>

#include <functional>

namespace vexa::gameplay {
namespace {

// A library with two ribbon frames (type 6) and three flash frames (type 5).
fx::GfxLibrary trailLibrary() {
    fx::GfxLibrary library;
    library.effects[6].resize(2);
    // Marks the second ribbon frame, so a test can tell which frame a trail's set was made from.
    library.effects[6][1].vertices[0].x = 7.0f;
    library.effects[5].resize(3);
    return library;
}

// A limb moving along x by one unit per call.
LimbPosition movingLimb(int& calls) {
    // x equals the number of calls so far, so a key's position tells which sample wrote it. The
    // counter is captured by reference and must outlive the function.
    return [&calls](int) { return Vec3(float(++calls), 0.0f, 0.0f); };
}

TEST(TrailColor, KeyZeroByHero) {
    // Names match by exact case: "Max" gets the default grey 333333, not the colour of "max".
    const struct {
        const char* name;
        uint32_t color;
    } cases[] = {{"max", 0xFF0E2A2Au}, {"bruce", 0xFF2A331Au}, {"alfred", 0xFF330000u},
                 {"lisa", 0xFF1A1A33u}, {"Max", 0xFF333333u}, {"", 0xFF333333u}};
    for (const auto& c : cases) {
        EXPECT_EQ(trailColor(c.name, 0, 15), c.color) << c.name;
    }
    // When the key equals the count the colour has faded to black, while alpha stays FF.
    EXPECT_EQ(trailColor("other", 15, 15), 0xFF000000u);
    EXPECT_LT(trailColor("alfred", 10, 15) & 0xFF0000u, trailColor("alfred", 2, 15) & 0xFF0000u);
}

TEST(LimbTrails, UnbuiltDoesNothing) {
    LimbTrails trails;
    EXPECT_FALSE(trails.built);
    trails.build(fx::GfxLibrary(), "max");  // no type-6 frames
    EXPECT_FALSE(trails.built);
    trails.start(0, 0, 1, false);
    EXPECT_FALSE(trails.anyActive());
    int calls = 0;
    trails.update(0.02f, movingLimb(calls));
    EXPECT_EQ(calls, 0);
    render::RenderWorld world;
    trails.draw(world);
    EXPECT_TRUE(world.drawRecords.empty());
    trails.stopAll();
    EXPECT_TRUE(trails.trails[0].stopping);
}

TEST(LimbTrails, BuildLoadsRibbonsAndFlashes) {
    LimbTrails trails;
    trails.build(trailLibrary(), "bruce");
    ASSERT_TRUE(trails.built);
    // Elements 0 and 2 are the red and blue of the key-0 colour FF2A331A, scaled to the range 0 to
    // 1.
    EXPECT_NEAR(trails.color[0], 0x2A / 255.0f, 1e-6f);
    EXPECT_NEAR(trails.color[2], 0x1A / 255.0f, 1e-6f);
    for (int i = 0; i < 4; ++i) {
        const fx::SpriteSet& ribbon = *trails.ribbonSets[i];
        ASSERT_EQ(ribbon.keyTimes.size(), 15u);
        EXPECT_NEAR(ribbon.keyTimes[14], 14 * 0.06666667f, 1e-6f);
        EXPECT_FALSE(ribbon.active);
        EXPECT_EQ(ribbon.drawOrder, 7);
        EXPECT_EQ(ribbon.frames[0].vertices[0].color, 0xFF2A331Au);
        EXPECT_EQ(ribbon.frames[3].vertices[2].color, trailColor("bruce", 3, 15));
        EXPECT_EQ(ribbon.frames[0].vertices[0].x, i == 0 ? 0.0f : 7.0f);  // frame min(i, count - 1)
        const fx::SpriteSet& flash = *trails.flashSets[i];
        EXPECT_EQ(flash.keyTimes.size(), 3u);
        EXPECT_FALSE(flash.active);
        EXPECT_EQ(flash.drawOrder, 4);
    }
}

TEST(LimbTrails, StartIgnoresBadTrailsAndLimbs) {
    LimbTrails trails;
    trails.build(trailLibrary(), "max");
    trails.start(4, 0, 1, false);
    trails.start(-1, 0, 1, false);
    trails.start(0, 0, -1, false);
    EXPECT_FALSE(trails.anyActive());
    trails.start(2, 1, 3, true);
    EXPECT_TRUE(trails.anyActive());
    EXPECT_TRUE(trails.flashSets[2]->active);
    EXPECT_FALSE(trails.ribbonSets[2]->active);
    // Keys not yet sampled are parked a million units down, far from the scene, so their quads
    // need no special case.
    EXPECT_EQ(trails.trails[2].keys[9].position.y, -1000000.0f);
    trails.start(2, 0, 3, false);  // a restart switches the set at once
    EXPECT_FALSE(trails.flashSets[2]->active);
    EXPECT_TRUE(trails.ribbonSets[2]->active);
}

TEST(LimbTrails, SamplesOnlyAfterMoreThanAHundredthOfASecond) {
    LimbTrails trails;
    trails.build(trailLibrary(), "max");
    trails.start(0, 0, 5, false);
    int calls = 0;
    const LimbPosition limb = movingLimb(calls);
    for (int step = 1; step <= 9; ++step) {
        trails.update(0.005f, limb);
        // Two steps make 0.01, which is not more than the limit; the third makes 0.015 and
        // samples. The clock then restarts at 0: carrying over the extra 0.005 would bring the
        // next sample at step 5 instead of 6.
        EXPECT_EQ(calls, step / 3) << step;
    }
    calls = 0;
    trails.start(1, 0, 5, false);
    // Both trails would advance the same counter, so trail 0 is switched off to leave one call per
    // step.
    trails.trails[0].active = false;
    for (int step = 1; step <= 5; ++step) {
        trails.update(1.0f / 60.0f, limb);
        EXPECT_EQ(calls, step);
    }
}

TEST(LimbTrails, KeysAgeIntoTheQuadsOfTheRibbon) {
    LimbTrails trails;
    trails.build(trailLibrary(), "max");
    trails.start(0, 0, 5, false);
    int calls = 0;
    const LimbPosition limb = movingLimb(calls);
    trails.update(0.02f, limb);
    trails.update(0.02f, limb);
    const LimbTrail& t = trails.trails[0];
    // A ribbon stores one key per sample, and ages rise in the same update that adds a key, so
    // after two samples the first is at 2 and the second at 1.
    EXPECT_EQ(t.head, 2);
    EXPECT_EQ(t.keys[0].age, 2);
    EXPECT_EQ(t.keys[1].age, 1);  // a new key shows frame 1 first
    EXPECT_EQ(t.keys[1].position.x, 2.0f);
    EXPECT_EQ(t.lastSample.x, 2.0f);
    const fx::SpriteSet& ribbon = *trails.ribbonSets[0];
    ASSERT_EQ(ribbon.quads.size(), 15u);
    EXPECT_EQ(ribbon.quads[1].frame, 1);
    EXPECT_EQ(ribbon.quads[1].offset.x, 2.0f);
    EXPECT_EQ(ribbon.quads[5].offset.y, -1000000.0f);

    render::RenderWorld world;
    trails.draw(world);
    // The 13 parked keys are submitted as well, one record per quad.
    EXPECT_EQ(world.drawRecords.size(), 15u);
    ASSERT_EQ(world.trailPoints.size(), 1u);
    // The point holds the address of trails, so trails must outlive any use of it through the
    // world.
    EXPECT_EQ(world.trailPoints[0].trails, &trails);
    EXPECT_EQ(world.trailPoints[0].trail, 0);
    EXPECT_EQ(world.trailPoints[0].point.x, 2.0f);
    const std::array<float, 3> color = {trails.color[0], trails.color[1], trails.color[2]};
    EXPECT_EQ(world.trailPoints[0].color, color);
    EXPECT_NEAR(color[0], 0x0E / 255.0f, 1e-6f);
}

TEST(LimbTrails, MidpointsFillTheGaps) {
    LimbTrails trails;
    trails.build(trailLibrary(), "lisa");
    trails.start(0, 1, 5, true);  // flash variant: 10 keys
    int calls = 0;
    const LimbPosition limb = movingLimb(calls);
    trails.update(0.02f, limb);  // head 0: the sample alone
    trails.update(0.02f, limb);  // midpoint, then the sample
    const LimbTrail& t = trails.trails[0];
    EXPECT_EQ(t.keys[0].position.x, 1.0f);
    // The midpoint of x = 1 and x = 2 takes slot 1 and the sample slot 2, so two samples leave
    // head at 3.
    EXPECT_EQ(t.keys[1].position.x, 1.5f);
    EXPECT_EQ(t.keys[2].position.x, 2.0f);
    EXPECT_EQ(t.head, 3);
    EXPECT_EQ(trails.flashSets[0]->quads.size(), 10u);
    render::RenderWorld world;
    trails.draw(world);
    EXPECT_TRUE(world.trailPoints.empty());  // only ribbons report their point
}

TEST(LimbTrails, AFullRingEndsThirteenSamplesAfterStopping) {
    LimbTrails trails;
    trails.build(trailLibrary(), "max");
    trails.start(0, 0, 5, false);
    int calls = 0;
    const LimbPosition limb = movingLimb(calls);
    // At one key per sample, 40 samples go round the 15-key ring more than twice.
    for (int i = 0; i < 40; ++i) {
        trails.update(0.02f, limb);
    }
    ASSERT_TRUE(trails.trails[0].active);
    trails.stopAll();
    // anyActive leaves out trails that are stopping, while the trail's own active flag stays set
    // through the fade.
    EXPECT_FALSE(trails.anyActive());
    render::RenderWorld world;
    trails.draw(world);
    EXPECT_TRUE(world.trailPoints.empty());  // no points once stopping
    EXPECT_FALSE(world.drawRecords.empty());  // but the ribbon still fades out
    for (int sample = 1; sample <= 13; ++sample) {
        // Checked before the update, so the flag may drop only in the 13th one.
        EXPECT_TRUE(trails.trails[0].active) << sample;
        trails.update(0.02f, limb);
    }
    EXPECT_FALSE(trails.trails[0].active);
    EXPECT_FALSE(trails.ribbonSets[0]->active);
    EXPECT_EQ(trails.trails[0].keys[3].position.z, -1000000.0f);
}

TEST(LimbTrails, AnEmptyPositionFunctionFails) {
    LimbTrails trails;
    trails.build(trailLibrary(), "max");
    trails.start(0, 0, 5, false);
    // 0.02 s is over the sampling limit, so the first update already calls the empty function.
    EXPECT_THROW(trails.update(0.02f, LimbPosition()), std::bad_function_call);
}

}  // namespace
}  // namespace vexa::gameplay
