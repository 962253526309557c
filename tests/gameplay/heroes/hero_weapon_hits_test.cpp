// A hero's weapon blows and light in the pack's arena on the stage's own services: the melee
// weapons' tip and hand, the props struck by the tip or else the hand, the guns' shots and muzzle
// light, the light's fade, and the finisher light with alfred's shock ring.
#include "combo_arena.h"

#include "gameplay/objects/prop.h"
#include "gameplay/stage/stage_load_steps.h"
#include "render/fx/gfx_library.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// The arena built by hand with its weapons, coin and effect frames, the stage's weapons and
// power-ups loaded from the pack, and a pack hero at the origin under a scripted input.
struct WeaponArena {
    explicit WeaponArena(const std::string& heroName = "max", const Vec3& start = {0, 0, 0}) : stage(ComboArena::heroArenaOptions()) {
        resetPropHitIndex();
        Stage& s = *stage;
        const json d = json::parse(test::readFile(test::packAssets() / "gamedata" / "stages" / "arena.json"));
        fx::readGfxLibrary(s.effects, d["gfx"], *stage.services.context.textures);
        EXPECT_TRUE(s.weapons.load(stage.services.context, s.world));
        EXPECT_TRUE(s.powerUps.load(stage.services.context));
        layWeapons(s);
        s.runActions(s.currentCheckpoint().onEnter);
        s.ownedHeroes[0] = std::make_unique<Hero>(&s.world, s.characterCache.load(heroName), nullptr, 0, start, 0.0f);
        hero = s.ownedHeroes[0].get();
        s.world.heroes[0] = hero;
        s.world.playerInputs[0] = &input;
    }

    StageWorld& world() { return stage->world; }

    // A target 0.8 m ahead of the hero and side metres to its side.
    TableTarget& target(float side = 0.3f) {
        const Vec3 p = hero->pelvisPosition;
        return addTableTarget(stage, hero, {p.x + side, 0.0f, p.z - 0.8f});
    }

    // The world's clocks and the hero's step, as the stage's actors step runs it.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world().worldDt = kDt;
            world().k = 1.0f;
            world().stageClock += kDt;
            hero->update();
        }
    }

    // A weapon of that type laid beside the hero and taken into its right hand, as the taking
    // step leaves the hero: the type in hand, its length and its ammunition.
    void hold(int type) {
        const int id = 100 + type;
        stage->weapons.add(type, id, hero->position);
        WeaponInfo info;
        ASSERT_GE(stage->takeWeapon(id, *hero, "rHand", &info), 0);
        hero->heldWeapon = info.type;
        hero->weaponLength = info.length;
        hero->ammo = info.ammo;
        hero->takenWeapon = id;
    }

    // On a settled guard, punch: the weapon blow of the held weapon starts.
    void startBlow() {
        step(20);
        input.punch = true;
        step();
        input.punch = false;
        ASSERT_EQ(hero->status, HeroWeaponBlow);
    }

    ClipInfo& blowClip() { return hero->clipInfo(hero->clipIds[ClipWeaponBlow1 + hero->weaponAnim]); }

    // One delivery of the blow at clip time t: the blows, then the light, as the update calls them.
    void deliverAt(float t) {
        world().worldDt = kDt;
        world().k = 1.0f;
        blowClip().runTime = t;
        hero->deliverBlows();
        hero->lightStep();
    }

    // The blow clip's hit window walked through step by step, start to end.
    void walkWindow() {
        const ClipInfo c = blowClip();
        for (float t = c.start; t < c.end; t += kDt) {
            deliverAt(t);
        }
    }

    test::HeadlessStage stage;
    PlayerInput input;
    Hero* hero = nullptr;
};

