// Explosions and the looping effects: the cursors over the flash pairs, shapes and spark
// emitters, the ground under an explosion, the shapes' growth and end, the smokes' loop and the
// ambient loop that follows the view.
#include "core/base/env_switch.h"
#include "objects_fixture.h"

#include <cmath>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// Explosion i lights flash slots i and i + 1, the second 0.3 further along x, and the cursor moves
// on by one and wraps after slot 7. The eighth explosion (i = 7) therefore fills slots 7 and 8,
// the ninth fills 0 and 1 again, and slot 9 stays unused.
TEST(Explosions, TheCursorsWrap) {
    HeadlessStage run;
    Stage& s = *run;
    // The shapes' bookkeeping needs the instances but not the model, so none is loaded.
    s.gfxSlot.instances.resize(6);
    for (int i = 0; i < 9; ++i) {
        s.world.worldDt = 0.05f;
        s.updateFlashes();
        s.explodeAt(0, {float(i), 1.0f, 0.0f});
        if (i == 5) {
            EXPECT_EQ(s.gfxSlot.next, 0);  // the seventh reuses the first shape and emitter
            EXPECT_EQ(s.nextSparkEmitter, 0);
        }
    }
    EXPECT_EQ(s.nextFlashSlot, 1);  // the ninth took pair 0 again
    EXPECT_FLOAT_EQ(s.flashSlots[0].position.x, 8.0f);
    EXPECT_FLOAT_EQ(s.flashSlots[1].position.x, 8.3f);
    // The second flash of a pair starts with 0.1 s already on its clock, so it ends before the
    // first.
    EXPECT_FLOAT_EQ(s.flashSlots[1].time, 0.1f);
    EXPECT_FLOAT_EQ(s.flashSlots[8].position.x, 7.3f);
    EXPECT_FALSE(s.flashSlots[9].inUse);
    // Six shapes are reused in turn: instance 0 holds the seventh explosion (x 6) and instance 2
    // the ninth (x 8).
    EXPECT_FLOAT_EQ(s.gfxSlot.instances[0].position.x, 6.0f);
    EXPECT_FLOAT_EQ(s.gfxSlot.instances[2].position.x, 8.0f);
    int explosions = 0;
    for (const Audio::Call& call : run.services.audio.calls()) {
        explosions += call.sound == "hexplosion1.wav";
    }
    EXPECT_EQ(explosions, 9);
}

