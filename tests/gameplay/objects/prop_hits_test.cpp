// Blows against props: the box test with its margins and allowances, the answers, the drops,
// the car's blast and wreck, the guide hint of car 25 and the clean-up of a destroyed prop.
#include "gameplay/objects/prop.h"
#include "objects_fixture.h"

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

Blow blowAt(const Vec3& p, int power = 4, float radius = 0.0f) {
    Blow blow;
    blow.power = power;
    blow.count = 1;
    blow.radius = radius;
    blow.sources[0] = p;
    return blow;
}

// An enemy that records the blows it takes.
class Struck : public Enemy {
public:
    using Enemy::Enemy;
    int hit(const Blow& blow) override {
        blows.push_back(blow);
        return 1;
    }
    std::vector<Blow> blows;
};

struct PropHits : ::testing::Test {
    void SetUp() override { resetPropHitIndex(); }
};

TEST_F(PropHits, TheBoxReachesHalfAMetreBelowAndTheAllowanceAbove) {
    struct Case {
        float y;
        bool higher;
        int answer;
    };
    // The block (prop 3) stands from 0 to 1 m and cannot break.
    const std::vector<Case> cases = {{-0.45f, false, -2}, {-0.55f, false, -1}, {-0.55f, true, -1}, {1.45f, false, -2},
                                     {1.7f, false, -1},   {1.7f, true, -2},    {1.85f, true, -1}};
    for (const Case& c : cases) {
        HeadlessStage run;
        run.services.context.gameplayChanges.propHitHigher = c.higher;
        setUpScene(run);
        EXPECT_EQ(run->hitProps(blowAt({6.0f, c.y, -5.0f})), c.answer) << c.y << " " << c.higher;
    }
}

TEST_F(PropHits, OneSharedMarginServesACall) {
    json d = packStage();
    d["props"][1]["tol"] = 0.5;   // the barrel, listed first
    d["props"][2]["tol"] = 0.05;  // the box, listed last
    d["checkpoints"][0]["props"] = {1, 2};
    HeadlessStage run(stageOptions(d));
    setUpScene(run);
    const Vec3 nearBox{16.0f + 0.5f + 0.3f, 0.2f, -4.0f};  // 0.3 m out of the box's side
    EXPECT_EQ(run->hitProps(blowAt(nearBox, 1)), 0);          // the first listed prop's margin
    run->props[2].anim = PropStill;
    EXPECT_EQ(run->hitProps(blowAt(nearBox, 1)), -1);         // then the last listed prop's
    run.services.context.gameplayChanges.propHitOwnMargin = true;
    EXPECT_EQ(run->hitProps(blowAt(nearBox, 1, 0.1f)), 0);  // its own: 3 x 0.1 + 0.05
}

TEST_F(PropHits, LifeBreaksAndDrops) {
    LogCapture log;
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    const Vec3 atCrate{10.0f, 0.5f, -3.0f};
    std::vector<int> answers;
    for (int i = 0; i < 3; ++i) {
        answers.push_back(s.hitProps(blowAt(atCrate)));
        if (s.props[0].anim == PropHitRange) {
            EXPECT_EQ(s.hitProps(blowAt(atCrate)), -1);  // playing its hit range: not struck
            s.props[0].anim = PropStill;
        }
    }
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 500}));
    EXPECT_TRUE(s.props[0].broken);
    EXPECT_EQ(s.props[0].anim, PropBreakRange);
    EXPECT_EQ(s.props[0].frame, 10.0f);  // the break range's start
    EXPECT_TRUE(log.contains("prop 0 (crate) broken"));
    // The barrel lays weapon type 1, the box power-up type 5, each with the prop's index.
    s.props[1].life = s.props[2].life = 1;
    EXPECT_EQ(s.hitProps(blowAt({14.0f, 0.5f, 3.0f})), 500);
    EXPECT_EQ(s.hitProps(blowAt({16.0f, 0.5f, -4.0f})), 500);
    ASSERT_FALSE(s.weapons.items.empty());
    EXPECT_EQ(s.weapons.items.back().type, 1);
    EXPECT_EQ(s.weapons.items.back().id, 1);
    ASSERT_FALSE(s.powerUps.items.empty());
    EXPECT_EQ(s.powerUps.items.back().type, 5);
    EXPECT_EQ(s.powerUps.items.back().id, 2);
    int hitSounds = 0, breakSounds = 0;
    for (const Audio::Call& call : run.services.audio.calls()) {
        hitSounds += call.sound == "hoblow1.wav";
        breakSounds += call.sound == "hoblow2.wav";
    }
    EXPECT_EQ(hitSounds, 2);    // the crate's hits; the barrel's sound type is 1
    EXPECT_EQ(breakSounds, 2);  // the crate's and the box's breaks
}

TEST_F(PropHits, APropWithoutLifeNeverBreaks) {
    json d = packStage();
    d["props"][2]["life"] = 0;
    HeadlessStage run(stageOptions(d));
    setUpScene(run);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run->hitProps(blowAt({16.0f, 0.5f, -4.0f}, 50)), 0);
        run->props[2].anim = PropStill;
    }
    EXPECT_FALSE(run->props[2].broken);
}

// The car's checkpoint with enemies around the car at (30, 0, 3).
struct CarYard {
    CarYard() {
        setUpScene(run);
        run->checkpoint = 1;
        // Squared distances 1, 10 (exactly the radius), 8.41 and 25.
        for (const Vec3& at : {Vec3{31, 0, 3}, Vec3{33, 0, 4}, Vec3{32.9f, 0, 3}, Vec3{35, 0, 3}}) {
            EnemySpawn spawn;
            spawn.pos = at;
            auto enemy = std::make_unique<Struck>(&run->world, nullptr, nullptr, spawn);
            enemy->pelvisPosition = spawn.pos;
            enemies.push_back(enemy.get());
            run->world.enemies.push_back(enemy.get());
            run->ownedEnemies.push_back(std::move(enemy));
        }
    }
    HeadlessStage run;
    std::vector<Struck*> enemies;
};

TEST_F(PropHits, ACarExplodesIntoItsWreck) {
    LogCapture log;
    CarYard yard;
    Stage& s = *yard.run;
    s.gfxSlot.instances.resize(6);
    s.props[6].life = 1;
    const int boxesBefore = s.world.geometry.boxCount;
    EXPECT_EQ(s.hitProps(blowAt({30.0f, 0.5f, 3.0f}, 5)), 2000);
    EXPECT_TRUE(log.contains("car 6 explodes"));
    for (size_t i = 0; i < yard.enemies.size(); ++i) {
        const bool inRange = i == 0 || i == 2;  // one exactly at the radius is not hit
        ASSERT_EQ(yard.enemies[i]->blows.size(), inRange ? 1u : 0u) << i;
        if (inRange) {
            EXPECT_EQ(yard.enemies[i]->blows[0].power, 10);
            EXPECT_EQ(yard.enemies[i]->blows[0].blowId, 100);
        }
    }
    EXPECT_TRUE(s.props[6].gone);
    const Prop& wreck = s.props[7];
    EXPECT_FALSE(wreck.gone || wreck.hidden);
    EXPECT_TRUE(wreck.detailTexture);
    EXPECT_EQ(wreck.anim, PropBreakRange);
    EXPECT_EQ(wreck.frame, 0.0f);
    EXPECT_EQ(s.checkpoints[1].props, std::vector<int32_t>{7});  // in the car's place
    EXPECT_EQ(s.world.geometry.boxCount, boxesBefore);            // the wreck's box comes at its landing
    EXPECT_TRUE(s.flashSlots[0].inUse);
    EXPECT_FLOAT_EQ(s.flashSlots[0].position.y, 1.5f);
    EXPECT_FLOAT_EQ(s.gfxSlot.instances[0].position.y, 1.0f);
    EXPECT_TRUE(log.contains("explosion at (30.00,1.00,3.00)"));
    EXPECT_EQ(s.nextSparkEmitter, 1);
    // The wreck falls: it crushes and, at its end, gains its box.
    s.world.worldDt = 1.0f / 30.0f;
    for (int i = 0; i < 22; ++i) {
        s.updateProps();
    }
    EXPECT_EQ(wreck.anim, PropStill);
    EXPECT_EQ(s.world.geometry.boxCount, boxesBefore + 1);
}

