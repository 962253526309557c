// The enemies' blows decided by their models' hit definitions, reached from the enemies' own
// steps: the thug's counter as its model's one-sphere "punch3" (and as an explosion warp with
// its blow flash), the gunner's six-sphere second combo blow, a plain blow named after a
// definition, a combo blow that ends where its definition says, and the airborne combo.
#include "enemy_arena.h"

#include "gameplay/heroes/hero.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// A hero that takes every blow offered and keeps them.
class RecordingHero : public Hero {
public:
    using Hero::Hero;
    int hit(const Blow& b) override {
        blows.push_back(b);
        return 1;
    }
    std::vector<Blow> blows;
};

RecordingHero& recordingHero(EnemyArena& arena, const Vec3& at) {
    Stage& s = *arena.stage;
    s.ownedHeroes.push_back(std::make_unique<RecordingHero>(&s.world, nullptr, nullptr, 0, at, 0.0f));
    s.world.heroes.push_back(s.ownedHeroes.back().get());
    s.ownedHeroes.back()->pelvisPosition = at;
    s.ownedHeroes.back()->life = 100;
    return static_cast<RecordingHero&>(*s.ownedHeroes.back());
}

Blow blowAtPelvis(const Enemy& e, int id) {
    Blow b;
    b.power = 1;
    b.blowId = id;
    b.facing = 3.1416f;
    b.radius = 0.05f;
    b.count = 1;
    b.sources[0] = e.bonePosition(e.pelvisBone);
    return b;
}

// The pack's thug with its own counter, hit quickly from the front until it counters.
Enemy& counteringThug(EnemyArena& arena) {
    const json counter = arena.stage->characterCache.load("thug")->def->features["counterReact"];
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"counterReact", counter}});
    e.inactive = 1;
    arena.step(2);
    e.inactive = 0;
    int answer = 0;
    for (int i = 0; i < 20 && answer != 2; ++i) {
        e.unhitTimer = 0.0f;
        answer = e.hit(blowAtPelvis(e, 100 + i));
        arena.step(20);
    }
    EXPECT_EQ(answer, 2);
    return e;
}

// The blows the hero took in the steps the enemy stays in that status.
std::vector<Blow> blowsWhile(EnemyArena& arena, RecordingHero& hero, const Enemy& e, int status, int maxSteps = 200) {
    hero.blows.clear();
    for (int i = 0; i < maxSteps && e.status == status; ++i) arena.step(1);
    return hero.blows;
}

TEST(EnemyModelBlows, TheThugsCounterLandsAsItsModelsPunch) {
    EnemyArena arena(0);
    RecordingHero& hero = recordingHero(arena, {-2.0f, 0.0f, -0.6f});
    Enemy& e = counteringThug(arena);
    ASSERT_EQ(e.status, Reacting);
    const HitDef* punch = e.findHit("punch3");
    ASSERT_NE(punch, nullptr);
    ASSERT_EQ(punch->spheres.size(), 1u);
    // The blows already taken in the counter's first steps count too.
    std::vector<Blow> blows = hero.blows;
    const std::vector<Blow> rest = blowsWhile(arena, hero, e, Reacting);
    blows.insert(blows.end(), rest.begin(), rest.end());
    ASSERT_FALSE(blows.empty());
    bool definition = false;
    for (const Blow& b : blows) {
        // The model's power-6 single sphere, never the description's two-fisted power 10.
        EXPECT_EQ(b.power, 6);
        EXPECT_EQ(b.count, 1);
        EXPECT_FLOAT_EQ(b.radius, punch->spheres[0].tolSq);
        EXPECT_FALSE(b.blood);
        EXPECT_TRUE(b.blowId == e.counterReact.blowId || b.blowId == (e.counterReact.blowId + 96) * 16 + 1000) << b.blowId;
        definition = definition || b.blowId == e.counterReact.blowId;
    }
    EXPECT_TRUE(definition);
    EXPECT_FALSE(e.blowFlashOn);  // a "strong" warp, not an explosion
}