Vec3 column(const Mat4& m, int c) { return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}; }

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(HeroWeaponHits, MeleeWeaponsStrikeAimedFromTheTipAndTheHand) {
    struct Case {
        int type;
        int power;
        bool blood;
    };
    for (const Case c : {Case{0, 8, false}, Case{1, 6, false}, Case{2, 9, false}, Case{3, 8, true},
                         Case{4, 10, true}, Case{8, 11, false}}) {
        WeaponArena a;
        TableTarget& t = a.target();
        a.hold(c.type);
        a.startBlow();
        t.offers.clear();
        const ClipInfo clip = a.blowClip();
        a.deliverAt(0.5f * (clip.hitTime + clip.endHit));
        ASSERT_EQ(t.offers.size(), 1u) << c.type;
        const Blow& b = t.offers[0].blow;
        EXPECT_EQ(b.blowId, 9);
        EXPECT_EQ(b.power, c.power) << c.type;
        EXPECT_EQ(b.blood, c.blood) << c.type;
        ASSERT_EQ(b.count, 2);
        // Aimed: the blow comes from the hero toward the target, not along the hero's facing.
        const Vec3 from = a.hero->pelvisPosition;
        const float aim = std::atan2(t.pelvisPosition.x - from.x, t.pelvisPosition.z - from.z) + 3.1416f;
        EXPECT_FLOAT_EQ(b.facing, aim);
        // The hand, and the tip the weapon's length along the grip the model gives the hand.
        const int hand = a.hero->rHandBone;
        expectNear(b.sources[1], a.hero->bonePosition(hand));
        ASSERT_TRUE(a.hero->hasModelNode(hand));
        const Mat4& grip = a.hero->model().nodes[size_t(hand)].holdOffset;
        const float reach = grip.transformPoint(Vec3{0.0f, 0.0f, a.hero->weaponLength}).length();
        EXPECT_NEAR((b.sources[0] - b.sources[1]).length(), reach, 1e-4f) << c.type;
        EXPECT_GT(std::fabs(reach - a.hero->weaponLength), 0.01f);  // the grip is not the hand
    }
}

TEST(HeroWeaponHits, AMeleeBlowStrikesOnlyInsideItsHitWindowAndNotWhenThrown) {
    struct Case {
        const char* when;
        bool throwing;
        size_t offers;
    };
    for (const Case c : {Case{"before", false, 0}, Case{"hit", false, 1}, Case{"late", false, 1}, Case{"endHit", false, 0},
                         Case{"hit", true, 0}}) {
        WeaponArena a;
        TableTarget& t = a.target();
        a.hold(0);
        a.startBlow();
        a.hero->weaponThrow = c.throwing;
        t.offers.clear();
        const ClipInfo clip = a.blowClip();
        const std::string when = c.when;
        const float at = when == "before" ? clip.hitTime - 0.01f
                         : when == "hit"  ? clip.hitTime
                         : when == "late" ? clip.endHit - 0.01f
                                          : clip.endHit;
        a.deliverAt(at);
        EXPECT_EQ(t.offers.size(), c.offers) << c.when << " " << c.throwing;
    }
}

