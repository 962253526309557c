// The enemy's actions on the arena stage, the jump, the hop, the retreat and the entrance started
// by the enemy's own step (a decision or a spawn rule): the platform jump's height threshold, the
// hop and the retreat, the entrance's end and its timed shots, weapons grabbed, fetched and kept, the
// quake at everyone's feet and the model's hit spheres grouped by radius.
#include "enemy_arena.h"

#include "gameplay/heroes/hero.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// An enemy that keeps every blow it is offered and takes none.
class Target : public Enemy {
public:
    using Enemy::Enemy;
    int hit(const Blow& b) override {
        blows.push_back(b);
        return 0;
    }
    std::vector<Blow> blows;
};

Target& addTarget(EnemyArena& arena, const Vec3& at) {
    EnemySpawn spawn;
    spawn.pos = at;
    auto t = std::make_unique<Target>(&arena.world(), nullptr, nullptr, spawn);
    t->pelvisPosition = at;
    Target& out = *t;
    arena.world().enemies.push_back(t.get());
    arena.stage->ownedEnemies.push_back(std::move(t));
    return out;
}

struct Actions {
    EnemyArena arena;
    Enemy* e = nullptr;

    // With a band step the enemy is a "gunner" whose one band runs that step at each of its
    // decisions, so that the move starts inside the enemy's own step, as in a game.
    explicit Actions(const json& features = json::object(), const std::vector<EnemyArena::Clip>& clips = {},
                     const json& bandStep = nullptr) {
        EXPECT_TRUE(arena.stage->weapons.load(arena.stage.services.context, arena.world()));
        json f = features;
        if (!bandStep.is_null()) {
            arena.editDef = [](CharacterDef& d) { d.ai.strategy = "gunner"; };
            f["ai"] = json{{"bands", json::array({json{{"do", json::array({bandStep})}}})}};
        }
        e = &arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, f, clips);
        arena.step(1);
    }
    Target& addTarget(const Vec3& at) { return gameplay::addTarget(arena, at); }
    size_t shots() { return arena.stage->weapons.shots.size(); }
    // A weapon of that type and id lying under the enemy.
    void layWeapon(int type, int id) {
        arena.stage->weapons.add(type, id, {e->pelvisPosition.x, 0.0f, e->pelvisPosition.z});
    }
    const WeaponItem* item(int id) {
        for (const WeaponItem& w : arena.stage->weapons.items)
            if (w.id == id)
                return &w;
        return nullptr;
    }
    // Steps until the enemy's status is (or, with leave, is no longer) that one, at most 300
    // steps; true when it got there.
    bool stepUntil(int status, bool leave = false) {
        for (int i = 0; i < 300 && (e->status == status) == leave; ++i)
            arena.step(1);
        return (e->status == status) != leave;
    }
};

// Where an entrance ended, from its debug line.
Vec3 entranceEnd(const std::string& log) {
    Vec3 at;
    const size_t i = log.find("entrance ends at (");
    EXPECT_NE(i, std::string::npos);
    if (i != std::string::npos)
        std::sscanf(log.c_str() + i, "entrance ends at (%f,%f,%f)", &at.x, &at.y, &at.z);
    return at;
}

// The enemy's decision starts the jump: a behaviour-1 thug whose hero stands farther than its
// fight distance and higher than targetAbove. Started inside its step, the enemy leaves from where
// it stands and rises.
TEST(EnemyActions, AtADecisionThePlatformJumpNeedsTheHeroHigherThanTargetAbove) {
    for (const float above : {0.6f, 0.8f}) {
        // No air attack: its branch would take a hero standing higher first.
        Actions a(json{{"platformJump", {{"targetAbove", 0.7}, {"vy0", 3.0}}}, {"airAttack", json::object()}});
        Hero& h = a.arena.hero();
        const Vec3 placed = a.e->position;
        h.pelvisPosition = {a.e->pelvisPosition.x + 2.5f, a.e->pelvisPosition.y + above, a.e->pelvisPosition.z};
        test::LogCapture log;
        const bool jumped = a.stepUntil(Jump);
        EXPECT_EQ(jumped, above > 0.7f) << above;
        EXPECT_EQ(log.contains("enemy thug platform jump"), jumped);
        if (!jumped)
            continue;
        EXPECT_EQ(a.e->jumpKind, 1);
        EXPECT_NEAR(a.e->position.x, placed.x, 0.05f);
        EXPECT_NEAR(a.e->position.z, placed.z, 0.05f);
        float top = a.e->position.y;
        for (int i = 0; i < 200 && a.e->status == Jump; ++i) {
            a.arena.step(1);
            top = std::max(top, a.e->position.y);
        }
        EXPECT_GT(top, placed.y + 0.1f);
    }
}

