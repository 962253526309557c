// Enemies taking blows built in the test, and giving them to scripted heroes and props: the
// refusals and sides, the hit kinds, kills and the death fade, parries and armour, the fall held
// in the air, the counter-react, the attacker limit, and the blows of each status.
#include "enemy_arena.h"

#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// A hero that takes every blow offered and remembers it.
class ScriptedHero : public Hero {
public:
    using Hero::Hero;
    // The base hit is not called, so no life is lost and no repeated id is refused: hits counts
    // each blow delivered, and last keeps a copy for the test to read.
    int hit(const Blow& b) override {
        ++hits;
        last = b;
        return answer;
    }
    int answer = 1;
    int hits = 0;
    Blow last;
};

// The stage owns the hero and the world's list holds a plain pointer to it, so both are filled.
// The reference returned stays good when more heroes are added, because a growing vector moves its
// unique_ptrs and not the heroes they own. The cast holds since the element just pushed is a
// ScriptedHero.
ScriptedHero& addHero(EnemyArena& arena, int player, const Vec3& at) {
    Stage& s = *arena.stage;
    s.ownedHeroes.push_back(std::make_unique<ScriptedHero>(&s.world, nullptr, nullptr, player, at, 0.0f));
    s.world.heroes.push_back(s.ownedHeroes.back().get());
    s.ownedHeroes.back()->pelvisPosition = at;
    s.ownedHeroes.back()->life = 100;
    return static_cast<ScriptedHero&>(*s.ownedHeroes.back());
}

// A blow at the enemy's pelvis from a heading: facing 0 looks along -z.
Blow blowAt(const Enemy& e, int power, float heading, int id = 7, int bone = -2) {
    // The source lies exactly on the chosen bone, so the blow touches unless the test moves it.
    // The default bone of -2 picks the pelvis; another value goes to bonePosition as it is. count
    // has to match the number of sources filled in, one here.
    Blow b;
    b.power = power;
    b.blowId = id;
    b.facing = heading;
    b.radius = 0.05f;
    b.count = 1;
    b.sources[0] = e.bonePosition(bone == -2 ? e.pelvisBone : bone);
    return b;
}

// An enemy at rest, facing +z's opposite (facing 0): a blow of heading pi comes from its front.
Enemy& restingEnemy(EnemyArena& arena, const json& features = json::object()) {
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, features);
    e.inactive = 1;  // no decision moves it
    arena.step(2);
    // Cleared again so that the test's later steps run the enemy as usual. The two steps come
    // before a blow is aimed because blowAt reads the enemy's bone positions.
    e.inactive = 0;
    return e;
}

TEST(EnemyHits, RepeatedIdsAndSides) {
    EnemyArena arena;
    arena.stage->world.heroes.clear();
    Enemy& e = restingEnemy(arena);
    // No step runs in this test, so the window cannot run down by itself between the blows.
    e.unhitWindow = 0.3f;
    EXPECT_EQ(e.hit(blowAt(e, 2, 3.1416f, 7)), 1);
    EXPECT_EQ(e.status, IsHit);
    EXPECT_EQ(e.hit(blowAt(e, 2, 3.1416f, 7)), 0);  // the same id while IsHit
    // Leaving IsHit by hand separates the two refusals: the blow before this was refused by the
    // status, the next one can be refused by the timer alone.
    e.status = Waiting;
    EXPECT_EQ(e.hit(blowAt(e, 2, 3.1416f, 7)), 0);  // still within the unhit window
    e.unhitTimer = 0.0f;
    e.status = Waiting;
    EXPECT_EQ(e.hit(blowAt(e, 2, 3.1416f, 7)), 1);  // counts again once the window ran out
}