// The counter's clip carries the model's motion blur into the render world, inside its
// intervals and not before them or once faded after them.
TEST(EnemyModelBlows, TheThugsCounterIsDrawnBlurredInsideItsIntervals) {
    EnemyArena arena(0);
    recordingHero(arena, {-2.0f, 0.0f, -0.6f});
    Enemy& e = counteringThug(arena);
    ASSERT_EQ(e.status, Reacting);
    const ClipInfo& r = e.clipInfo(e.clipIds.reacting);
    const auto intervals = e.motionBlur.find(r.motion);
    ASSERT_NE(intervals, e.motionBlur.end());
    float first = 1e9f, last = -1e9f;
    for (const Vec3& v : intervals->second) {
        first = std::min(first, v.x);
        last = std::max(last, v.y);
    }
    int before = 0, inside = 0, after = 0;
    for (int i = 0; i < 200 && e.status == Reacting; ++i) {
        const float t = r.runTime;  // the time the step samples the clip at
        arena.step(1);
        render::RenderWorld rw;
        e.draw(rw);
        ASSERT_FALSE(rw.meshInstances.empty());
        const float blur = rw.meshInstances.front().motionBlur;
        if (t < first) {
            EXPECT_EQ(blur, 0.0f) << t;
            ++before;
        } else if (t > first + 0.04f && t <= last) {
            EXPECT_GT(blur, 0.0f) << t;
            ++inside;
        } else if (t > last + 0.12f) {
            EXPECT_EQ(blur, 0.0f) << t;
            ++after;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(after, 0);
    (void)before;  // the counter may start past its first interval's start within the hit's step
}

TEST(EnemyModelBlows, AnExplosionCounterFlashesOnceAtItsSpheresAndStrikesCalmly) {
    EnemyArena arena(0);
    RecordingHero& hero = recordingHero(arena, {-2.0f, 0.0f, -0.6f});
    arena.editDef = [](CharacterDef&) {};
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f,
                         json{{"counterReact", {{"comboWindow", 1.5}, {"comboMin", 0.8}, {"anim", "punch3"}}}});
    e.hits["punch3"].warp = 3;
    e.inactive = 1;
    arena.step(2);
    e.inactive = 0;
    test::LogCapture log;
    int answer = 0;
    for (int i = 0; i < 20 && answer != 2; ++i) {
        e.unhitTimer = 0.0f;
        answer = e.hit(blowAtPelvis(e, 100 + i));
        if (answer != 2) arena.step(20);
    }
    ASSERT_EQ(answer, 2);
    ASSERT_EQ(e.status, Reacting);
    hero.blows.clear();
    bool flashed = false;
    for (int i = 0; i < 200 && e.status == Reacting; ++i) {
        arena.step(1);
        if (!flashed && e.blowFlashOn) {
            flashed = true;
            // The flash starts at the sphere's point in the step it comes on.
            const Vec3 at = e.blowSourcePoint(e.hits["punch3"].spheres[0]);
            EXPECT_NEAR(e.blowFlashPos.x, at.x, 0.05f);
            EXPECT_NEAR(e.blowFlashPos.z, at.z, 0.05f);
            EXPECT_LT(e.blowFlashTime, 0.02f);
        }
    }
    EXPECT_TRUE(flashed);
    EXPECT_EQ(log.count("enemy thug throws its counter's explosion warp"), 1u);
    ASSERT_FALSE(hero.blows.empty());
    for (const Blow& b : hero.blows) EXPECT_EQ(b.power, 6);
}

TEST(EnemyModelBlows, TheGunnersSecondComboBlowStrikesWithItsSixSpheres) {
    EnemyArena arena(0, "enemy_range");
    RecordingHero& hero = recordingHero(arena, {6.0f, 0.0f, -2.6f});
    // Spawned straight into its combo, so the blow starts inside the enemy's own steps.
    Enemy& gunner = arena.add({6.0f, 0.0f, -2.0f}, 0.0f, json{{"spawn", {{"1", {{"mode", "blow"}, {"blow", "combo"}}}}}}, {},
                              1, "gunner");
    ASSERT_EQ(gunner.status, Fighting);
    const HitDef* second = gunner.findHit("combo.1");
    ASSERT_NE(second, nullptr);
    struct Seen {
        bool limb = false;      // a limb blow of the combo's first step
        bool near = false;      // three points of reach 0.1
        bool wide = false;      // two points of reach 0.2
        bool ids = true;
    } seen;
    for (int i = 0; i < 300 && gunner.status == Fighting; ++i) {
        hero.blows.clear();
        arena.step(1);
        const int step = gunner.comboStep;  // the blow step runs after the fight step
        for (const Blow& b : hero.blows) {
            if (step == 0) seen.limb = seen.limb || (b.power == 3 && b.blowId == 0);
            if (step != 1) continue;
            EXPECT_EQ(b.power, 4);
            seen.near = seen.near || (b.count == 3 && std::fabs(b.radius - 0.1f) < 1e-6f);
            seen.wide = seen.wide || (b.count == 2 && std::fabs(b.radius - 0.2f) < 1e-6f);
            seen.ids = seen.ids && (b.blowId == 1 || b.blowId == 1016);
        }
    }
    EXPECT_TRUE(seen.limb);
    EXPECT_TRUE(seen.near);
    EXPECT_TRUE(seen.wide);
    EXPECT_TRUE(seen.ids);
    EXPECT_EQ(gunner.status, Waiting);
}

TEST(EnemyModelBlows, APlainBlowNamedAfterADefinitionTakesItsPowerAndTheEntrysId) {
    EnemyArena arena(0);
    RecordingHero& hero = recordingHero(arena, {-2.0f, 0.0f, -0.6f});
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"spawn", {{"1", {{"mode", "blow"}, {"blow", "jab"}}}}}});
    ASSERT_EQ(e.status, Fighting);
    const BlowDef* jab = e.attacks[size_t(e.attackIndex)].blowDef;
    ASSERT_NE(jab, nullptr);
    HitDef h = e.hits["punch1"];
    h.power = 7;
    h.from = 0.05f;
    h.to = 0.3f;
    e.hits["jab"] = h;
    const std::vector<Blow> blows = blowsWhile(arena, hero, e, Fighting);
    ASSERT_FALSE(blows.empty());
    bool definition = false;
    for (const Blow& b : blows) {
        EXPECT_EQ(b.power, 7);
        EXPECT_EQ(b.count, 1);
        if (b.blowId == jab->blowId) {
            definition = true;
            EXPECT_EQ(b.blood, jab->blood);
        } else {
            EXPECT_EQ(b.blowId, (e.attackIndex + 64) * 16 + 1000);
        }
    }
    EXPECT_TRUE(definition);

    // An "off" definition silences the blow: neither it nor the blows table's entry strikes.
    Enemy& quiet = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"spawn", {{"1", {{"mode", "blow"}, {"blow", "jab"}}}}}});
    quiet.hits["jab"] = HitDef{};
    quiet.hits["jab"].off = true;
    e.inactive = 1;
    EXPECT_TRUE(blowsWhile(arena, hero, quiet, Fighting).empty());
}