// The barrel of the arena moved onto the tip, onto the hand alone, or away from both.
TEST(HeroWeaponHits, ATipThatMissesThePropsTriesTheHand) {
    enum Place { AtTip, AtHand, Away };
    for (const Place place : {AtTip, AtHand, Away}) {
        WeaponArena a;
        TableTarget& t = a.target();
        t.rule = [](const Blow&) { return 0; };
        a.hold(0);
        a.startBlow();
        const ClipInfo clip = a.blowClip();
        const float at = 0.5f * (clip.hitTime + clip.endHit);
        a.deliverAt(at);  // where the tip and the hand are at that time
        ASSERT_FALSE(t.offers.empty());
        const Vec3 tip = t.offers.back().blow.sources[0];
        const Vec3 hand = t.offers.back().blow.sources[1];
        ASSERT_GT(std::max(std::fabs(tip.x - hand.x), std::fabs(tip.z - hand.z)), 0.15f);
        Prop& barrel = a.stage->props[1];
        PropDef moved = *barrel.def;
        const Vec3 centre = place == AtTip ? tip : place == AtHand ? hand : Vec3{hand.x + 3.0f, 0.0f, hand.z};
        moved.pos = {centre.x, 0.0f, centre.z};
        moved.half[0] = moved.half[1] = 0.02f;  // with the shared 0.05 m margin, 0.07 m about the centre
        moved.height = 2.0f;
        barrel.def = &moved;
        barrel.life = 8;  // one blow of the club breaks it
        a.hero->blowLanded = false;
        const int pointsBefore = a.hero->points;
        a.deliverAt(at);
        if (place == Away) {
            EXPECT_EQ(barrel.life, 8);
            EXPECT_FALSE(a.hero->blowLanded);
            EXPECT_EQ(a.hero->points, pointsBefore);
        } else {
            EXPECT_EQ(barrel.life, 0) << place;
            EXPECT_TRUE(barrel.broken);
            EXPECT_TRUE(a.hero->blowLanded);
            EXPECT_EQ(a.hero->points, pointsBefore + 500);  // the break's points
            expectNear(a.hero->flashPositions[0], place == AtTip ? tip : hand);
            EXPECT_FLOAT_EQ(a.hero->flashTimes[0], 0.0f);
        }
        barrel.def = &a.stage->description->props[1];
    }
}

// Held inside the hit window, the machine gun fires each time more than 0.15 s have gathered,
// one round a shot, and lights its muzzle at every shot.
TEST(HeroWeaponHits, TheMachineGunFiresOncePerPeriodOfTheWindowAndSpendsARound) {
    WeaponArena a;
    a.hold(6);
    a.startBlow();
    EXPECT_EQ(a.hero->weaponAnim, 4);  // weaponblow5
    const ClipInfo clip = a.blowClip();
    ASSERT_LT(clip.hitTime, 0.22f);
    const int ammoBefore = a.hero->ammo;
    std::vector<Shot>& shots = a.stage->weapons.shots;
    for (int i = 0; i < 40; ++i) {
        a.deliverAt(clip.hitTime - 0.01f);  // before the window: the gun is silent
    }
    EXPECT_TRUE(shots.empty());
    std::vector<int> shotSteps;
    for (int i = 0; i < 80; ++i) {
        const size_t before = shots.size();
        a.deliverAt(clip.hitTime + 0.01f);
        if (shots.size() > before) {
            ASSERT_EQ(shots.size(), before + 1);
            shotSteps.push_back(i);
            const Shot& s = shots.back();
            EXPECT_EQ(s.type, ShotMachineGun);
            EXPECT_EQ(s.shooterPlayer, 0);
            EXPECT_FLOAT_EQ(s.shooterFacing, a.hero->facing);
            expectNear(a.hero->light.position, s.start);
            EXPECT_TRUE(a.hero->lightOn);
            EXPECT_FLOAT_EQ(a.hero->lightTime, kDt);  // restarted by the shot, then one step of fade
        }
    }
    ASSERT_GE(shotSteps.size(), 5u);
    for (size_t i = 1; i < shotSteps.size(); ++i) {
        const int gap = shotSteps[i] - shotSteps[i - 1];
        EXPECT_GT(float(gap) * kDt, 0.15f - 1e-4f) << i;
        EXPECT_LE(gap, 13) << i;
    }
    EXPECT_EQ(ammoBefore - a.hero->ammo, int(shotSteps.size()));
}