// Above a floor the glow takes the floor's height. Without one it falls back to 0 for a point
// above 0, and for a point below that to -1e30, which stands for no ground.
TEST(Explosions, TheGroundUnderAnExplosion) {
    struct Case {
        Vec3 p;
        float glow;
        const char* line;
    };
    const std::vector<Case> cases = {
        {{5, 1, 0}, 0.0f, "explosion at (5.00,1.00,0.00): ground 0.00 (the highest floor there)"},
        {{90, 1, 0}, 0.0f, "explosion at (90.00,1.00,0.00): no floor there, the ground at 0.00"},
        {{90, -1, 0}, -1e30f, "explosion at (90.00,-1.00,0.00): no floor there"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        HeadlessStage run;
        StageGeometry& g = run->world.geometry;  // a floor of the level (no prop's) from x 0 to 10
        // The floor is written at the current count first, then listed under the section, and the
        // count is raised in that same statement. The points at x 90 lie outside it.
        StageGeometry::makeFloor(g.floors[g.floorCount], -1, 0, -5, 10, -5, 10, 5, 0, 5, 0.0f);
        g.floorLists[SectionCheckpoint][g.floorListCount[SectionCheckpoint]++] = g.floorCount++;
        run->gfxSlot.instances.resize(6);
        run->addExplosionShape(c.p, true);
        EXPECT_EQ(run->gfxSlot.instances[0].glowValue, c.glow);
        // The glow flag stays on even where no ground was found; the value alone tells the
        // difference.
        EXPECT_TRUE(run->gfxSlot.instances[0].glow);
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
}

TEST(Explosions, ASmallOneHasNoLineButRaisesTheEvent) {
    {
        ScopedEnv shot("VEXA_SHOT_ON", "explosion");
        // The switches must be read again once the variable is set, before the explosion looks at
        // them.
        rereadEnvSwitches();
        LogCapture log;
        HeadlessStage run;
        run->gfxSlot.instances.resize(6);
        run->world.stageClock = 4.5f;
        run->explodeAt(1, {5, 1, 0});  // a shape, no line, no flash, but the event
        EXPECT_TRUE(run->gfxSlot.instances[0].active);
        EXPECT_FALSE(run->gfxSlot.instances[0].glow);
        EXPECT_FALSE(log.contains("explosion at"));
        EXPECT_FALSE(run->flashSlots[0].inUse);
        // The event stores the stage clock of the moment it was raised.
        EXPECT_FLOAT_EQ(run->world.shotTime, 4.5f);
    }
    // This comes after the inner block, when the variable is no longer set, so that the later
    // tests do not run with the switch on.
    rereadEnvSwitches();
}

TEST(Explosions, ShapesGrowAndEndFlashesEnd) {
    HeadlessStage run;
    Stage& s = *run;
    s.gfxSlot.instances.resize(6);
    s.explodeAt(0, {5, 1, 0});
    s.world.worldDt = 0.0125f;
    s.world.k = 1.0f;
    s.updateFlashes();
    EXPECT_FLOAT_EQ(s.gfxSlot.instances[0].scale, 1.11f);
    s.world.worldDt = 0.025f;
    s.world.k = 2.0f;
    s.updateFlashes();
    // Growth compounds with the step factor k: 1.11 after k = 1, then twice more for k = 2, about
    // 1.3676. Adding 0.22 in one go would give about 1.3542 and fail.
    EXPECT_NEAR(s.gfxSlot.instances[0].scale, 1.11f * 1.11f * 1.11f, 1e-5f);
    for (int i = 0; i < 22; ++i) {  // to 0.5875 s
        s.updateFlashes();
    }
    EXPECT_TRUE(s.gfxSlot.instances[0].active);
    s.updateFlashes();
    EXPECT_FALSE(s.gfxSlot.instances[0].active);  // at 0.6 s
    EXPECT_TRUE(s.flashSlots[0].inUse);
    // The clock of flash 0 goes from 0.6125 to 0.7125 s. Flash 1 is 0.1 s ahead, at 0.8125 s, and
    // has ended.
    for (int i = 0; i < 4; ++i) {
        s.updateFlashes();
    }
    EXPECT_FALSE(s.flashSlots[1].inUse);  // it began at 0.1 s
    EXPECT_TRUE(s.flashSlots[0].inUse);
    // Four more updates bring flash 0 to 0.8125 s too, where it ends and its sprite is switched
    // off.
    for (int i = 0; i < 4; ++i) {
        s.updateFlashes();
    }
    EXPECT_FALSE(s.flashSlots[0].inUse);
    EXPECT_FALSE(s.flashSprites[0]->active);
}

TEST(Explosions, SmokesLoopEveryEightTenths) {
    HeadlessStage run;
    Stage& s = *run;
    // The sets, times and positions are parallel lists sharing one index, so a smoke needs an
    // entry in each.
    s.smokes.push_back(fx::SpriteSet::create());
    s.smokeTimes = {0.7f};
    s.smokePositions = {{1, 2, 3}};
    s.world.worldDt = 0.05f;
    s.updateSmokes();
    EXPECT_FLOAT_EQ(s.smokeTimes[0], 0.75f);
    s.updateSmokes();
    s.updateSmokes();
    // The clock restarts at exactly 0. Carrying the excess over would leave about 0.05 here.
    EXPECT_EQ(s.smokeTimes[0], 0.0f);
}

// The entries after the loop steer its voice by their distance from the view, at -200 for each
// metre: 10 m gives -2000. An entry without a checkpoint counts at checkpoint 0 but not at 1.
TEST(AmbientSounds, TheFirstLoopFollowsTheView) {
    json d = packStage();
    d["sounds"]["ambient"] = {{{"file", "hwind2.wav"}, {"loop", true}},
                              {{"file", "far.wav"}, {"distanceZ", 12.0}, {"checkpoint", 1}},
                              {{"file", "near.wav"}, {"distanceZ", 10.0}},
                              {{"file", "nearer.wav"}, {"distanceZ", 5.0}, {"checkpoint", 1}}};
    HeadlessStage run(stageOptions(d));
    Stage& s = *run;
    s.loopingVoices = {run.services.audio.play(s.world.sounds[0], 0, 0, 0, true)};
    ASSERT_GE(s.loopingVoices[0], 0);
    s.camera.focus.z = 0.0f;
    s.updateAmbientSounds();
    std::vector<Audio::Call> set;
    for (const Audio::Call& call : run.services.audio.calls()) {
        if (call.what == "setVoiceVolume" || call.what == "setVoicePan") {
            set.push_back(call);
        }
    }
    // One volume and one pan: at checkpoint 0 just the 10 m entry qualifies.
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].value, -2000);
    EXPECT_EQ(set[1].value, -10000);
    s.checkpoint = 1;
    s.updateAmbientSounds();  // the last qualifying entry sets the voice: 5 m after 12 m
    std::vector<int> volumes;
    for (const Audio::Call& call : run.services.audio.calls()) {
        if (call.what == "setVoiceVolume") {
            volumes.push_back(call.value);
        }
    }
    // The call list keeps growing, so the -2000 of the first update comes before the -2400 (12 m)
    // and -1000 (5 m) of the second.
    EXPECT_EQ(volumes, (std::vector<int>{-2000, -2400, -1000}));
}

}  // namespace
}  // namespace vexa::test