TEST(EnemyModelBlows, AComboBlowEndsAtItsDefinitionsEnd) {
    for (const float defined : {-1.0f, 0.0f, 0.4f}) {
        EnemyArena arena(0);
        recordingHero(arena, {-2.0f, 0.0f, -0.6f});
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"spawn", {{"1", {{"mode", "blow"}, {"blow", "combo"}}}}}});
        ASSERT_EQ(e.status, Fighting);
        HitDef h;
        h.power = 2;
        h.from = 0.1f;
        h.to = 0.2f;
        h.end = defined;
        e.hits["combo.0"] = h;
        const ClipInfo& c = e.clipInfo(e.attacks[size_t(e.attackIndex)].clip);
        float endedAt = -1.0f;
        for (int i = 0; i < 100 && endedAt < 0.0f; ++i) {
            arena.step(1);
            if (e.comboStep == 1) endedAt = c.runTime;
        }
        // The combo's own end of its first blow is 0.25; a definition's "end" above 0 replaces it.
        const float expected = defined > 0.0f ? defined : e.def().combo->blows[0].end;
        EXPECT_GT(endedAt, expected) << defined;
        EXPECT_LT(endedAt, expected + 0.02f) << defined;
    }
}

TEST(EnemyModelBlows, TheAirborneComboHoldsInTheAirAndPutsDustDownOnLanding) {
    EnemyArena arena(0);
    recordingHero(arena, {-2.0f, 0.0f, -0.6f});
    // The combo on the jump's clip, which lifts the body: the flight starts at its hit time, the
    // clip holds at its end of hit while in the air, and the last blow ends after the landing.
    arena.editDef = [](CharacterDef& d) {
        d.anims["combo"] = AnimDef{"jump", 0.0f, 0.95f, 0.4f, 0.65f};
        ComboDef combo;
        combo.endHitTime = 0.9f;
        for (int i = 0; i < 3; ++i) combo.blows.push_back({3, 0, 0.3f * float(i), 0.3f * float(i + 1), 0.3f * float(i) + 0.1f});
        d.combo = combo;
    };
    const json airborne = {{"vy0", 2.0}, {"freezeKey", "endHit"}, {"fallKey", "hitTime"},
                           {"landingDust", {"lFoot", "rFoot"}}};
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f,
                         json{{"spawn", {{"1", {{"mode", "blow"}, {"blow", "combo"}}}}}, {"comboHit", {{"airborne", airborne}}}});
    ASSERT_EQ(e.status, Fighting);
    ASSERT_TRUE(e.comboHit.airborne.present);
    const int clip = e.attacks[size_t(e.attackIndex)].clip;
    const ClipInfo& c = e.clipInfo(clip);
    bool launched = false;
    bool held = false;
    bool dust = false;
    float top = 0.0f;
    for (int i = 0; i < 600 && e.status == Fighting; ++i) {
        const float before = c.runTime;
        const bool wasMoving = e.movingHit;
        arena.step(1);
        if (e.movingHit && !wasMoving) {
            launched = true;
            EXPECT_FLOAT_EQ(e.fallVy, 2.0f);
            EXPECT_GE(c.runTime, c.hitTime);
        }
        const bool inAir = e.pelvisPosition.y + e.footToPelvis >= e.groundY + e.comboHit.airborne.groundEps;
        if (inAir && before >= c.endHit && c.runTime == before) held = true;
        if (e.flipLanded && !dust) {
            dust = true;
            EXPECT_LT(e.dustTime, 0.02f);
            EXPECT_EQ(e.dustCount, 2);
        }
        top = std::max(top, e.position.y);
    }
    EXPECT_TRUE(launched);
    EXPECT_TRUE(dust);
    EXPECT_GT(top, 0.1f);
    EXPECT_TRUE(held);
    EXPECT_EQ(e.status, Waiting);
    EXPECT_EQ(e.comboStep, 0);
    EXPECT_FALSE(e.flipLanded);
}

}  // namespace
}  // namespace vexa::gameplay