TEST(EnemyHits, FrontAndBehindByAPlainDifference) {
    struct Side {
        float difference;
        bool behind;
    };
    // The enemy faces 0, so the heading is the difference itself. The side changes at a quarter
    // turn, about 1.5708: 1.57 is still behind and 1.58 is front. 6.0 is about 0.28 short of a
    // full turn, so it counts as behind, like a heading near 0.
    for (const Side s : {Side{1.58f, false}, Side{1.57f, true}, Side{6.0f, true}, Side{3.1416f, false}}) {
        EnemyArena a;
        a.stage->world.heroes.clear();
        Enemy& f = restingEnemy(a);
        f.hit(blowAt(f, 4, s.difference));
        // Power 4 shows the side through the kind alone: 3 from behind, 0 from the front.
        EXPECT_EQ(f.hitKind, s.behind ? 3 : 0) << s.difference;
    }
}

TEST(EnemyHits, KindsByPowerSideAndTouch) {
    struct Case {
        int power;
        bool behind;
        bool foot;
        int kind;
    };
    // From the front, power 4 gives kind 0 on the head and 1 on a foot, 5 gives 2, and 8 gives the
    // knock-down, 4. From behind, 4 gives 3 and 5 gives 5. A new arena for each case starts the
    // life at 60, so 60 - power is exact.
    const Case cases[] = {{4, false, false, 0}, {4, false, true, 1}, {5, false, false, 2},
                          {8, false, false, 4}, {4, true, false, 3},  {5, true, false, 5}};
    for (const Case& c : cases) {
        EnemyArena arena;
        arena.stage->world.heroes.clear();
        Enemy& e = restingEnemy(arena);
        Blow b = blowAt(e, c.power, c.behind ? 0.0f : 3.1416f, 7, c.foot ? e.lFootBone : e.headBone);
        EXPECT_EQ(e.hit(b), 1);
        EXPECT_EQ(e.hitKind, c.kind) << c.power << " " << c.behind << " " << c.foot;
        EXPECT_EQ(e.life, 60 - c.power);
    }
    EnemyArena arena;
    Enemy& e = restingEnemy(arena);
    Blow miss = blowAt(e, 5, 3.1416f);
    // The source is now 3 m to the side, far beyond its radius of 0.05, so the blow is refused for
    // want of a touch and not for its side or id.
    miss.sources[0].x += 3.0f;
    EXPECT_EQ(e.hit(miss), 0);
    EXPECT_EQ(e.life, 60);
}

TEST(EnemyHits, AKillingBlowKnocksDownAndTheEnemyDiesAndGoes) {
    EnemyArena arena;
    Enemy& e = restingEnemy(arena);
    e.life = 1;
    arena.editDef = nullptr;
    test::LogCapture log;
    // A lethal blow answers the enemy's points instead of 1. It also forces kind 4, where power 1
    // from the front would otherwise be far too weak to knock down.
    EXPECT_EQ(e.hit(blowAt(e, 1, 3.1416f)), e.def().points);
    EXPECT_EQ(e.hitKind, 4);
    EXPECT_EQ(e.life, 0);
    for (int i = 0; i < 400 && e.status == IsHit; ++i) arena.step(1);
    EXPECT_EQ(e.status, Dying);
    EXPECT_TRUE(log.contains("enemy thug dies"));
    // A step is 0.0125 s, so the enemy must still be there after 0.5 s of dying and be gone after
    // 81 steps, about 1.01 s.
    arena.step(40);
    EXPECT_FALSE(e.removed);
    arena.step(41);
    EXPECT_TRUE(e.removed);
    // The removed flag only marks the enemy; this call takes it out of the world's list. The test
    // does not read e after it.
    arena.stage->removeGoneCharacters();
    EXPECT_TRUE(arena.world().enemies.empty());
}

TEST(EnemyHits, ParryArmourAndASurvivor) {
    {
        EnemyArena arena;
        Enemy& e = restingEnemy(arena, json{{"defense", {{"maxPower", 4}}}});
        e.clipIds.defense = e.clipIds.hit[0];  // any clip serves as the defense clip
        test::LogCapture log;
        Blow bleeding = blowAt(e, 3, 3.1416f, 7);
        bleeding.blood = true;
        // Power 3 is within the maxPower of 4, so the blow is parried: the answer is 2, not 1, and
        // the life stays at 60.
        EXPECT_EQ(e.hit(bleeding), 2);
        EXPECT_EQ(e.life, 60);
        EXPECT_EQ(e.status, Defense);
        EXPECT_TRUE(log.contains("enemy thug parries power 3"));
        // The blow's blood is taken back: every particle it sprayed has expired.
        ASSERT_GT(fx::ParticleEmitter::count(e.bloodEmitter.get()), 0);
        render::RenderWorld drawn;
        // Drawing into a render world of the test's own makes each drop's flags readable. The
        // count asserted above shows that the blow did spray something before it was taken back.
        fx::ParticleEmitter::draw(e.bloodEmitter.get(), drawn);
        for (const render::BloodDrop& drop : drawn.bloodDrops) EXPECT_EQ(drop.flags[1], 1);
        EXPECT_EQ(e.hit(blowAt(e, 3, 3.1416f, 7)), 0);  // the same id while parrying
    }
    {
        EnemyArena arena;
        Enemy& e = restingEnemy(arena, json{{"armoredBlow", {{"blow", "frontkick"}, {"minPower", 5}, {"mode", "noReaction"}}}});
        ASSERT_GE(e.armoredBlow.blow, 0);
        ASSERT_TRUE(e.armoredBlow.noReaction);
        // Status and attack index are set by hand, which puts the enemy in the middle of its
        // armoured blow without waiting for a decision to start it.
        e.status = Fighting;
        e.attackIndex = e.armoredBlow.blow;
        EXPECT_EQ(e.hit(blowAt(e, 4, 3.1416f)), 0);
        test::LogCapture log;
        // Power 4 fell below minPower and cost nothing; power 5 reaches it, so 60 - 5 leaves 55
        // while the enemy goes on fighting. The new id keeps the refusal of repeats out of the
        // result.
        EXPECT_EQ(e.hit(blowAt(e, 5, 3.1416f, 8)), 1);
        EXPECT_EQ(e.status, Fighting);
        EXPECT_EQ(e.life, 55);
        EXPECT_TRUE(log.contains("enemy thug armoured hit: power 5 life 55"));
    }
}

// An enemy that shrugs off a lethal blow.
class Stubborn : public Enemy {
public:
    using Enemy::Enemy;
    // The power passed in is ignored, so each lethal blow is survived.
    bool survivesLethalHit(int) override { return true; }
};

TEST(EnemyHits, ASurvivorKeepsItsLifeAtZeroWithoutAKnockDown) {
    EnemyArena arena;
    EnemySpawn spawn;
    spawn.pos = {-2.0f, 0.0f, 0.0f};
    spawn.behaviour = 1;
    spawn.life = 3;
    auto owned = std::make_unique<Stubborn>(&arena.world(), arena.assets("thug", json::object(), {}, {}), nullptr, spawn);
    // The reference is taken before the pointer is moved from. The move hands over ownership and
    // leaves the object where it is, so e stays good.
    Stubborn& e = *owned;
    arena.stage->ownedEnemies.push_back(std::move(owned));
    arena.world().enemies.push_back(&e);
    e.inactive = 1;
    arena.step(2);
    // Life 3 less power 4 leaves -1, which is not raised to 0. The points are still answered, but
    // the kind is the plain 0 of power 4 from the front instead of the 4 that a killing blow
    // gives.
    EXPECT_EQ(e.hit(blowAt(e, 4, 3.1416f)), e.def().points);
    EXPECT_EQ(e.life, -1);
    EXPECT_EQ(e.hitKind, 0);
}

TEST(EnemyHits, AKnockDownHighUpHoldsAtItsHitTime) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 3.0f, 0.0f});
    e.inactive = 1;
    arena.step(2);
    e.hit(blowAt(e, 9, 3.1416f));
    ASSERT_EQ(e.status, IsHit);
    ASSERT_EQ(e.hitKind, 4);
    const ClipInfo& fall = e.clipInfo(e.clipIds.hit[4]);
    bool held = false;
    bool landed = false;
    for (int i = 0; i < 600 && e.status == IsHit; ++i) {
        arena.step(1);
        // Once set, landed stays set: the lowest height, the pelvis plus footToPelvis, has come
        // within 0.2 m of the ground. From then on the clip may run past its hit time.
        landed = landed || e.groundY + 0.2f > e.pelvisPosition.y + e.footToPelvis;
        if (!landed && fall.runTime >= fall.hitTime) {
            held = true;
            // The clip can overshoot the hit time by at most one step of 0.0125 s; the rest is
            // rounding slack. held proves below that this check ran at least once.
            EXPECT_LT(fall.runTime, fall.hitTime + 0.0126f);
        }
    }
    EXPECT_TRUE(landed);
    EXPECT_TRUE(held);
    EXPECT_EQ(e.status, Rising);
}

TEST(EnemyHits, QuickHitsStartTheCounterReact) {
    EnemyArena arena;
    Enemy& e = restingEnemy(arena, json{{"counterReact", {{"comboWindow", 1.5}, {"comboMin", 0.8}}}});
    e.clipIds.reacting = e.clipIds.hit[2];
    int answer = 0;
    // The loop stops at the first answer of 2 and does not pin which hit brings it. Even all 20
    // hits of power 1 would leave 40 of the 60 life, so no death can cut the run short.
    for (int i = 0; i < 20 && answer != 2; ++i) {
        // Timer, status and a new id for each hit clear the ways a blow can be refused, so the
        // hits' timing alone decides when the reaction starts.
        e.unhitTimer = 0.0f;
        if (e.status == IsHit) e.status = Waiting;
        answer = e.hit(blowAt(e, 1, 3.1416f, 100 + i));
        arena.step(20);  // 0.25 s between hits
    }
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(e.status, Reacting);
}

TEST(EnemyHits, ATargetlessEnemyRaisesTheAttackerLimit) {
    EnemyArena arena;
    Enemy& e = restingEnemy(arena);
    ASSERT_EQ(e.target, nullptr);
    EXPECT_EQ(arena.world().maxEvilsPerGood, 3);
    e.hit(blowAt(e, 1, 3.1416f, 1));
    EXPECT_EQ(arena.world().maxEvilsPerGood, 4);
    EXPECT_EQ(e.target, &arena.hero());
    // Each round makes the enemy targetless again and uses a new id. Three more raises from 4
    // would give 7, but the limit stops at 5.
    for (int i = 0; i < 3; ++i) {
        e.target = nullptr;
        e.status = Waiting;
        e.hit(blowAt(e, 1, 3.1416f, 2 + i));
    }
    EXPECT_EQ(arena.world().maxEvilsPerGood, 5);
}

// The stage services of a test: every prop blow lands.
class PropsThatTakeBlows : public StageServices {
public:
    // The comma counts the blow first and then answers 0.
    int hitProps(const Blow&) override { return ++hits, 0; }
    int findPowerUp(const Vec3&) override { return -1; }
    int takePowerUp(int, Hero&) override { return 0; }
    int findWeapon(const Vec3&, WeaponInfo*, int) override { return -1; }
    int takeWeapon(int, Character&, const char*, WeaponInfo*) override { return 0; }
    void releaseWeapon(int, int, float, int, Character*) override {}
    int nearestWeapon(const Vec3&, Vec3*) override { return -1; }
    void fireShot(int, const Vec3&, const Vec3&, float, int) override {}
    void explodeAt(int, const Vec3&) override {}
    int hits = 0;
};

TEST(EnemyBlows, TheLifeBarGoesUnderTheLaterHeroAndPropsFlashAtMostKindOne) {
    EnemyArena arena(0);
    ScriptedHero& first = addHero(arena, 0, {0.0f, 0.0f, 0.0f});
    ScriptedHero& second = addHero(arena, 1, {1.0f, 0.0f, 0.0f});
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
    Blow b;
    b.count = 1;
    e.deliverBlow(b, false, 3);
    EXPECT_EQ(first.hits, 1);
    EXPECT_EQ(second.hits, 1);
    // Both heroes were hit, and the bar's place follows the second one, the last in the world's
    // list.
    EXPECT_EQ(e.lifeBarX, 160);
    EXPECT_FLOAT_EQ(e.lifeBarTimer, 2.5f);
    EXPECT_EQ(e.flashKind, 3);
    PropsThatTakeBlows props;
    arena.world().services = &props;
    e.deliverBlow(b, false, 3);
    EXPECT_EQ(props.hits, 1);
    // The same call asked for kind 3 again; with the props' services in place the flash is lowered
    // to 1 and its time starts from 0.
    EXPECT_EQ(e.flashKind, 1);
    EXPECT_EQ(e.flashTime, 0.0f);
    // The arena's own services must come back before the test ends: props is declared after the
    // arena and so is destroyed before it, which would leave the world with a dangling pointer.
    arena.world().services = arena.stage.stage.get();
    e.inactive = 1;
    e.deliverBlow(b, false, 3);
    EXPECT_EQ(first.hits, 2);  // an inactive enemy delivers nothing
}

// A thug with a three-blow combo on its "combo" clip.
void addCombo(CharacterDef& d, int blows) {
    ComboDef combo;
    combo.endHitTime = 0.8f;
    // The windows follow one another without a gap: 0 to 0.25, 0.25 to 0.5, 0.5 to 0.75 for three
    // blows, each with its last time 0.1 after its start. All end before the endHitTime of 0.8.
    // The remainder keeps the second number within 0 to 3.
    for (int i = 0; i < blows; ++i) combo.blows.push_back({3, i % 4, 0.25f * float(i), 0.25f * float(i + 1), 0.25f * float(i) + 0.1f});
    d.combo = combo;
    d.anims["combo"] = AnimDef{"kick2", 0.0f, 0.8f, 0.1f, 0.8f};
}

// The spawn rule starts the blow, inside the enemy's own step.
json spawnBlow(const std::string& blow) { return json{{"spawn", {{"1", {{"mode", "blow"}, {"blow", blow}}}}}}; }

TEST(EnemyBlows, AThreeBlowComboSaysItsVoiceTwiceAndEndsWaiting) {
    EnemyArena arena(0);
    ScriptedHero& hero = addHero(arena, 0, {-2.0f, 0.0f, -0.5f});
    arena.editDef = [](CharacterDef& d) { addCombo(d, 3); };
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, spawnBlow("combo"));
    ASSERT_EQ(e.status, Fighting);
    e.voices.combo = -1;  // each saying draws one coin flip from the stage generator
    int blows = 0;
    int steps = 0;
    // This copy of the generator's state is advanced below once for each new combo step. Equality
    // at the end proves that nothing else drew from the generator during the fight, so an added
    // draw anywhere in the step breaks the test.
    uint32_t expected = arena.world().random;
    while (e.status == Fighting && steps < 200) {
        const int before = e.comboStep;
        arena.step(1);
        ++steps;
        // The step goes 0, 1, 2 and then back to 0, so three blows show two rises, and the return
        // to 0 is not counted.
        if (e.comboStep == before + 1) {
            ++blows;
            expected = expected * 214013u + 2531011u;
        }
    }
    EXPECT_EQ(blows, 2);
    EXPECT_EQ(e.status, Waiting);
    EXPECT_EQ(e.comboStep, 0);
    EXPECT_EQ(arena.world().random, expected);
    EXPECT_GT(hero.hits, 0);
    EXPECT_LT(hero.last.blowId, 3);
    // It ends where its clip took its pelvis, which started over its place.
    EXPECT_NEAR(e.position.x, e.pelvisPosition.x, 0.02f);
    EXPECT_NEAR(e.position.z, e.pelvisPosition.z, 0.02f);
    EXPECT_NEAR(e.position.x, -2.0f, 0.5f);
}

