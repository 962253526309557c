// The enemy's thinking on the enemy arenas with scripted heroes: the think period, the target
// and its attack slots, the stand-or-walk rule, turning first, the attack choice and start, and
// heroes that leave or arrive.
#include "enemy_arena.h"

#include "gameplay/heroes/hero.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// A calm thug: no pause, no approach rule beyond the distance, the defaults' think period.
const json kCalm = {{"ai", {{"approach", "sometimes"}, {"attackMargin", {0.3, 0.3}}}}};

void placeHero(Hero& hero, float x, float z, int life = 100) {
    hero.pelvisPosition = {x, 0.0f, z};
    hero.position = hero.pelvisPosition;
    hero.life = life;
}

// The enemy's next step decides.
void thinkNow(Enemy& e) { e.thinkTimer = 100.0f; }

TEST(EnemyThinking, DecidesEveryThinkPeriodOfOneStatus) {
    EnemyArena arena;
    arena.editDef = [](CharacterDef& d) { d.ai.thinkFactor = 0.08f; };
    placeHero(arena.hero(), 0.0f, 0.0f);
    Enemy& e = arena.add({-1.3f, 0.0f, 0.0f}, -1.5708f, kCalm, {}, 0);
    e.status = Waiting;
    arena.step(1);
    std::vector<int> decisions;
    for (int i = 1; i <= 200; ++i) {
        arena.step(1);
        if (e.thinkTimer == 0.0f) decisions.push_back(i);
        if (i == 130) e.status = Taking;  // a missing clip: back to Waiting with a fresh clock
    }
    ASSERT_GE(decisions.size(), 3u);
    EXPECT_EQ(decisions[1] - decisions[0], 52);  // 0.65 s: the first step at or past 0.64 s
    EXPECT_EQ(e.status, Waiting);
    const auto restart = std::find(decisions.begin(), decisions.end(), 131);  // the step of the change
    ASSERT_NE(restart, decisions.end());
    ASSERT_NE(restart + 1, decisions.end());
    EXPECT_EQ(*(restart + 1) - 131, 52);
}

TEST(EnemyThinking, TheLaterOfEqualHeroes) {
    EnemyArena arena(2);
    placeHero(arena.hero(0), 2.0f, 0.0f);
    placeHero(arena.hero(1), 3.0f, 0.0f);
    Enemy& e = arena.add({-1.0f, 0.0f, 0.0f}, -1.5708f, kCalm);
    arena.step(1);
    thinkNow(e);
    arena.step(1);
    EXPECT_EQ(e.target, &arena.hero(1));
    EXPECT_EQ(e.targetIndex, 1);
    EXPECT_EQ(arena.hero(1).attackerCount, 1);
}

TEST(EnemyThinking, AHeroWithThreeAttackersIsNotTakenByAFourth) {
    // The fourth waits facing it and attacks only nearer than fightDistSq - 0.3.
    EnemyArena crowded;
    Hero& h = crowded.hero();
    placeHero(h, 0.0f, 0.0f);
    h.attackerCount = 3;
    Enemy& fourth = crowded.add({-2.5f, 0.0f, 0.0f}, 0.0f, kCalm);
    crowded.step(1);
    thinkNow(fourth);
    crowded.step(1);
    EXPECT_EQ(fourth.target, nullptr);
    EXPECT_EQ(fourth.targetIndex, 0);
    EXPECT_EQ(fourth.status, Waiting);
    EXPECT_NEAR(fourth.wantedFacing, -1.5708f, 1e-3f);
    EXPECT_EQ(h.attackerCount, 3);
    // Nearer than fightDistSq - 0.3 it attacks even so.
    for (const float x : {-1.15f, -0.95f}) {
        fourth.position.x += x - fourth.pelvisPosition.x;
        crowded.step(1);
        thinkNow(fourth);
        crowded.step(1);
        EXPECT_EQ(fourth.status != Waiting, x > -1.0f) << x;
        fourth.status = Waiting;
    }
    // One that had the hero as its target already keeps it.
    Enemy& keeper = crowded.add({-2.5f, 0.0f, 1.0f}, 0.0f, kCalm);
    keeper.target = &h;
    keeper.targetIndex = 0;
    crowded.step(1);
    thinkNow(keeper);
    crowded.step(1);
    EXPECT_EQ(keeper.target, &h);
}

TEST(EnemyThinking, SectorsAroundAHero) {
    EnemyArena arena;
    Hero& h = arena.hero();
    placeHero(h, 0.0f, 0.0f);
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
    e.pelvisPosition = {-2.0f, 1.0f, 0.0f};
    struct Case {
        std::vector<int> taken;
        int slot;
    };
    const Case cases[] = {{{}, 1}, {{1}, 2}, {{1, 2}, 0}, {{1, 2, 0}, 3}, {{1, 2, 0, 3}, 7},
                          {{0, 1, 2, 3, 4, 5, 6, 7}, 1}};
    for (const Case& c : cases) {
        for (uint8_t& s : h.attackSlots) s = 0;
        for (int s : c.taken) h.attackSlots[s] = 1;
        h.attackerCount = int(c.taken.size());
        e.takeAttackSlot(h);
        EXPECT_EQ(e.attackSlot, c.slot) << c.taken.size();
        EXPECT_EQ(h.attackerCount, int(c.taken.size()) + 1);
        EXPECT_EQ(h.attackSlots[c.slot], 1);
    }
    EXPECT_NEAR(e.wantedFacing, -1.5708f, 1e-4f);
    e.releaseAttackSlot(&h);
    EXPECT_EQ(h.attackSlots[1], 0);
    EXPECT_EQ(h.attackerCount, 8);
    e.releaseAttackSlot(nullptr);
}