// In play: max picks up the arena's machine gun with a punch, holds punch for two seconds and
// fires a burst, one shot per 0.15 s and more, each spending a round; let go, the gun falls silent.
TEST(HeroWeaponHits, TheArenasMachineGunIsTakenAndFiredInABurst) {
    WeaponArena a("max", {-0.5f, 0.0f, 2.2f});  // beside the arena's machine gun (id 3)
    Hero& h = *a.hero;
    a.step(20);
    a.input.punch = true;
    a.step();
    a.input.punch = false;
    ASSERT_EQ(h.status, HeroTakingItem);
    for (int i = 0; i < 200 && h.status == HeroTakingItem; ++i) {
        a.step();
    }
    ASSERT_EQ(h.heldWeapon, 6);
    a.step(20);
    const int ammo = h.ammo;
    std::vector<Shot>& shots = a.stage->weapons.shots;
    std::vector<int> shotSteps;
    bool lit = false;
    a.input.punch = true;
    for (int i = 0; i < 160; ++i) {
        const size_t before = shots.size();
        a.step();
        lit |= h.lightOn;
        if (shots.size() > before) {
            shotSteps.push_back(i);
            EXPECT_EQ(shots.back().type, ShotMachineGun);
        }
    }
    a.input.punch = false;
    ASSERT_GE(shotSteps.size(), 3u);
    for (size_t i = 1; i < shotSteps.size(); ++i) {
        EXPECT_GE(shotSteps[i] - shotSteps[i - 1], 12) << i;
    }
    EXPECT_GE(ammo - h.ammo, int(shotSteps.size()));  // the clip's returns spend rounds too
    EXPECT_TRUE(lit);
    for (int i = 0; i < 200 && h.status == HeroWeaponBlow; ++i) {
        a.step();
    }
    EXPECT_NE(h.status, HeroWeaponBlow);
    const size_t after = shots.size();
    a.step(40);
    EXPECT_EQ(shots.size(), after);
}

// The bazooka and the pistol fire one shot in a weapon blow, from the muzzle along the hand; the
// pistol lights the muzzle. Their round was spent when the blow started.
TEST(HeroWeaponHits, TheOneShotGunsFireOncePerBlow) {
    struct Case {
        int type;
        int shot;
        bool light;
    };
    for (const Case c : {Case{5, ShotMissile, false}, Case{7, ShotPistol, true}}) {
        WeaponArena a;
        a.hold(c.type);
        const int ammo = a.hero->ammo;
        a.startBlow();
        EXPECT_EQ(a.hero->ammo, ammo - 1) << c.type;
        EXPECT_FALSE(a.hero->shotFired);
        std::vector<Shot>& shots = a.stage->weapons.shots;
        const Mat4 hand = a.hero->boneMatrix(a.hero->rHandBone);
        a.walkWindow();
        EXPECT_EQ(a.hero->lightTime != -1.0f, c.light) << c.type;
        a.walkWindow();  // the same blow's window again: no second shot
        ASSERT_EQ(shots.size(), 1u) << c.type;
        EXPECT_TRUE(a.hero->shotFired);
        EXPECT_EQ(a.hero->ammo, ammo - 1) << c.type;
        const Shot& s = shots[0];
        EXPECT_EQ(s.type, c.shot);
        EXPECT_EQ(s.shooterPlayer, 0);
        EXPECT_FLOAT_EQ(s.shooterFacing, a.hero->facing);
        const float length = a.hero->weaponLength;
        if (c.type == 5) {
            expectNear(s.start, hand.transformPoint(Vec3{0.0f, 0.0f, -length}));
            expectNear(s.dir, column(hand, 2).normalized() * -1.0f);
        } else {
            expectNear(s.start, hand.transformPoint(Vec3{length, -0.03f, 0.0f}) + Vec3{0.0f, 0.05f, 0.0f});
            expectNear(s.dir, column(hand, 0).normalized());
        }
    }
}

