// The combo rows: chaining by presses and landings, near and far rows, branches, turn blows,
// the finisher's repeated ids and slow-down, the trails of a row's last blow, and the rows and
// layouts that name nothing.
#include "combo_arena.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// Max's near row 1 on a target 0.8 m ahead: three presses, one in each of the first two blows.
void chain(ComboArena& a) {
    a.settle();
    a.press(&PlayerInput::punch);
    ASSERT_EQ(a.hero->combo, 1);
    a.until(0.3f);
    a.press(&PlayerInput::punch);
    a.until(0.6f);
    a.press(&PlayerInput::punch);
}

TEST(HeroCombo, ChainsOnTheNearRowByPressesAndLandings) {
    struct Case {
        int missedId;              // the id the target answers 0 to
        std::vector<int> taken;    // the ids it took, in order
        float endsBefore;          // the row is over by this combo time
    };
    const Case cases[] = {
        {-1, {2, 3, 4}, 1.2f},  // every blow lands
        {2, {}, 0.4f},          // blow 0 missed: the row ends after it despite the press
        {3, {2, 4}, 1.2f},      // blow 1 missed: a press alone leads on to blow 2
    };
    for (const Case& c : cases) {
        ComboArena a(kNoFinisher);
        withoutHits(*a.hero);
        TableTarget& t = a.target();
        t.rule = [&](const Blow& b) { return b.blowId == c.missedId ? 0 : 1; };
        float lastTime = 0.0f;
        a.settle();
        a.press(&PlayerInput::punch);
        for (int i = 0; i < 200 && a.hero->combo >= 0; ++i) {
            if (i == 10 || i == 50) {
                a.input.punch = true;  // in blow 0 and in blow 1
            } else {
                a.input.punch = false;
            }
            lastTime = a.hero->comboTime;
            a.step();
        }
        EXPECT_EQ(t.takenIds(), c.taken) << c.missedId;
        EXPECT_LE(lastTime, c.endsBefore) << c.missedId;
        EXPECT_EQ(a.hero->status, HeroWaiting);
    }
}

TEST(HeroCombo, APressAfterTheBlowsEndIsTooLate) {
    ComboArena a(kNoFinisher);
    withoutHits(*a.hero);
    a.target();
    a.settle();
    a.press(&PlayerInput::punch);
    for (int i = 0; i < 100 && a.hero->combo >= 0; ++i) {
        a.step();
    }
    // The row ended at blow 0's end; the guard took over with the walk's double-tap window shut.
    EXPECT_EQ(a.hero->combo, -1);
    EXPECT_EQ(a.hero->status, HeroWaiting);
    EXPECT_FLOAT_EQ(a.hero->walkTime, 0.2f);
    a.input.punch = true;
    a.step();
    EXPECT_EQ(a.hero->combo, 1);
    EXPECT_EQ(a.hero->comboRowState[1].blow, 0);  // a new row, not blow 1
}

TEST(HeroCombo, NearAndFarRowsByTheNearestEnemy) {
    struct Case {
        float distSq;  // < 0: no enemy
        int row;
        const char* line;
    };
    const Case cases[] = {{1.4f, 1, "hero combo 1 start, nearest enemy 1.18 m"},
                          {1.6f, 0, "hero combo 0 start, nearest enemy 1.26 m"},
                          {-1.0f, 0, "hero combo 0 start, nearest enemy -1.00 m"}};
    for (const Case& c : cases) {
        ComboArena a;
        if (c.distSq > 0.0f) {
            a.target(c.distSq);
        }
        a.settle();
        test::LogCapture log;
        a.input.punch = true;
        a.step();
        EXPECT_EQ(a.hero->combo, c.row) << c.distSq;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    }
}

TEST(HeroCombo, BranchesIntoSingleAndOutOfIt) {
    // Kick during the near row branches into the single row at the next blow.
    {
        ComboArena a(kNoFinisher);
        a.target();
        a.settle();
        a.press(&PlayerInput::punch);
        a.until(0.2f);
        test::LogCapture log;
        a.press(&PlayerInput::kick);
        EXPECT_EQ(a.hero->branch, 2);
        a.until(0.45f);
        EXPECT_EQ(a.hero->combo, 2);
        EXPECT_EQ(a.hero->comboRowState[2].blow, 1);
        EXPECT_EQ(a.hero->prevCombo, 1);
        EXPECT_TRUE(log.contains("hero combo 2 from 1 at blow 1")) << log.text();
    }
    // Punch during single: branchNear below a squared distance of 1.5 / 1.5, else branchFar;
    // branchSkip starts branchNear one blow further.
    struct Case {
        float distSq;
        bool skip;
        int row;
        int blow;
    };
    for (const Case& c : {Case{0.64f, true, 1, 2}, Case{1.2f, true, 0, 1}, Case{0.64f, false, 1, 1}}) {
        json features = kNoFinisher;
        features["comboLayout"] = {{"branchSkip", c.skip}};
        ComboArena a(features);
        a.target(c.distSq);
        a.settle();
        a.press(&PlayerInput::kick);
        ASSERT_EQ(a.hero->combo, 2);
        a.until(0.3f);
        a.press(&PlayerInput::punch);
        EXPECT_EQ(a.hero->branch, c.row) << c.distSq;
        for (int i = 0; i < 40 && a.hero->combo == 2; ++i) {
            a.step();
        }
        EXPECT_EQ(a.hero->combo, c.row) << c.distSq << " " << c.skip;
        EXPECT_EQ(a.hero->comboRowState[c.row].blow, c.blow) << c.distSq << " " << c.skip;
        EXPECT_FLOAT_EQ(a.hero->comboTime, a.hero->combos[size_t(c.row)].blows[size_t(c.blow)].start);
    }
}

TEST(HeroCombo, AReversalTurnsAtOnceEarlyAndAtTheBlowsEndLater) {
    // Within the row's first 0.1 s: the turn punch at once, its blow of id 5 and power 5.
    {
        ComboArena a(kNoFinisher);
        TableTarget& t = a.target();
        a.settle();
        a.press(&PlayerInput::punch);
        a.input.left = true;
        a.step();
        a.input.left = false;
        EXPECT_EQ(a.hero->status, HeroTurning);
        EXPECT_EQ(a.hero->turnBlow, 1);
        EXPECT_EQ(a.hero->combo, -1);
        EXPECT_NEAR(std::fabs(a.hero->facing), 3.1416f, 0.02f);
        for (int i = 0; i < 60 && a.hero->status == HeroTurning; ++i) {
            a.step();
        }
        ASSERT_FALSE(t.offers.empty());
        const Offer& turn = t.offers.back();
        EXPECT_EQ(turn.blow.blowId, 5);
        EXPECT_EQ(turn.blow.power, 5);
    }
    // Later the turn waits for the blow's end, and comes only when the row goes on.
    for (bool goesOn : {true, false}) {
        ComboArena a(kNoFinisher);
        a.target();
        a.settle();
        a.press(&PlayerInput::punch);
        a.until(0.2f);
        a.input.left = true;
        a.input.punch = goesOn;
        a.step();
        a.input.left = false;
        a.input.punch = false;
        EXPECT_EQ(a.hero->status, HeroWaiting);
        EXPECT_EQ(a.hero->turnBlow, 1);
        EXPECT_EQ(a.hero->combo, 1);
        for (int i = 0; i < 40 && a.hero->combo >= 0; ++i) {
            a.step();
        }
        EXPECT_EQ(a.hero->status, goesOn ? HeroTurning : HeroWaiting) << goesOn;
    }
}

TEST(HeroCombo, TheFinisherHitsAgainAtItsRateAndSlowsTheRow) {
    struct Case {
        float rate;
        int div;  // a divisor of 0 or less reads 1
        std::vector<int> expected;
    };
    // The finisher runs from the last blow's hit (0.9 s) to 0.9 + 0.5: a new id every div / rate
    // seconds (0.1 s, or 0.2 s at rate 100). The row's last blow ends at 1.2 s.
    const Case cases[] = {{200.0f, 20, {9, 10, 11}}, {100.0f, 20, {4, 5}}, {10.0f, 0, {9, 10, 11}},
                          {10.0f, -3, {9, 10, 11}}};
    for (const Case& c : cases) {
        const float rate = c.rate;
        ComboArena a(json{{"finisher", {{"offset", 0.5}, {"rate", rate}, {"div", c.div}}}});
        withoutHits(*a.hero);
        TableTarget& t = a.target();
        a.settle();
        a.press(&PlayerInput::punch);
        std::vector<float> slowAfterLanding;
        for (int i = 0; i < 300 && a.hero->combo >= 0; ++i) {
            a.input.punch = i == 10 || i == 50;
            const size_t before = t.offers.size();
            a.step();
            for (size_t o = before; o < t.offers.size(); ++o) {
                if (t.offers[o].answer != 0 && t.offers[o].blow.power == 2) {
                    slowAfterLanding.push_back(a.hero->comboSlowTime);
                }
            }
        }
        std::vector<int> finisherIds;
        for (const Offer& o : t.offers) {
            if (o.answer != 0 && o.blow.power == 2) {
                finisherIds.push_back(o.blow.blowId);
                EXPECT_EQ(o.rowBlow, 2);
            }
        }
        const std::vector<int>& expected = c.expected;
        EXPECT_EQ(finisherIds, expected) << rate << " div " << c.div;
        ASSERT_EQ(slowAfterLanding.size(), expected.size());
        for (float s : slowAfterLanding) {
            EXPECT_FLOAT_EQ(s, 0.1f);
        }
    }
}

TEST(HeroCombo, TheLastBlowsTrailsAndARowRunWhileWalkingLosesThem) {
    {
        ComboArena a(kNoFinisher);
        a.target();
        a.settle();
        test::LogCapture log;
        chain(a);
        a.until(0.8f);
        EXPECT_TRUE(log.contains("hero max trails (combo 1): BIP01 L Foot t=")) << log.text();
        EXPECT_FALSE(log.contains("trails faded")) << log.text();
    }
    ComboArena a(kNoFinisher);
    a.target();
    a.settle();
    a.input.right = true;
    a.step(30);
    ASSERT_EQ(a.hero->status, HeroWalking);
    test::LogCapture log;
    a.press(&PlayerInput::punch);
    a.until(0.3f);
    a.press(&PlayerInput::punch);
    a.until(0.6f);
    a.press(&PlayerInput::punch);
    a.until(0.8f);
    EXPECT_TRUE(log.contains("hero max trails (combo 1)")) << log.text();
    EXPECT_TRUE(log.contains("hero max trails faded: no move making them (Walking)")) << log.text();
}

TEST(HeroCombo, RowsAndLayoutsThatNameNothingStartNothing) {
    {
        ComboArena a({}, [](CharacterDef& d) { d.combos[1].blows.clear(); });
        ASSERT_TRUE(a.hero->combos[1].blows.empty()) << a.hero->comboCount;
        {
            test::LogCapture log;
            Hero again(&a.world(), a.hero->assets, nullptr, 0, {0, 0, 0}, 0.0f);
            EXPECT_EQ(log.count("hero max: combo row 1 has no blows and never starts"), 1u) << log.text();
        }
        a.target();
        a.settle();
        a.input.punch = true;
        a.step();
        EXPECT_EQ(a.hero->combo, -1);
    }
    ComboArena a(json{{"comboLayout", {{"near", 9}}}});
    a.target();
    a.settle();
    a.input.punch = true;
    a.step();
    EXPECT_EQ(a.hero->combo, -1);
    a.step();
    a.input.punch = false;
    a.step();
    a.input.kick = true;  // the single row still runs, but its branch names nothing
    a.step();
    ASSERT_EQ(a.hero->combo, 2);
    a.input.kick = false;
    a.step();
    a.input.punch = true;
    a.step();
    EXPECT_EQ(a.hero->branch, -1);
}

TEST(HeroCombo, WeaponBlowClipsByType) {
    struct Case {
        json list;  // null: no "weaponAnims"
        int type;
        int clip;
        bool warns;
    };
    const Case cases[] = {{nullptr, 5, 3, false},       {nullptr, 8, 0, false},
                          {{0, 1, 2, 3, 4, 5, 0, 1, 2}, 8, 2, false},
                          {{0, 9}, 1, 0, true},         // no such clip: the built-in
                          {{0, 1}, 7, 5, true}};        // past the list's end: the built-in
    for (const Case& c : cases) {
        ComboArena a({}, [&](CharacterDef& d) {
            if (!c.list.is_null()) {
                d.hero["weaponAnims"] = c.list;
            }
        });
        test::LogCapture log;
        EXPECT_EQ(a.hero->weaponAnimFor(c.type), c.clip) << c.type;
        EXPECT_EQ(a.hero->weaponAnimFor(c.type), c.clip) << c.type;
        EXPECT_EQ(log.count("\"weaponAnims\" names no weapon blow clip"), c.warns ? 1u : 0u) << c.type;
    }
}

}  // namespace
}  // namespace vexa::gameplay
