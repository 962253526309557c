// MrDrug's damage side on the arena: the two knock-downs to zero life (the transformation and
// the comeback, then death and the defeat), a throw that takes his last life, a blow that frees
// his holder, the head-butt counter, the thrown body as a weapon, and the transformed look.
#include "mrdrug_bench.h"

#include "gameplay/characters/take_request.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

constexpr float kStep = 0.0125f;

TEST(MrDrug, KnockDownsToZeroLife) {
    struct Case {
        bool transformedBefore;
        const char* line;
        bool answersPoints;
        float liesUntil;     // the fall clip's time when he leaves IsHit
        int after;           // his status then
    };
    const Case cases[] = {
        {false, "mrdrug knocked down (transformation)", false, 10.0f, Waiting},
        {true, "mrdrug knocked down (final)", true, 11.367f, Dying},
    };
    for (const Case& c : cases) {
        BossBench bench;
        Enemy& follower = bench.arena.add({1.8f, 0.0f, 0.0f});
        MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
        bench.arena.step(160);
        e.transformed = c.transformedBefore;
        e.life = 5;
        test::LogCapture log;
        const int answer = e.hit(blowAtPelvis(e, 10, 40));
        EXPECT_EQ(answer, c.answersPoints ? e.def().points : 1) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(e.life, 0);
        EXPECT_EQ(e.hitKind, 4);
        EXPECT_FLOAT_EQ(bench.world().timeScale, 0.25f);
        const ClipInfo& fall = e.clipInfo(e.clipIds.hit[4]);
        // Slow motion until the fall clip's own end.
        ASSERT_TRUE(bench.stepUntil([&] { return fall.runTime > fall.end; }, 800));
        EXPECT_FLOAT_EQ(bench.world().timeScale, 1.0f);
        EXPECT_LT(fall.runTime, fall.end + 2.0f * kStep);
        if (!c.transformedBefore) {
            ASSERT_TRUE(bench.stepUntil([&] { return e.transformed; }, 800));
            EXPECT_GT(fall.runTime, e.transformAt);
            EXPECT_LT(fall.runTime, e.transformAt + 2.0f * kStep);
            EXPECT_TRUE(log.contains("mrdrug transforms (life 0 -> 30)")) << log.text();
            EXPECT_LT(follower.life, 60);  // the blast
        }
        ASSERT_TRUE(bench.stepUntil([&] { return e.status != IsHit; }, 1200));
        EXPECT_EQ(e.status, c.after);
        EXPECT_GT(fall.runTime, c.liesUntil);
        EXPECT_LT(fall.runTime, c.liesUntil + 2.0f * kStep);
        if (c.after == Waiting) {
            EXPECT_EQ(e.life, 30);
            EXPECT_FALSE(log.contains("mrdrug dies"));
            continue;
        }
        EXPECT_TRUE(log.contains("mrdrug dies"));
        EXPECT_LT(follower.life, 1);
        EXPECT_TRUE(follower.killedByStage);
        EXPECT_TRUE(e.engaged);
        bench.arena.step(79);
        EXPECT_TRUE(e.engaged);
        bench.arena.step(2);
        EXPECT_FALSE(e.engaged);
        EXPECT_EQ(log.count("mrdrug inactive (defeated)"), 1u);
        bench.arena.step(80);
        EXPECT_FALSE(e.engaged);
        EXPECT_EQ(e.status, Dying);
    }
}

// The grab of a taker 0.6 m in front of him (he faces along -z).
TakeRequest grabFromTheFront(const MrDrug& e, Character& taker) {
    TakeRequest r;
    r.reach = 0.5f;
    r.distSq = 0.36f;
    r.angle = 3.1416f;
    r.takerPosition = {e.pelvisPosition.x, e.position.y, e.pelvisPosition.z - 0.6f};
    r.takerPelvis = r.takerPosition;
    r.taker = &taker;
    return r;
}

// A throw that takes his last life before the transformation answers 3, not the points: he
// rises, falls back down, and transforms and revives as after a knock-down.
TEST(MrDrug, AThrowThatTakesHisLastLifeBeforeTheTransformation) {
    BossBench bench;
    MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
    StandingHero& taker = bench.hero(0, {0.0f, 0.0f, -0.6f});
    bench.arena.step(160);
    // The hero grabs him and throws him back.
    TakeRequest r = grabFromTheFront(e, taker);
    ASSERT_EQ(e.take(r), 1);
    ASSERT_EQ(e.status, Held);
    bench.arena.step(2);  // held: the hold's own step runs
    EXPECT_EQ(e.status, Held);
    r.power = e.life + 5;
    r.takingType = 1;
    EXPECT_EQ(e.take(r), 3);
    EXPECT_EQ(e.life, 0);
    EXPECT_EQ(e.status, Taked);
    ASSERT_TRUE(bench.stepUntil([&] { return e.status != Taked; }, 600));
    EXPECT_EQ(e.status, Rising);
    ASSERT_TRUE(bench.stepUntil([&] { return e.status != Rising; }, 600));
    EXPECT_EQ(e.status, IsHit);
    EXPECT_EQ(e.hitKind, 4);
    EXPECT_FALSE(e.finalPending);
    test::LogCapture log;
    ASSERT_TRUE(bench.stepUntil([&] { return e.status != IsHit; }, 1200));
    EXPECT_TRUE(e.transformed);
    EXPECT_EQ(e.status, Waiting);
    EXPECT_EQ(e.life, 30);
    EXPECT_TRUE(log.contains("mrdrug transforms (life 0 -> 30)"));
}