// The pistol's flash: its colour from one draw of the stage's generator, fading by what is left
// of the 0.7 s in every step, and out at 0.7 s.
TEST(HeroWeaponHits, TheMuzzleLightTakesItsColourFromTheGeneratorAndFadesOut) {
    WeaponArena a;
    a.hold(7);
    a.startBlow();
    Hero& h = *a.hero;
    const ClipInfo clip = a.blowClip();
    a.blowClip().runTime = clip.hitTime;
    const uint32_t before = a.world().random;
    h.deliverBlows();
    ASSERT_EQ(a.stage->weapons.shots.size(), 1u);
    ASSERT_EQ(a.world().random, before * 214013u + 2531011u);  // the light's one draw
    const float r = float(((a.world().random >> 16) & 0x7fffu) % 10) / 5.0f;
    EXPECT_FLOAT_EQ(h.light.diffuse[0], r + 0.5f);
    EXPECT_FLOAT_EQ(h.light.diffuse[1], r + 0.5f);
    EXPECT_FLOAT_EQ(h.light.diffuse[2], r + 0.3f);
    EXPECT_FLOAT_EQ(h.light.diffuse[3], 1.0f);
    EXPECT_TRUE(h.lightOn);
    EXPECT_EQ(h.lightTime, 0.0f);
    float expected[3] = {r + 0.5f, r + 0.5f, r + 0.3f};
    int steps = 0;
    while (h.lightOn && steps < 200) {
        const float f = 1.0f - h.lightTime / 0.7f;
        h.lightStep();
        ++steps;
        for (int i = 0; i < 3; ++i) {
            expected[i] *= f;
            EXPECT_FLOAT_EQ(h.light.diffuse[i], expected[i]) << steps;
        }
    }
    // 56 steps of 0.0125 s add up to a hair under 0.7 s in floats.
    EXPECT_EQ(h.lightTime, -1.0f);
    EXPECT_GE(steps, 56);
    EXPECT_LE(steps, 57);
}

// The finisher light by the row, the landing and a light still fading.
TEST(HeroWeaponHits, TheFinisherLightLightsTheLastBlowsLimb) {
    struct Case {
        int row;
        bool landed;
        float sinceHit;      // combo time past the last blow's hit
        bool untilEndHit;    // the description's "finisherLightUntilEndHit"
        bool fading;         // a light still running
        bool lit;
    };
    const Case cases[] = {
        {1, true, 0.01f, false, false, true},  {1, false, 0.01f, false, false, false}, {0, false, 0.01f, false, false, false},
        {2, false, 0.01f, false, false, false}, {3, false, 0.01f, false, false, true}, {4, false, 0.01f, false, false, true},
        {1, true, 0.0f, false, false, false},  {1, true, 0.01f, false, true, false},  {1, true, 5.0f, true, false, false},
        {1, true, 5.0f, false, false, true},
    };
    for (const Case& c : cases) {
        WeaponArena a;
        Hero& h = *a.hero;
        a.step(20);
        ASSERT_LT(c.row, h.comboCount);
        const ComboDef& row = h.combos[size_t(c.row)];
        ASSERT_FALSE(row.blows.empty());
        h.combo = c.row;
        h.comboRowState[c.row].blow = int(row.blows.size()) - 1;
        h.comboTime = row.blows.back().hit + c.sinceHit;
        h.blowLanded = c.landed;
        h.finisherLightUntilEndHit = c.untilEndHit;
        if (c.fading) {
            h.lightTime = 0.3f;
            h.lightOn = true;
        }
        test::LogCapture log;
        a.world().worldDt = kDt;
        h.lightStep();
        const std::string label = "row " + std::to_string(c.row) + " landed " + std::to_string(c.landed) + " t +" +
                                  std::to_string(c.sinceHit) + " fading " + std::to_string(c.fading);
        const bool started = h.lightTime == 0.0f;
        EXPECT_EQ(started, c.lit) << label;
        EXPECT_EQ(log.contains("finisher light"), c.lit) << label;
        if (!c.lit) {
            continue;
        }
        const int limb = row.blows.back().limb;
        EXPECT_EQ(h.lightLimb, limb);
        const int bone = limb >= 0 && limb <= 7 && h.limbBones[limb] >= 0 ? h.limbBones[limb] : h.rHandBone;
        expectNear(h.light.position, h.bonePosition(bone));
        EXPECT_EQ(h.light.diffuse[0], 1.0f);
        EXPECT_EQ(h.light.diffuse[1], 1.0f);
        EXPECT_EQ(h.light.diffuse[2], 0.0f);
        EXPECT_TRUE(h.lightOn);
        char line[96];
        std::snprintf(line, sizeof line, "hero max finisher light (combo %d, t %.3f)", c.row, h.comboTime);
        EXPECT_TRUE(log.contains(line)) << log.text();
    }
}