// The gate's refusals start nothing, so they are asked directly.
TEST(EnemyActions, ThePlatformJumpRefusesAnEnemyNotFacingItsWayOrWithoutAHero) {
    Actions a(json{{"platformJump", {{"targetAbove", 0.7}, {"facing", 0.5}}}});
    Hero& h = a.arena.hero();
    h.pelvisPosition.y = a.e->pelvisPosition.y + 1.0f;
    a.e->wantedFacing = 0.5f;
    a.e->facing = 1.5f;
    const Vec3 placed = a.e->position;
    EXPECT_FALSE(a.e->tryPlatformJump(&h, true));
    EXPECT_FALSE(a.e->tryPlatformJump(nullptr, true));
    EXPECT_NE(a.e->status, Jump);
    EXPECT_EQ(a.e->position.x, placed.x);
}

TEST(EnemyActions, TheHopStartsAtADecisionMovesBackOnlyInsideItsWindowAndLandsInWaiting) {
    {
        Actions a(json{{"hop", {{"speed", 4.8}}}}, {}, "hop");
        const Vec3 placed = a.e->position;
        test::LogCapture log;
        ASSERT_TRUE(a.stepUntil(Jump));
        EXPECT_TRUE(log.contains("enemy thug hop"));
        EXPECT_EQ(a.e->jumpKind, 2);
        // It sets off from where it stands.
        EXPECT_NEAR(a.e->position.x, placed.x, 0.05f);
        EXPECT_NEAR(a.e->position.z, placed.z, 0.05f);
        const ClipInfo marks = a.e->clipInfo(a.e->clipIds.hop);
        // The hop carries it backwards, away from where it faces, hop.speed x dt a step.
        int inside = 0;
        for (int i = 0; i < 200 && a.e->status == Jump; ++i) {
            const float t = a.e->clipInfo(a.e->clipIds.hop).runTime;
            const Vec3 before = a.e->position;
            a.arena.step(1);
            if (a.e->status != Jump)
                break;
            const bool window = t > marks.hitTime && t < marks.endHit;
            const Vec3 back{std::sin(a.e->facing), 0.0f, std::cos(a.e->facing)};
            const Vec3 moved{a.e->position.x - before.x, 0.0f, a.e->position.z - before.z};
            EXPECT_NEAR(moved.x * back.x + moved.z * back.z, window ? 0.06f : 0.0f, 1e-4f) << t;
            inside += window;
        }
        EXPECT_GT(inside, 10);
        // Landed, the clip's own travel is taken into the position once: it stands at its pelvis.
        EXPECT_NEAR(a.e->position.x, a.e->pelvisPosition.x, 0.02f);
        EXPECT_NEAR(a.e->position.z, a.e->pelvisPosition.z, 0.02f);
        EXPECT_EQ(a.e->status, Waiting);
    }
    // A model without the hop clip does nothing at its decisions.
    Actions none(json::object(), {}, "hop");
    EXPECT_FALSE(none.stepUntil(Jump));
    EXPECT_EQ(none.e->status, Waiting);
}

TEST(EnemyActions, TheRetreatStartsAtADecisionRunsItsClipThenCoolsTheGun) {
    Actions a(json{{"retreat", {{"anim", "run"}}}, {"gun", {{"cooldown", 4.0}}}}, {}, "retreat");
    const Vec3 placed = a.e->position;
    test::LogCapture log;
    ASSERT_TRUE(a.stepUntil(Running));
    EXPECT_TRUE(log.contains("enemy thug retreat"));
    EXPECT_TRUE(a.e->retreating);
    EXPECT_TRUE(a.e->isFacingLocked());
    EXPECT_NEAR(a.e->position.x, placed.x, 0.05f);
    EXPECT_NEAR(a.e->position.z, placed.z, 0.05f);
    int steps = 0;
    for (; steps < 100 && a.e->retreating; ++steps)
        a.arena.step(1);
    EXPECT_NEAR(steps, 49, 1);  // the run clip lasts 0.6 s
    EXPECT_EQ(a.e->status, Waiting);
    EXPECT_FALSE(a.e->retreating);
    EXPECT_EQ(a.e->gunClock, -4.0f);
}