TEST(EnemyThinking, BehaviourZeroWaitsNearAndWalksFarOrHurt) {
    struct Case {
        float distance;  // along x, so the squared distance is its square
        int life;
        int status;
    };
    // fightDistSq 1.5: waits for 1.5 < d2 <= 3.0, walks beyond or once hurt.
    const Case cases[] = {{1.5f, 60, Waiting}, {1.7f, 60, Waiting}, {2.0f, 60, Walking}, {1.5f, 59, Walking}};
    for (const Case& c : cases) {
        EnemyArena arena;
        placeHero(arena.hero(), 0.0f, 0.0f);
        Enemy& e = arena.add({-c.distance, 0.0f, 0.0f}, -1.5708f, kCalm, {}, 0);
        e.status = Waiting;
        e.life = c.life;
        arena.step(1);
        e.position.x += -c.distance - e.pelvisPosition.x;
        arena.step(1);
        thinkNow(e);
        arena.step(1);
        EXPECT_EQ(e.status, c.status) << c.distance << " " << c.life;
    }
}

TEST(EnemyThinking, TheWayAroundAWall) {
    EnemyArena arena(1, "enemy_walled");
    placeHero(arena.hero(), 3.0f, 0.0f);
    Enemy& e = arena.add({-3.0f, 0.0f, 0.0f}, -1.5708f, kCalm, {}, 0);
    e.status = Waiting;
    arena.step(1);
    thinkNow(e);
    arena.step(1);
    ASSERT_EQ(e.status, Walking);
    // Straight at the hero would be -pi/2; the wall at x = 0 turns the way aside.
    EXPECT_GT(std::fabs(e.wantedFacing + 1.5708f), 0.1f);
    arena.step(800);
    EXPECT_GT(e.pelvisPosition.x, 0.0f);  // it got past the wall
}

// Asks to walk without changing the wanted facing, so the turn rule sees a chosen difference.
class WalkingMind : public Enemy {
public:
    using Enemy::Enemy;
    bool think() override { return true; }
};

TEST(EnemyThinking, TurnFirstAndTheTurnRule) {
    for (const char* mode : {"exclusive", "thenAi"}) {
        EnemyArena arena;
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"ai", {{"turnFirst", mode}}}}, {{"turn", "guard", 0.0f, 0.5f}});
        arena.step(1);
        e.clipIds.turn = e.clipOrdinal("turn");
        e.thinkTimer = 0.0f;
        e.facing = 0.0f;
        e.wantedFacing = 3.1416f;
        test::LogCapture log;
        e.stepAi();
        EXPECT_EQ(e.status, Turning) << mode;
        EXPECT_TRUE(log.contains(std::string("turn before ai (") + (mode[0] == 'e' ? "exclusive" : "then ai") + ")"));
        // The exclusive turn does not think in that step; the other thinks at once.
        EXPECT_EQ(e.thinkTimer, mode[0] == 'e' ? 0.0f : arena.world().worldDt) << mode;
    }
    for (const auto& [wanted, status] : {std::pair{3.1416f, int(Turning)}, std::pair{2.09f, int(Walking)},
                                         std::pair{-4.19f, int(Walking)}}) {
        EnemyArena arena;
        EnemySpawn spawn;
        spawn.pos = {-2.0f, 0.0f, 0.0f};
        spawn.behaviour = 1;
        auto mind = std::make_unique<WalkingMind>(&arena.world(), arena.assets("thug", json::object(), {{"turn", "guard", 0.0f, 0.5f}}, {}),
                                                  nullptr, spawn);
        WalkingMind& e = *mind;
        arena.stage->ownedEnemies.push_back(std::move(mind));
        arena.world().enemies.push_back(&e);
        arena.step(1);
        e.clipIds.turn = e.clipOrdinal("turn");
        e.status = Waiting;
        e.facing = 0.0f;
        e.wantedFacing = wanted;
        e.stepAi();
        EXPECT_EQ(e.status, status) << wanted;
    }
}