TEST(EnemyBlows, AComboWithoutBlowsFightsAPlainAttack) {
    EnemyArena arena(0);
    addHero(arena, 0, {-2.0f, 0.0f, -0.5f});
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, spawnBlow("combo"), {}, 1, "thughollow");
    ASSERT_TRUE(e.def().combo);
    // The combo is present but empty, so this also guards the test's data: with blows in it, the
    // fight below would no longer cover the fallback to a plain attack.
    ASSERT_TRUE(e.def().combo->blows.empty());
    ASSERT_EQ(e.status, Fighting);
    for (int i = 0; i < 200 && e.status == Fighting; ++i) arena.step(1);
    EXPECT_EQ(e.status, Waiting);
    EXPECT_NEAR(e.position.x, -2.0f, 0.5f);
}

TEST(EnemyBlows, APlainAttackWithoutAnEntryNeverHitsAndStillEnds) {
    struct Case {
        const char* blow;
        int blowId;  // of the last blow that landed, -1: none lands
    };
    // "kick2" is a clip name that the blows table lacks; the jab of the blows table does hit.
    for (const Case c : {Case{"kick2", -1}, Case{"jab", 1}}) {
        EnemyArena arena(0);
        ScriptedHero& hero = addHero(arena, 0, {-2.0f, 0.0f, -0.5f});
        AttackDef bare;
        bare.blow = "kick2";
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, spawnBlow(c.blow), {}, 1, "thug", {bare});
        ASSERT_EQ(e.status, Fighting) << c.blow;
        for (int i = 0; i < 200 && e.status == Fighting; ++i) arena.step(1);
        EXPECT_EQ(e.status, Waiting);
        EXPECT_EQ(hero.hits > 0, c.blowId >= 0) << c.blow;
        // last is read only where a blow should land; otherwise it is still the blank Blow the
        // hero started with.
        if (c.blowId >= 0) EXPECT_EQ(hero.last.blowId, c.blowId);
        EXPECT_NEAR(e.position.x, e.pelvisPosition.x, 0.02f);
    }
}

TEST(EnemyBlows, TurnAttackOnMissingBonesAndWeaponBlowIds) {
    EnemyArena arena(0);
    ScriptedHero& hero = addHero(arena, 0, {-2.0f, 0.0f, 0.0f});
    arena.editDef = [](CharacterDef& d) {
        BlowDef spin;
        spin.sources = {{"tail", {0, 0, 0}}};
        spin.power = 4;
        spin.toleranceSq = 0.2f;
        d.blows["spin"] = spin;
    };
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"turnAttack", {{"blow", "spin"}}}}, {{"turn", "guard", 0.0f, 0.5f}});
    e.inactive = 1;
    arena.step(1);
    e.inactive = 0;
    e.clipIds.turn = e.clipOrdinal("turn");
    e.status = Turning;
    ClipInfo& turn = e.clipInfo(e.clipIds.turn);
    turn.hitTime = 0.1f;
    turn.endHit = 0.4f;
    // 0.2 lies between the hit time 0.1 and the end 0.4, so the blow is live. stepBlows is called
    // directly, so no arena step moves the clip time set here.
    turn.runTime = 0.2f;
    e.stepBlows();
    ASSERT_EQ(hero.hits, 1);
    // The enemy has no "tail" bone, so the source falls back to the model's offset, and the blow
    // is still delivered.
    EXPECT_FLOAT_EQ(hero.last.sources[0].x, e.modelOffset.x);
    EXPECT_FLOAT_EQ(hero.last.sources[0].z, e.modelOffset.z);
    EXPECT_EQ(hero.last.blowId, 2);

    // The guard clip serves as the weapon blow's clip. 0.3 lies inside its window of 0.1 to 0.5,
    // and the blow carries two sources and the id 10.
    e.clipIds.weaponBlow = e.clipIds.guard;
    ClipInfo& w = e.clipInfo(e.clipIds.weaponBlow);
    w.hitTime = 0.1f;
    w.endHit = 0.5f;
    w.runTime = 0.3f;
    e.status = WeaponBlow;
    e.stepBlows();
    ASSERT_EQ(hero.hits, 2);
    EXPECT_EQ(hero.last.blowId, 10);
    EXPECT_EQ(hero.last.count, 2);
}

}  // namespace
}  // namespace vexa::gameplay