// Entrances from the spawn rule, the clip a short one, the weapon picked up on the way.
TEST(EnemyActions, TheEntranceEndsFacingItsDirectionAndMayGoStraightToTheGun) {
    const std::vector<EnemyArena::Clip> clips{{"weaponblow", "punch3", 0.0f, 0.6f}, {"entering", "punch3", 0.0f, 0.6f}};
    {
        Actions a(json{{"entrance", {{"next", "gunIfArmed"}, {"yOffsetOnEnd", 0.25}, {"cooldownOnEnd", 3.0},
                                     {"pickupWeapon", {6}}}},
                       {"gun", {{"sustain", 2.0}}},
                       {"spawn", {{"1", "entrance"}}}},
                  clips);
        ASSERT_EQ(a.e->status, Entering);
        a.layWeapon(6, 40);
        const float y = a.e->position.y;
        test::LogCapture log;
        ASSERT_TRUE(a.stepUntil(Entering, true));
        EXPECT_EQ(a.e->heldWeapon, 6);
        EXPECT_TRUE(log.contains(") centre (")) << log.text();
        // It ends where it stands, raised by the end's offset.
        const Vec3 end = entranceEnd(log.text());
        EXPECT_NEAR(end.x, -2.0f, 0.1f);
        EXPECT_NEAR(end.z, 0.0f, 0.1f);
        EXPECT_NEAR(end.y, y + 0.25f, 0.01f);
        EXPECT_EQ(a.e->status, WeaponBlow);
        EXPECT_EQ(a.e->gunClock, 1.0f);  // over the sustain and the end's cooldown
        EXPECT_EQ(a.e->target, &a.arena.hero());
    }
    // Unarmed it settles in Waiting facing the entrance's direction, the cooldown set.
    Actions b(json{{"entrance", {{"endDirection", 1.0}, {"next", "gunIfArmed"}, {"cooldownOnEnd", 3.0}}},
                   {"gun", {{"sustain", 2.0}}},
                   {"spawn", {{"1", "entrance"}}}},
              clips);
    ASSERT_TRUE(b.stepUntil(Entering, true));
    EXPECT_EQ(b.e->status, Waiting);
    EXPECT_EQ(b.e->facing, 1.0f);
    EXPECT_EQ(b.e->wantedFacing, 1.0f);
    EXPECT_EQ(b.e->gunClock, -3.0f);
}

TEST(EnemyActions, AnEntranceShotFiresOnceInTheStepWhoseTimeReachesIt) {
    Actions a(json{{"entrance",
                    {{"shots", {{{"t", 0.3}, {"from", "hand"}}, {{"t", 0.5}, {"from", "hand"}, {"ifArmed", true}}}}}}},
              {{"entering", "punch3", 0.0f, 1.0f}});
    a.e->clipIds.entrance = a.e->clipOrdinal("entering");
    ASSERT_GE(a.e->clipIds.entrance, 0);
    ClipInfo& c = a.e->clipInfo(a.e->clipIds.entrance);
    struct Case {
        float previous, now;
        size_t fired;
    };
    // (previous, now]: a shot at the previous time is not fired again, one at the present time is.
    for (const Case k : {Case{0.2f, 0.3f, 1}, Case{0.3f, 0.4f, 0}, Case{0.29f, 0.31f, 1}, Case{0.4f, 0.6f, 0}}) {
        a.arena.stage->weapons.shots.clear();
        c.runTime = k.now;
        a.e->stepEntranceActions(k.previous);
        EXPECT_EQ(a.shots(), k.fired) << k.previous << " " << k.now;
    }
    // The shot at 0.5 waits for a weapon in the hand.
    a.e->heldWeapon = 6;
    a.arena.stage->weapons.shots.clear();
    a.e->stepEntranceActions(0.4f);
    EXPECT_EQ(a.shots(), 1u);
    // From the hand itself, along the hand's x axis.
    const Shot& s = a.arena.stage->weapons.shots[0];
    EXPECT_NEAR((s.start - a.e->bonePosition(a.e->rHandBone)).length(), 0.0f, 1e-4f);
}