// A blow that lands while a hero holds him ends the hold on both sides.
TEST(MrDrug, ABlowWhileHeldFreesTheHolder) {
    BossBench bench;
    MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
    // The pack's max, posed as a hold needs.
    Stage& s = *bench.arena.stage;
    s.ownedHeroes.push_back(std::make_unique<Hero>(&s.world, s.characterCache.load("max"), nullptr, 0, Vec3{0.0f, 0.0f, -0.6f}, 0.0f));
    Hero& holder = *s.ownedHeroes.back();
    s.world.heroes.push_back(&holder);
    bench.arena.step(160);
    TakeRequest r = grabFromTheFront(e, holder);
    ASSERT_EQ(e.take(r), 1);
    holder.status = HeroHolding;
    ASSERT_EQ(e.hit(blowAtPelvis(e, 3, 30)), 1);
    EXPECT_EQ(e.status, IsHit);
    EXPECT_EQ(e.holder, nullptr);
    EXPECT_NE(holder.status, HeroHolding);
}

// Two hits with a gap: once transformed his combo clock never starts over, so even a second hit
// soon after the first is answered with a head-butt.
TEST(MrDrug, TheHeadButtAnswersTheSecondOfTwoQuickHits) {
    struct Case {
        bool transformed;
        float gap;
        int second;
    };
    for (const Case c : {Case{true, 1.0f, 2}, Case{true, 0.3f, 2}, Case{false, 0.3f, 1}, Case{false, 1.6f, 1}}) {
        BossBench bench;
        MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
        bench.arena.step(160);
        e.transformed = c.transformed;
        ASSERT_EQ(e.hit(blowAtPelvis(e, 1, 20)), 1);
        bench.arena.step(int(std::lround(c.gap / kStep)));
        EXPECT_EQ(e.hit(blowAtPelvis(e, 1, 21)), c.second) << c.transformed << " " << c.gap;
        if (c.second != 2) continue;
        EXPECT_EQ(e.status, Reacting);
        EXPECT_EQ(e.hit(blowAtPelvis(e, 1, 22)), 0);  // no hit while the head-butt strikes
        ASSERT_TRUE(bench.stepUntil([&] { return e.status != Reacting; }, 200));
        EXPECT_EQ(e.status, Waiting);
    }
}

// Until his thrown clip's hit time his body strikes the heroes and the other enemies it meets;
// after it nobody more.
TEST(MrDrug, AThrownMrDrugStrikesWhoeverHeMeetsUntilHisHitTime) {
    BossBench bench;
    StandingHero& hero = bench.hero(0, {0.0f, 0.0f, -4.0f});
    MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
    bench.arena.step(120);
    Enemy& thug = bench.arena.add(e.position + Vec3{0.5f, 0.0f, 0.0f});
    const int thugLife = thug.life;
    e.takingType = 1;
    e.status = Taked;
    const ClipInfo& flight = e.clipInfo(e.clipIds.hitHeld[3]);
    int framesBefore = 0;
    ASSERT_TRUE(bench.stepUntil([&] {
        if (e.takedStarted && flight.runTime < flight.hitTime) ++framesBefore;
        return flight.runTime >= flight.hitTime;
    }, 400));
    EXPECT_LT(thug.life, thugLife);
    EXPECT_GT(framesBefore, 10);
    EXPECT_NEAR(hero.hits, framesBefore, 1);
    EXPECT_EQ(hero.last.power, e.def().thrown.power);
    EXPECT_EQ(hero.last.blowId, 0);
    const int hitsAtTurn = hero.hits;
    ASSERT_TRUE(bench.stepUntil([&] { return e.status != Taked; }, 600));
    EXPECT_EQ(hero.hits, hitsAtTurn);
    EXPECT_EQ(e.status, Rising);
}

// Drawn transformed, every mesh the body adds points at a sphere-mapped copy of its material
// with the transformation texture; without that texture the body keeps its own materials.
TEST(MrDrug, TheTransformedLook) {
    struct Case {
        const char* texture;
        bool chrome;
    };
    for (const Case c : {Case{"spheremap.bmp", true}, Case{"no_such_map.bmp", false}}) {
        BossBench bench;
        bench.arena.editDef = [&](CharacterDef& d) { d.root["boss"]["transform"]["texture"] = c.texture; };
        MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
        bench.arena.step(20);
        EXPECT_EQ(e.transformTextureRef != nullptr, c.chrome) << c.texture;
        e.life = 0;
        e.hitKind = 4;
        e.status = IsHit;
        e.clipInfo(e.clipIds.hit[4]).runTime = e.transformAt;
        test::LogCapture log;
        ASSERT_TRUE(bench.stepUntil([&] { return e.transformed; }, 20));
        EXPECT_TRUE(log.contains("mrdrug transforms")) << c.texture;
        for (int frame = 0; frame < 2; ++frame) {
            render::RenderWorld out;
            e.draw(out);
            ASSERT_FALSE(out.meshInstances.empty());
            for (const render::MeshInstance& m : out.meshInstances) {
                if (!m.material) continue;
                EXPECT_EQ(m.material->sphereMap, c.chrome) << c.texture;
                if (!c.chrome) continue;
                EXPECT_EQ(m.material->texture, e.transformTextureRef);
                EXPECT_EQ(m.material->technique, "KOVR_1LTGen1");
                EXPECT_GE(m.material, e.materialCopies.data());
                EXPECT_LT(m.material, e.materialCopies.data() + e.materialCopies.size());
            }
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay
