// The blows that land: score and life bars, the model's hit definitions (late hits, extra hits,
// spheres of two reaches, six spheres), the run blow and the jump kicks, push back, flashes and
// props, and a real thug taking a chain.
#include "combo_arena.h"

#include "render/hit_flash_record.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

Blow blowOfPower(int power, int id) {
    Blow b;
    b.power = power;
    b.blowId = id;
    b.count = 1;
    return b;
}

TEST(HeroBlows, ScoreByAnswer) {
    struct Case {
        int answer;
        int points;
    };
    for (const Case c : {Case{1, 24}, Case{2, 3}, Case{150, 150}, Case{80, 24}, Case{0, 0}}) {
        ComboArena a;
        TableTarget& t = a.target();
        t.rule = [&](const Blow&) { return c.answer; };
        Blow b = blowOfPower(3, 2);
        const Hero::BlowResult r = a.hero->offerBlow(b, false);
        EXPECT_EQ(r.hit, c.answer != 0);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(a.hero->points, c.points) << c.answer;
        EXPECT_EQ(a.world().players[0].points, c.points);
    }
}

TEST(HeroBlows, ALifelessTargetIsLoggedAndTheLifeBarMoves) {
    ComboArena a;
    TableTarget& first = a.target();
    TableTarget& second = a.target(0.9f);
    second.life = 0;
    test::LogCapture log;
    first.rule = [](const Blow& b) { return b.blowId == 1 ? 1 : 0; };
    second.rule = [](const Blow& b) { return b.blowId == 2 ? 1 : 0; };
    Blow b = blowOfPower(4, 1);
    a.hero->offerBlow(b, false);
    EXPECT_EQ(first.lifeBarX, 0);
    EXPECT_FLOAT_EQ(first.lifeBarTimer, 2.5f);
    EXPECT_EQ(a.hero->lastHitEnemy, 0);
    b.blowId = 2;
    a.hero->offerBlow(b, false);
    EXPECT_TRUE(log.contains("enemy thug hit while dead (power 4)")) << log.text();
    EXPECT_EQ(log.count("hit while dead"), 1u);
    EXPECT_EQ(first.lifeBarX, -1);
    EXPECT_EQ(second.lifeBarX, 0);
    EXPECT_EQ(a.hero->lifeBarEnemy, &second);
    EXPECT_EQ(a.hero->lastHitEnemy, 1);
}

TEST(HeroBlows, TheModelsHitDefinitions) {
    ComboArena a(kNoFinisher);
    TableTarget& t = a.target();
    a.settle();
    test::LogCapture log;
    a.press(&PlayerInput::punch);
    for (int i = 0; i < 200 && a.hero->combo >= 0; ++i) {
        a.input.punch = i == 10 || i == 50;
        a.step();
    }
    // combo1.0 reaches past its blow's end (0.4 s): offered again in blow 1 until its to.
    bool lateSeen = false;
    for (const Offer& o : t.offers) {
        if (o.blow.blowId == 2 && o.rowBlow == 1) {
            lateSeen = true;
            EXPECT_LT(o.comboTime, 0.6f);
        }
    }
    EXPECT_TRUE(lateSeen);
    // combo1.1's second hit: id (1 + 1 x 2) x 16 + 0 + 1000.
    const auto extra = std::find_if(t.offers.begin(), t.offers.end(), [](const Offer& o) { return o.blow.blowId == 1048; });
    ASSERT_NE(extra, t.offers.end());
    EXPECT_EQ(extra->answer, 1);
    EXPECT_EQ(extra->rowBlow, 1);
    EXPECT_TRUE(log.contains("hero max: combo1.1 extra hit 1 lands, power 2")) << log.text();
    // combo1.2: two offers of id 4, the smaller reach first; the second is a repeat once the
    // first landed.
    std::vector<Offer> last;
    for (const Offer& o : t.offers) {
        if (o.blow.blowId == 4) {
            last.push_back(o);
        }
    }
    ASSERT_GE(last.size(), 2u);
    EXPECT_FLOAT_EQ(last[0].blow.radius, 0.05f);
    EXPECT_FLOAT_EQ(last[1].blow.radius, 0.3f);
    EXPECT_EQ(last[0].blow.count, 1);
    EXPECT_EQ(last[0].answer, 1);
    EXPECT_EQ(last[1].answer, 0);
}

TEST(HeroBlows, TheWiderSphereLandsWhereTheNarrowMissed) {
    ComboArena a(kNoFinisher);
    TableTarget& t = a.target();
    t.rule = [](const Blow& b) { return b.blowId == 4 && b.radius < 0.1f ? 0 : 1; };
    a.settle();
    a.press(&PlayerInput::punch);
    for (int i = 0; i < 200 && a.hero->combo >= 0; ++i) {
        a.input.punch = i == 10 || i == 50;
        a.step();
    }
    int wide = 0;
    for (const Offer& o : t.offers) {
        wide += o.blow.blowId == 4 && o.answer != 0 ? 1 : 0;
        if (o.blow.blowId == 4 && o.answer != 0) {
            EXPECT_FLOAT_EQ(o.blow.radius, 0.3f);
        }
    }
    EXPECT_EQ(wide, 1);
}

TEST(HeroBlows, SixSpheresGiveFiveSources) {
    ComboArena a(kNoFinisher);
    TableTarget& t = a.target();
    HitDef& jab = a.hero->hits.at("combo1.0");
    jab.spheres.assign(6, jab.spheres[0]);
    test::LogCapture log;
    a.settle();
    a.press(&PlayerInput::punch);
    a.until(0.3f);
    ASSERT_FALSE(t.offers.empty());
    EXPECT_EQ(t.offers[0].blow.count, 5);
    EXPECT_EQ(log.count("hero max: the hit of combo1.0 has 6 spheres, the first 5 used"), 1u) << log.text();
}

TEST(HeroBlows, ALandingPushesTheHeroBack) {
    ComboArena a(kNoFinisher);
    withoutHits(*a.hero);
    TableTarget& t = a.target();
    a.settle();
    a.press(&PlayerInput::punch);
    for (int i = 0; i < 40 && t.takenIds().empty(); ++i) {
        a.step();
    }
    ASSERT_EQ(t.takenIds(), std::vector<int>{2});
    EXPECT_FLOAT_EQ(a.hero->pushBack, 1.2f / 80.0f);  // speeds.backShift / 80
    const float z = a.hero->position.z;
    a.step();
    EXPECT_FLOAT_EQ(a.hero->pushBack, 1.2f / 80.0f - 0.0003f);
    EXPECT_GT(a.hero->position.z, z);  // back, away from the target
}

// Max running, then his run blow: the clip's hit window opened to 0.1 s so that two repeat ids
// show, and without his own "runblowpower".
TEST(HeroBlows, TheRunBlowsRepeatsAndFinal) {
    ComboArena a({}, [](CharacterDef& d) {
        d.anims["runblow"].hitTime = 0.1f;
        d.constants.erase("runblowpower");
    });
    TableTarget& t = a.target(4.0f);
    a.settle();
    a.input.run = true;
    a.input.right = true;
    a.step(5);
    ASSERT_EQ(a.hero->status, HeroRunning);
    a.input.kick = true;
    a.step();
    ASSERT_EQ(a.hero->status, HeroRunBlow);
    a.input = PlayerInput{};
    std::vector<float> pushAfter;
    for (int i = 0; i < 80 && a.hero->status == HeroRunBlow; ++i) {
        const size_t before = t.offers.size();
        a.step();
        if (t.offers.size() > before && t.offers.back().answer != 0 && t.offers.back().blow.power == 2) {
            pushAfter.push_back(a.hero->pushBack);
        }
    }
    std::vector<std::pair<int, int>> taken;  // id, power
    for (const Offer& o : t.offers) {
        if (o.answer != 0) {
            taken.emplace_back(o.blow.blowId, o.blow.power);
        }
    }
    // Clip time t: int(t x 100) / 20 below end - 0.4 = 0.4 s, then the final.
    EXPECT_EQ(taken, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {8, 8}}));
    ASSERT_EQ(pushAfter.size(), 2u);
    EXPECT_FLOAT_EQ(pushAfter[0], 2.0f * 1.2f / 80.0f);
}

TEST(HeroBlows, JumpKicksTillTheirWindowEnds) {
    struct Case {
        int kick;
        float t;
        bool hits;
        int power;
    };
    // The jump clip's endHit is 0.65 s: the kicks hit below 0.65 + 1.15.
    const Case cases[] = {{1, 0.5f, true, 8}, {2, 1.79f, true, 3}, {3, 1.0f, true, 8}, {1, 1.81f, false, 0}};
    for (const Case& c : cases) {
        ComboArena a;
        TableTarget& t = a.target();
        a.settle();
        Hero& h = *a.hero;
        h.status = HeroJump;
        h.blendFrom = 8 + c.kick;
        h.clipInfo(h.clipIds[ClipJump]).runTime = c.t;
        h.deliverBlows();
        ASSERT_EQ(t.offers.size(), c.hits ? 1u : 0u) << c.kick << " " << c.t;
        if (c.hits) {
            EXPECT_EQ(t.offers[0].blow.blowId, 6);
            EXPECT_EQ(t.offers[0].blow.power, c.power);
        }
    }
}

TEST(HeroBlows, FlashSlotsByAnswerAndDirection) {
    struct Case {
        int answer;
        bool directional;
        float facing;
        float controlYaw;
        int slot;
        int variant;
    };
    const Case cases[] = {
        {1, false, 0.0f, 0.0f, 0, 1},     {2, false, 0.0f, 0.0f, 7, 1},     {2, true, 0.0f, 0.0f, 7, 1},
        {1, true, 0.0f, 0.0f, 1, 2},      {1, true, 3.1f, 0.0f, 3, 2},      {1, true, 1.57f, 0.0f, 4, 2},
        {1, true, -1.57f, 0.0f, 2, 2},    {1, true, 1.57f, 1.57f, 1, 2},    {1, true, 1.04f, 0.0f, 1, 2},
    };
    for (const Case& c : cases) {
        ComboArena a;
        Hero& h = *a.hero;
        h.facing = c.facing;
        a.world().viewHeading = c.controlYaw;
        Blow b = blowOfPower(3, 1);
        b.sources[0] = {1.0f, 1.0f, 1.0f};
        h.flashForHit({true, c.answer}, b, c.directional, -1);
        EXPECT_FLOAT_EQ(h.flashTimes[c.slot], 0.0f) << c.facing;
        EXPECT_EQ(h.flashKinds[c.slot], c.variant) << c.facing;
        EXPECT_EQ(h.flashPositions[c.slot].x, 1.0f);
        for (int s = 0; s < 8; ++s) {
            if (s != c.slot) {
                EXPECT_GT(h.flashTimes[s], 1.0f) << s;
            }
        }
    }
}

TEST(HeroBlows, AFlashRecordReachesTheRenderWorldForItsLife) {
    for (int slot : {0, 1}) {
        ComboArena a;
        Hero& h = *a.hero;
        h.startFlash(slot, {0, 1, 0}, 1);
        int drawn = 0;
        for (int i = 0; i < 40; ++i) {
            a.step();
            a.stage.services.renderWorld.clear();
            h.draw(a.stage.services.renderWorld);
            drawn += a.stage.services.renderWorld.hitFlashes.empty() ? 0 : 1;
        }
        // 0.28 s for the plain flash, 0.3 s for the directional ones, in steps of 1/80 s (summed
        // in floats, the 24th step is still short of 0.3).
        EXPECT_EQ(drawn, slot == 0 ? 22 : 24) << slot;
    }
}

// A tall crate just ahead of the hero, in place of the arena's bench.
test::HeadlessStage::Options crateStage() {
    json stage = json::parse(test::readFile(test::packAssets() / "gamedata" / "stages" / "enemy_arena.json"));
    json& crate = stage["props"][0];
    crate["pos"] = {0.0, 0.0, -0.75};
    crate["half"] = {0.4, 0.3};
    crate["height"] = 1.6;
    crate.erase("tops");
    crate["breakable"] = true;
    crate["life"] = 100;  // struck, not broken: the answer is 0
    test::HeadlessStage::Options o;
    o.stage = "combo_crate";
    o.description = stage;
    return o;
}

TEST(HeroBlows, PropsAreHitThroughTheStagesServicesOnly) {
    for (bool services : {true, false}) {
        ComboArena a(kNoFinisher, {}, crateStage());
        if (!services) {
            a.world().services = nullptr;
        }
        a.settle();
        a.press(&PlayerInput::punch);
        bool landed = false;
        for (int i = 0; i < 40 && a.hero->combo >= 0; ++i) {
            a.step();
            landed = landed || a.hero->blowLanded;
        }
        EXPECT_EQ(landed, services) << services;
        EXPECT_EQ(a.hero->flashTimes[0] < 1.0f, services) << services;
    }
}

// The plain thug takes the chain; the pack's own parries the jab from the front, and the rest of
// the chain misses it.
TEST(HeroBlows, ARealThugTakesTheChain) {
    for (bool guarded : {false, true}) {
        ComboArena a(kNoFinisher);
        withoutHits(*a.hero);
        Enemy& thug = a.thug(0.64f, guarded);
        a.settle();
        const int life = thug.life;
        test::LogCapture log;
        a.press(&PlayerInput::punch);
        for (int i = 0; i < 200 && a.hero->combo >= 0; ++i) {
            a.input.punch = i == 10 || i == 50;
            a.step();
        }
        EXPECT_EQ(a.hero->lifeBarEnemy, &thug);
        if (guarded) {
            EXPECT_TRUE(log.contains("enemy thug parries power 3")) << log.text();
            EXPECT_EQ(life, thug.life);
            EXPECT_EQ(a.hero->points, 3);  // a parried blow scores its power
            continue;
        }
        // The jab and the cross land once each (the thug ignores their repeats while it reels),
        // for power x 8; their push back carries the hero out of the uppercut's reach.
        EXPECT_EQ(life - thug.life, 3 + 4);
        EXPECT_EQ(a.hero->points, (3 + 4) * 8);
        EXPECT_GT(a.hero->position.z, 0.5f);
    }
}

}  // namespace
}  // namespace vexa::gameplay