TEST(EnemyActions, WeaponsAreGrabbedFetchedAndKept) {
    // Grabbed in passing while Waiting, of a wanted type only.
    {
        Actions a(json{{"weaponGrab", {{"types", {6}}, {"keep", false}}}});
        a.layWeapon(3, 41);
        a.arena.step(1);
        EXPECT_EQ(a.e->heldWeapon, -1);
        a.arena.stage->weapons.items.clear();
        a.layWeapon(6, 42);
        test::LogCapture log;
        a.arena.step(1);
        EXPECT_EQ(a.e->heldWeapon, 6);
        EXPECT_EQ(a.e->weaponId, 42);
        EXPECT_FLOAT_EQ(a.e->weaponLength, 0.44f);
        EXPECT_TRUE(log.contains("enemy thug grabs weapon 42 type 6"));
        // Without keep it falls when the enemy dies.
        a.e->die();
        EXPECT_EQ(a.e->heldWeapon, -1);
        EXPECT_EQ(a.item(42)->state, WeaponFalling);
    }
    // With keep it stays in the hand, even through death.
    {
        Actions a(json{{"weaponGrab", {{"types", {6}}, {"keep", true}}}});
        a.layWeapon(6, 43);
        a.arena.step(1);
        ASSERT_EQ(a.e->heldWeapon, 6);
        a.e->die();
        EXPECT_EQ(a.e->heldWeapon, 6);
        EXPECT_EQ(a.item(43)->state, WeaponHeld);
    }
    // Fetched with the take clip: taken past its hit time, not when it vanished before.
    for (const bool vanishes : {false, true}) {
        Actions a(json{{"weapon", {{"types", {6}}}}}, {{"takingweapon", "punch1", 0.0f, 0.45f}});
        a.layWeapon(6, 44);
        ASSERT_TRUE(a.e->tryPickUpWeapon());
        EXPECT_EQ(a.e->status, TakingWeapon);
        EXPECT_EQ(a.e->weaponTargetId, 44);
        if (vanishes)
            a.arena.stage->weapons.items.clear();
        test::LogCapture log;
        a.arena.step(1);
        EXPECT_EQ(a.e->heldWeapon, vanishes ? -1 : 6);
        EXPECT_EQ(log.contains("enemy thug takes weapon 44 type 6"), !vanishes);
        a.arena.step(40);
        EXPECT_NE(a.e->status, TakingWeapon);
    }
    // Without the stage's services nothing is found or dropped.
    Actions a(json{{"weaponGrab", {{"types", {6}}, {"keep", false}}}});
    a.layWeapon(6, 45);
    a.arena.world().services = nullptr;
    a.arena.step(1);
    EXPECT_EQ(a.e->heldWeapon, -1);
}

TEST(EnemyActions, TheQuakeStrikesAtEveryonesFeetAndItselfOnlyWhenAsked) {
    for (const bool excludeSelf : {true, false}) {
        Actions a;
        // The pack's max, a fighter with a body the blow can touch, standing by the enemy.
        test::HeadlessStage& run = a.arena.stage;
        run->ownedHeroes.front() = std::make_unique<Hero>(&run->world, run->characterCache.load("max"), nullptr, 0,
                                                          Vec3{-1.0f, 0.0f, 0.0f}, 0.0f);
        run->world.heroes.front() = run->ownedHeroes.front().get();
        a.arena.hero().update();
        a.arena.hero().sinceHit = 10.0f;  // past its guard time after a hit
        Target& other = a.addTarget({1.0f, 0.5f, 2.0f});
        AttackProfile p;
        p.quake.enabled = true;
        p.quake.power = 8;
        p.quake.blowId = 1;
        p.quake.toleranceSq = 0.1f;
        p.quake.shake = 0.5f;
        p.quake.excludeSelf = excludeSelf;
        const int heroLife = a.arena.hero().life;
        const int ownLife = a.e->life;
        test::LogCapture log;
        a.e->quake(p);
        EXPECT_TRUE(log.contains("enemy thug quake"));
        EXPECT_EQ(a.arena.world().shakeTime, 0.5f);
        ASSERT_EQ(other.blows.size(), 1u);
        const Blow& b = other.blows[0];
        EXPECT_EQ(b.power, 8);
        EXPECT_EQ(b.count, 1);
        EXPECT_EQ(b.sources[0].x, 1.0f);
        EXPECT_EQ(b.sources[0].y, a.e->groundY);  // on the quaking enemy's floor
        EXPECT_EQ(b.sources[0].z, 2.0f);
        EXPECT_LT(a.arena.hero().life, heroLife);
        EXPECT_EQ(a.e->life < ownLife, !excludeSelf);  // called from outside the step here
        // A shake already running is left as it is.
        a.arena.world().shakeTime = 0.2f;
        a.e->quake(p);
        EXPECT_EQ(a.arena.world().shakeTime, 0.2f);
    }
}