TEST_F(PropHits, CarTwentyFiveShowsTheWayOnceTheEnemiesAreGone) {
    json d = packStage();
    json props = json::array();
    for (int i = 0; i < 27; ++i) {
        props.push_back({{"mesh", "block"}, {"pos", {100 + 3 * i, 0, 0}}, {"half", {0.5, 0.5}}, {"height", 1}, {"result", 0}});
    }
    props[25] = d["props"][6];
    props[26] = d["props"][7];
    props[25]["life"] = 1;
    d["props"] = props;
    d["hiddenProps"] = {26};
    d["wrecks"]["props"] = {26};
    d["compoundProps"] = json::array();
    d["carExplosions"]["props"] = {25};
    d["checkpoints"][1]["props"] = {25};
    for (const bool enemyLeft : {true, false}) {
        HeadlessStage run(stageOptions(d));
        setUpScene(run);
        run->checkpoint = 1;
        std::unique_ptr<Struck> enemy;
        if (enemyLeft) {
            enemy = std::make_unique<Struck>(&run->world, nullptr, nullptr, EnemySpawn{});
            run->world.enemies.push_back(enemy.get());
        }
        EXPECT_EQ(run->hitProps(blowAt({30.0f, 0.5f, 3.0f})), 2000);
        const StageHints& hints = run->hints;
        EXPECT_EQ(hints.arrows[0].active, !enemyLeft);
        if (!enemyLeft) {
            EXPECT_FLOAT_EQ(hints.arrows[0].world.m[12], -8.5f);
            EXPECT_FLOAT_EQ(hints.arrows[0].world.m[13], 0.02f);
            EXPECT_FLOAT_EQ(hints.arrows[0].world.m[14], 22.5f);
            EXPECT_FLOAT_EQ(hints.signs[0].position.x, -6.5f);
            EXPECT_FLOAT_EQ(hints.signs[0].position.y, 2.5f);
            EXPECT_FLOAT_EQ(hints.signs[0].position.z, 22.5f);
        }
        run->world.enemies.clear();
    }
}

TEST_F(PropHits, ARemovedPropLeavesTheGeometryAndTheLists) {
    json d = packStage();
    d["checkpoints"][0]["vplanes"].push_back({{"a", {5, -1}}, {"b", {7, -1}}, {"y", {0, 1}}, {"prop", 3}});
    d["checkpoints"][0]["vplanes"].push_back({{"a", {1, -1}}, {"b", {2, -1}}, {"y", {0, 1}}});
    d["checkpoints"][1]["props"] = {3, 6, 3};
    HeadlessStage run(stageOptions(d));
    setUpScene(run);
    Stage& s = *run;
    StageGeometry& g = s.world.geometry;
    g.boxCount = 0;
    g.floorListCount[SectionCheckpoint] = 0;
    for (int prop : {3, 1, 2}) {
        s.addPropCollision(prop, -1, 2);
    }
    const int lastFloor = g.floorLists[SectionCheckpoint][2];
    s.removePropFromWorld(3);
    EXPECT_EQ(g.boxCount, 2);
    EXPECT_EQ(g.boxes[0].id, 2);  // the last took its place
    EXPECT_EQ(g.floorListCount[SectionCheckpoint], 2);
    EXPECT_EQ(g.floorLists[SectionCheckpoint][0], lastFloor);
    EXPECT_EQ(s.checkpoints[0].props, (std::vector<int32_t>{0, 1, 2, 5, 4}));
    EXPECT_EQ(s.checkpoints[1].props, std::vector<int32_t>{6});
    ASSERT_EQ(s.checkpoints[0].vplanes.size(), 5u);  // the street's four and the plain one
    EXPECT_EQ(s.checkpoints[0].vplanes[4].prop, -1);
}

}  // namespace
}  // namespace vexa::test