// Max's near row played by presses on a target: the last blow lights the finisher light when
// the row landed, and not when the target took nothing.
TEST(HeroWeaponHits, APlayedRowLightsTheFinisherOnlyWhenItLanded) {
    for (const bool lands : {true, false}) {
        WeaponArena a;
        TableTarget& t = a.target(0.0f);
        t.rule = [lands](const Blow&) { return lands ? 1 : 0; };
        withoutHits(*a.hero);
        test::LogCapture log;
        a.step(20);
        bool lit = false;
        const auto press = [&] {
            a.input.punch = true;
            a.step();
            a.input.punch = false;
        };
        press();
        ASSERT_EQ(a.hero->combo, 1);
        for (const float next : {0.3f, 0.6f, 1e9f}) {
            for (int i = 0; i < 400 && a.hero->combo >= 0 && a.hero->comboTime < next; ++i) {
                a.step();
                lit |= a.hero->lightOn;
            }
            if (next < 1e9f) {
                press();
            }
        }
        EXPECT_EQ(lit, lands);
        EXPECT_EQ(log.contains("hero max finisher light (combo 1, t "), lands) << log.text();
    }
}

// Alfred's finisher places his shock ring at the light, turned by minus the facing; each step
// it grows by 1.112 and at 0.6 s it is gone.
TEST(HeroWeaponHits, AlfredsFinisherPlacesHisShockRing) {
    WeaponArena a("alfred");
    Hero& h = *a.hero;
    a.step(20);
    ASSERT_EQ(h.gfx.instances.size(), 1u);
    h.facing = 0.5f;
    const ComboDef& row = h.combos[3];
    h.combo = 3;
    h.comboRowState[3].blow = int(row.blows.size()) - 1;
    h.comboTime = row.blows.back().hit + 0.01f;
    a.world().worldDt = kDt;
    a.world().k = 1.0f;
    test::LogCapture log;
    h.lightStep();
    EXPECT_TRUE(log.contains("hero alfred finisher light (combo 3, t "));
    const GfxModelSlot::Instance& ring = h.gfx.instances[0];
    EXPECT_TRUE(ring.active);
    EXPECT_EQ(ring.age, 0.0f);
    EXPECT_EQ(ring.scale, 1.0f);
    expectNear(ring.position, h.light.position);
    EXPECT_FLOAT_EQ(ring.yaw, -0.5f);
    EXPECT_EQ(ring.glow, 0);
    EXPECT_EQ(ring.glowValue, -1e30f);
    float scale = 1.0f;
    int steps = 0;
    while (ring.active && steps < 100) {
        h.gfxsControl();
        ++steps;
        if (ring.active) {
            scale *= 1.112f;
            EXPECT_NEAR(ring.scale / scale, 1.0f, 1e-4f) << steps;
        }
    }
    EXPECT_GE(steps, 48);  // 0.6 s, give or take the floats' sum
    EXPECT_LE(steps, 49);
}

// The stage's frame lists the lit hero's light among its lights, and not once it is out.
TEST(HeroWeaponHits, TheStageRenderListsTheHerosLight) {
    WeaponArena a;
    a.hold(7);
    a.startBlow();
    a.walkWindow();
    Hero& h = *a.hero;
    ASSERT_TRUE(h.lightOn);
    const auto listed = [&] {
        a.stage.draw();
        for (const render::Light& l : a.stage.services.renderWorld.lights) {
            if (l.type == 1 && l.position.x == h.light.position.x && l.position.y == h.light.position.y &&
                l.position.z == h.light.position.z && l.diffuse[0] == h.light.diffuse[0]) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(listed());
    for (int i = 0; i < 60 && h.lightOn; ++i) {
        h.lightStep();
    }
    EXPECT_FALSE(listed());
}

}  // namespace
}  // namespace vexa::gameplay