// Attacks started by the enemy's own decision: a "gunner" whose one band strikes with that blow.
TEST(EnemyThinking, AttackLinesAndTheChoice) {
    struct Case {
        const char* blow;
        const char* line;
        int status;
    };
    // The pack's cross runs in first (its lead-in), the combo does not.
    for (const Case c : {Case{"combo", "enemy thug attack combo\n", Fighting},
                         Case{"cross", "enemy thug attack cross (lead-in)", Jump}}) {
        EnemyArena arena;
        arena.editDef = [](CharacterDef& d) { d.ai.strategy = "gunner"; };
        const json band = {{"do", json::array({json{{"do", "blow"}, {"blow", c.blow}}})}};
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"ai", {{"bands", json::array({band})}}}});
        arena.step(1);
        const Vec3 placed = e.position;
        test::LogCapture log;
        for (int i = 0; i < 300 && e.status != c.status; ++i) arena.step(1);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(e.status, c.status) << c.blow;
        EXPECT_NEAR(e.position.x, placed.x, 0.05f);
        EXPECT_NEAR(e.position.z, placed.z, 0.05f);
        // An index outside the list starts nothing.
        e.startAttack(99, true);
        EXPECT_EQ(e.status, c.status);
    }
}

TEST(EnemyThinking, SeventeenSuitableAttacksKeepTheFirstSixteen) {
    std::vector<AttackDef> many(17);
    for (AttackDef& a : many) a.blow = "jab";
    EnemyArena crowd;
    crowd.editDef = [](CharacterDef& d) { d.ai.attacks.clear(); };
    Enemy& m = crowd.add({-2.0f, 0.0f, 0.0f}, 0.0f, json::object(), {}, 1, "thug", many);
    std::set<int> drawn;
    for (int i = 0; i < 2000; ++i) drawn.insert(m.chooseAttack(0.5f));
    EXPECT_EQ(drawn.size(), 16u);
    EXPECT_EQ(*drawn.rbegin(), 15);
    m.ai.selectFirst = true;
    EXPECT_EQ(m.chooseAttack(0.5f), 0);
}

TEST(EnemyThinking, TheAttackFiltersOfThePack) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json::object(), {}, 0);
    e.ai.selectFirst = true;
    const int uppercut = e.attackIndexByName("uppercut");
    const int highkick = e.attackIndexByName("highkick");
    ASSERT_GE(uppercut, 0);
    ASSERT_GE(highkick, 0);
    std::set<int> seen;
    e.ai.selectFirst = false;
    for (int i = 0; i < 500; ++i) seen.insert(e.chooseAttack(1.0f));
    EXPECT_FALSE(seen.count(uppercut));  // behaviour 1 only
    EXPECT_FALSE(seen.count(highkick));  // above half life
    EXPECT_TRUE(seen.count(0));          // the jab reaches below 1.2
    e.life = 30;
    e.behaviour = 1;
    seen.clear();
    for (int i = 0; i < 500; ++i) seen.insert(e.chooseAttack(1.0f));
    EXPECT_TRUE(seen.count(uppercut));
    EXPECT_TRUE(seen.count(highkick));
    EXPECT_EQ(e.chooseAttack(5.0f), -1);  // beyond every maxDistSq
}

TEST(EnemyThinking, ARemovedHeroIsForgotten) {
    EnemyArena arena(2);
    placeHero(arena.hero(0), 0.0f, 0.0f);
    placeHero(arena.hero(1), 6.0f, 0.0f, 50);
    Hero* gone = &arena.hero(0);
    std::vector<Enemy*> three;
    for (int i = 0; i < 3; ++i) three.push_back(&arena.add({-1.0f, 0.0f, float(i) - 1.0f}, -1.5708f, kCalm));
    arena.step(1);
    for (Enemy* e : three) thinkNow(*e);
    arena.step(1);
    for (Enemy* e : three) ASSERT_EQ(e->target, gone);
    three[0]->holder = gone;
    gone->removed = 1;
    arena.stage->removeGoneCharacters();
    for (Enemy* e : three) {
        EXPECT_EQ(e->target, nullptr);
        EXPECT_EQ(e->targetIndex, -1);
    }
    EXPECT_EQ(three[0]->holder, nullptr);
    for (Enemy* e : three) thinkNow(*e);
    arena.step(200);
    for (Enemy* e : three) EXPECT_EQ(e->target, &arena.hero(0));  // the one hero left
}

TEST(EnemyThinking, NoHeroAtFirstThenOneDropsIn) {
    EnemyArena arena(0);
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, kCalm);
    for (int i = 0; i < 3; ++i) {
        thinkNow(e);
        arena.step(1);
    }
    EXPECT_EQ(e.target, nullptr);
    EXPECT_EQ(e.targetIndex, -1);
    EXPECT_EQ(e.status, Waiting);
    Stage& s = *arena.stage;
    s.ownedHeroes.push_back(std::make_unique<Hero>(&s.world, nullptr, nullptr, 0, Vec3{1.0f, 0.0f, 0.0f}, 0.0f));
    s.world.heroes.push_back(s.ownedHeroes.back().get());
    placeHero(*s.world.heroes[0], 1.0f, 0.0f);
    arena.step(1);
    thinkNow(e);
    arena.step(1);
    EXPECT_EQ(e.target, s.world.heroes[0]);
    EXPECT_EQ(e.targetIndex, 0);
}

}  // namespace
}  // namespace vexa::gameplay
