/*
 * Drives the stage's position checks, turned on by VEXA_BOUNDS, and reads their findings from the
 * log. A test builds the one-wall street, lets start run past the first second so that a position
 * is on record, then puts the hero elsewhere by hand; the next step compares the two places and
 * may report a jump, a crossed wall or a prop entered. Reports are limited to one a second, which
 * is why some tests wait 90 steps between two moves. The last test looks at the stage's own
 * records instead of the log.
 */
#include "core/base/env_switch.h"
#include "support/stage/headless_stage.h"

#include "gameplay/stage/stage_switches.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// A street with one wall along z = -3 from x = 0 to 10; the hero stands at (5, 0, -2.5).
HeadlessStage::Options boundsStreet() {
    json checkpoint = {{"start", {0, 0, 0}},
                       {"end", {10, 0, 0}},
                       {"exit", {{"never", true}}},
                       {"vplanes", {{{"a", {0, -3}}, {"b", {10, -3}}, {"y", {0, 3}}}}}};
    HeadlessStage::Options options;
    options.stage = "street";
    options.description = {{"id", "street"}, {"enemies", {"thug"}}, {"players", {{"spawn", {{"x", 5}, {"z", -2.5}}}}},
                           {"checkpoints", {checkpoint}}};
    return options;
}

void moveHero(HeadlessStage& run, float x, float y, float z) {
    Hero& hero = *run->world.heroes.front();
    // Both points move together, and no time passes until the next step, so the checks see one
    // sudden move.
    hero.position = hero.pelvisPosition = {x, y, z};
}

class Bounds : public ::testing::Test {
protected:
    void SetUp() override { rereadEnvSwitches(); }
    void TearDown() override { rereadEnvSwitches(); }
    // In play, past the first second, with the hero's first position recorded.
    void start(HeadlessStage& run) {
        run->phase = PhasePlay;
        run.step(90);
    }
    ScopedEnv on{"VEXA_BOUNDS", "1"};
};

TEST_F(Bounds, AJumpIsReportedOnceASecond) {
    LogCapture log;
    HeadlessStage run(boundsStreet());
    start(run);
    moveHero(run, 6.5f, 0.0f, -2.5f);
    run.step(1);
    EXPECT_EQ(log.count("bounds: hero 0 jumped 1.50 from (5.00, -2.50) to (6.50, -2.50)"), 1u);
    moveHero(run, 8.0f, 0.0f, -2.5f);
    // The second move is another 1.50, but 40 steps of 0.0125 s are only half a second, so it goes
    // unreported.
    run.step(40);
    EXPECT_EQ(log.count("bounds: "), 1u);
}

TEST_F(Bounds, WallCrossings) {
    struct Case {
        float x;
        float z;
        bool reported;
    };
    const Case cases[] = {
        {5.0f, -3.1f, false},  // 0.1 m past the line
        {5.0f, -3.2f, true},
        {12.0f, -3.5f, false},  // past the line beyond the wall's end
    };
    for (const Case& c : cases) {
        LogCapture log;
        HeadlessStage run(boundsStreet());
        start(run);
        // The last case starts at x = 11.8 so that its move to (12, -3.5) meets z = -3 near x =
        // 11.86, past the wall's end at 10.
        moveHero(run, c.x == 12.0f ? 11.8f : 5.0f, 0.0f, -2.8f);
        run.step(90);  // a second later, from the new place
        moveHero(run, c.x, 0.0f, c.z);
        run.step(1);
        EXPECT_EQ(log.contains("bounds: hero 0 crossed wall 0 of ck 0 (0.00,-3.00)-(10.00,-3.00) from "), c.reported)
            << c.x << " " << c.z;
    }
}

TEST_F(Bounds, InsideAPropsBox) {
    struct Case {
        float y;
        int id;
        const char* line;  // null: nothing
    };
    // Below the box's foot still counts as inside, above its top does not. Id 7 has no prop behind
    // it, as only one was added, so the name prints as a question mark.
    const Case cases[] = {
        {1.3f, 0, nullptr},  // on top
        {-0.3f, 0, "bounds: hero 0 inside prop 0 (crate) at (5.00, -0.30, 0.00)"},
        {0.5f, 7, "bounds: hero 0 inside prop 7 (?) at (5.00, 0.50, 0.00)"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        HeadlessStage run(boundsStreet());
        PropDef crateDef;
        crateDef.mesh = "crate";
        Prop crate;
        crate.def = &crateDef;
        run->props.push_back(crate);
        StageGeometry& g = run->world.geometry;
        g.boxes[0] = {5.0f, 0.0f, 0.0f, 1.0f, 1.2f, 1.0f, 0.05f, c.id};
        g.boxCount = 1;
        start(run);
        moveHero(run, 5.0f, 0.0f, -0.95f);  // beside the box
        run.step(90);
        moveHero(run, 5.0f, c.y, 0.0f);
        run.step(1);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.line;
        } else {
            EXPECT_FALSE(log.contains("inside prop")) << c.y;
        }
    }
}

TEST_F(Bounds, ARemovedEnemyLeavesBothMapsInItsRemoval) {
    HeadlessStage run(boundsStreet());
    ASSERT_EQ(run->enemyTypeIndex("thug"), 0);
    EnemySpawn spawn;
    spawn.pos = {3.0f, 0.0f, 0.0f};
    spawn.life = 40;
    Enemy* enemy = run->spawnEnemy(0, spawn);
    start(run);
    // Both entries must exist first, or the zeros after the removal would prove nothing. The maps
    // are keyed by the enemy's address, so afterwards the pointer serves only for the look-up.
    ASSERT_EQ(run->boundsLastPos.count(enemy), 1u);
    ASSERT_EQ(run->boundsLastReport.count(enemy), 1u);
    enemy->removed = 1;
    run.step(1);
    EXPECT_EQ(run->boundsLastPos.count(enemy), 0u);
    EXPECT_EQ(run->boundsLastReport.count(enemy), 0u);
    EXPECT_EQ(run->boundsLastPos.size(), 1u);  // the hero
}

}  // namespace
}  // namespace vexa::test