// The quake from the enemy's own step: a stamp whose profile quakes at its hit time, started by
// the spawn rule, away from the origin so that the bones' placement counts.
TEST(EnemyActions, AQuakeFromTheStepStrikesItsOwnEnemyOnlyWhenAsked) {
    for (const bool excludeSelf : {true, false}) {
        EnemyArena arena(0);
        arena.editDef = [&](CharacterDef& d) {
            BlowDef stamp;
            stamp.anim = "punch3";
            stamp.sources = {{"rFoot", {0, 0, 0}}};
            stamp.toleranceSq = 0.1f;
            stamp.power = 1;
            stamp.json = json{{"quake", {{"key", "hitTime"}, {"power", 8}, {"toleranceSq", 0.3}, {"excludeSelf", excludeSelf}}}};
            d.blows["stamp"] = stamp;
            AttackDef a;
            a.blow = "stamp";
            d.ai.attacks.push_back(a);
        };
        Enemy& e = arena.add({-3.5f, 0.0f, 1.5f}, 0.0f, json{{"spawn", {{"1", {{"mode", "blow"}, {"blow", "stamp"}}}}}});
        ASSERT_EQ(e.status, Fighting);
        const Vec3 start = e.position;
        test::LogCapture log;
        for (int i = 0; i < 200 && e.status == Fighting && !log.contains("enemy thug quake"); ++i) arena.step(1);
        ASSERT_TRUE(log.contains("enemy thug quake"));
        EXPECT_EQ(e.life < 60, !excludeSelf) << excludeSelf;
        if (!excludeSelf) {
            EXPECT_EQ(e.status, IsHit);
            // Struck where it stands: its placement is not moved toward the origin.
            EXPECT_NEAR(e.position.x, start.x, 0.3f);
            EXPECT_NEAR(e.position.z, start.z, 0.3f);
        }
    }
}

TEST(EnemyActions, HitSpheresGroupByRadiusWithIdsFromTheStep) {
    Actions a;
    Target& t = a.addTarget({0.0f, 0.0f, 0.0f});
    const auto sphere = [&](float r) {
        HitSphere s;
        s.node = a.e->rHandBone;
        s.tolSq = r;
        return s;
    };
    struct Case {
        std::vector<float> radii;
        std::vector<int> counts;  // the sources of each blow, in order
    };
    for (const Case& c : {Case{{0.1f, 0.2f, 0.1f}, {2, 1}}, Case{{0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {5}},
                          Case{{0.3f, 0.1f, 0.3f, 0.1f, 0.3f, 0.2f}, {3, 2}}}) {
        HitDef h;
        for (const float r : c.radii)
            h.spheres.push_back(sphere(r));
        t.blows.clear();
        a.e->deliverHitGroup(a.e->blow, h, true);
        ASSERT_EQ(t.blows.size(), c.counts.size());
        for (size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(t.blows[i].count, c.counts[i]);
        EXPECT_EQ(t.blows[0].radius, c.radii[0]);
    }
    // The move's definitions whose window strictly holds the time: the kick's three in the pack.
    struct Move {
        float time;
        int step;
        std::vector<int> ids;
    };
    for (const Move& m :
         {Move{0.2f, 0, {1000}}, Move{0.35f, 2, {1033}}, Move{0.3f, 64, {}}, Move{0.42f, 96 + 5, {2618}}}) {
        t.blows.clear();
        a.e->deliverModelHits("kick1", m.time, m.step, true);
        ASSERT_EQ(t.blows.size(), m.ids.size()) << m.time;
        for (size_t i = 0; i < m.ids.size(); ++i) {
            EXPECT_EQ(t.blows[i].blowId, m.ids[i]);
            EXPECT_FALSE(t.blows[i].blood);
        }
    }
    t.blows.clear();
    a.e->deliverModelHits("jump", 0.3f, 0, true);  // off
    a.e->deliverModelHits("nomove", 0.3f, 0, true);
    EXPECT_TRUE(t.blows.empty());
}

TEST(EnemyActions, TheGunnersSixSphereComboBlowStrikesAsTwoBlows) {
    EnemyArena arena(1, "enemy_range");
    Enemy& gunner = arena.add({6.0f, 0.0f, -2.0f}, 1.571f, nlohmann::json::object(), {}, 1, "gunner");
    arena.step(1);
    const auto found = gunner.hits.find("combo.1");
    ASSERT_NE(found, gunner.hits.end());
    EXPECT_EQ(found->second.listedSpheres, 6);
    Target& t = addTarget(arena, {0.0f, 0.0f, 0.0f});
    gunner.deliverModelHits("combo.1", 0.3f, 1, true);
    ASSERT_EQ(t.blows.size(), 2u);
    // The hands and the head near, the forearms wide; the pelvis, sixth, is left out.
    EXPECT_EQ(t.blows[0].count, 3);
    EXPECT_FLOAT_EQ(t.blows[0].radius, 0.1f);
    EXPECT_EQ(t.blows[1].count, 2);
    EXPECT_FLOAT_EQ(t.blows[1].radius, 0.2f);
    EXPECT_EQ(t.blows[0].blowId, 1000 + 16);
    EXPECT_EQ(t.blows[0].power, 4);
}

}  // namespace
}  // namespace vexa::gameplay
