/*
 * Builds heroes from edited character descriptions and checks the records the constructor leaves
 * behind. Each test makes its own HeroWorld, gets a pack character as it is or as a changed copy
 * through withFeature or variant, and reads the hero's fields straight after construction, without
 * a single step. The results are of three kinds: values read or defaulted, exceptions that leave
 * the constructor when a JSON value has the wrong type, and lines logged during the build. A log
 * capture therefore has to exist before the hero is made.
 */
#include "hero_fixture.h"

#include "gameplay/characters/character_def.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::HeroWorld;

TEST(HeroDescription, FeatureEdgesAsOneTable) {
    HeroWorld w;
    // Counted from the unedited hero, so the first case can state a difference and survives clips
    // being added to the pack.
    const int baseClips = w.hero(w.pack("max")).clipCount();
    struct Case {
        const char* key;
        json value;
        std::function<void(const Hero&)> check;
    };
    // Some rows check plain reading, others what becomes of an unusual value: a branchDiv of 0.05
    // comes back as 0.1, and "punch" gives button 1 while "PUNCH" gives 2, so the match is
    // case-sensitive.
    const Case cases[] = {
        {"comboMotions", json::array({"a"}),
         [&](const Hero& h) {
             // A short array replaces only the entries it has: one element is given, so indexes 1
             // to 4 keep their default motions.
             EXPECT_EQ(h.comboMotions[0], "a");
             EXPECT_EQ(h.comboMotions[1], "combo2");
             EXPECT_EQ(h.comboMotions[2], "combo3");
             EXPECT_EQ(h.comboMotions[3], "holdfirmpunch");
             EXPECT_EQ(h.comboMotions[4], "holdfirmkick");
             EXPECT_EQ(h.comboClipIds[0], -1);  // no animation "a": no clip either
             EXPECT_EQ(h.clipCount(), baseClips - 1);
         }},
        {"comboLayout", {{"near", 4}}, [](const Hero& h) { EXPECT_EQ(h.comboLayout.branchNear, 4); }},
        {"comboLayout", {{"branchDiv", 0.05}}, [](const Hero& h) { EXPECT_FLOAT_EQ(h.comboLayout.branchDiv, 0.1f); }},
        {"airCombo", {{"combo", 3}}, [](const Hero& h) { EXPECT_EQ(h.airCombo.ref, 3); }},
        {"runBlowButton", "punch", [](const Hero& h) { EXPECT_EQ(h.runBlowButton, 1); }},
        {"runBlowButton", "PUNCH", [](const Hero& h) { EXPECT_EQ(h.runBlowButton, 2); }},
        {"jump", {{"blows", {{"moving", json::array()}}}},
         [](const Hero& h) {
             // An explicit empty array means no moving blows, not the defaults. The standing list,
             // which the key leaves out, keeps its two entries.
             EXPECT_TRUE(h.jump.movingBlows.empty());
             ASSERT_EQ(h.jump.standingBlows.size(), 2u);
             EXPECT_EQ(h.jump.standingBlows[0].blow, 2);
             EXPECT_EQ(h.jump.standingBlows[1].button, 1);
         }},
        {"jump", {{"blows", {{"moving", {{{"blow", 7}}, {{"blow", 0}}}}}}},
         [](const Hero& h) {
             // An index too high changes the entry but does not drop it: blow 7 reads back as 2,
             // blow 0 stays 0, and both rows remain.
             ASSERT_EQ(h.jump.movingBlows.size(), 2u);
             EXPECT_EQ(h.jump.movingBlows[0].blow, 2);
             EXPECT_EQ(h.jump.movingBlows[1].blow, 0);
         }},
        // The model gives jumpkick2 an entry alone and switches jumpkick3 off; the description's
        // exits change neither.
        {"jumpBlowPlay", {{"jumpkick3", {{"exit", 0.6}}}},
         [](const Hero& h) {
             EXPECT_TRUE(h.jumpPlay[0].playsClip);
             EXPECT_FALSE(h.jumpPlay[1].playsClip);
             EXPECT_FALSE(h.jumpPlay[2].playsClip);
             EXPECT_FLOAT_EQ(h.jumpPlay[2].entry, 0.1f);
         }},
        {"throws", {{"enemyTakingType", {{"9", 5}}}},
         [](const Hero& h) {
             EXPECT_EQ(h.throws.enemyTakingType[5], 5);
             EXPECT_EQ(h.throws.enemyTakingType[4], 4);
         }},
        {"beams", {{"comboEnd", {{{{"beam", 1}}}, {{{"beam", 2}}}, {{{"beam", 3}}}, {{{"beam", 4}}}}}},
         [](const Hero& h) {
             // Four groups are given and the three slots are checked in order. The JSON names no
             // limb, so each beam falls back to the left foot. The size assertion guards the [0]
             // below it.
             for (int i = 0; i < 3; ++i) {
                 ASSERT_EQ(h.beams.comboEnd[i].size(), 1u);
                 EXPECT_EQ(h.beams.comboEnd[i][0].beam, i + 1);
                 EXPECT_EQ(h.beams.comboEnd[i][0].limb, h.lFootBone);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
        // Every case adds another hero to the same world, with the edit applied to a fresh copy of
        // max, so no case sees the key set by the one before.
        c.check(w.hero(w.withFeature("max", c.key, c.value)));
    }
}

TEST(HeroDescription, DefaultsWithoutTheKeys) {
    HeroWorld w;
    const Hero& h = w.hero(w.pack("max"));
    EXPECT_FLOAT_EQ(h.airCombo.vy0, -1.2f);  // no "combo1fallspeed" constant
    EXPECT_EQ(h.comboLayout.branchNear, 1);
    EXPECT_EQ(h.comboLayout.branchFar, 0);
    // One pair serves as the default for both the final and the repeated hits of the run blow,
    // foot first; the comparison depends on that order.
    const std::vector<int32_t> runBones{h.rFootBone, h.rCalfBone};
    EXPECT_EQ(h.runBlow.finalBones, runBones);
    EXPECT_EQ(h.runBlow.repeatBones, runBones);
    EXPECT_EQ(h.jumpKicks.bones[1], std::vector<int32_t>{h.lCalfBone});
    EXPECT_EQ(h.superBlow.bones, (std::vector<int32_t>{h.lFootBone, h.lCalfBone}));
    EXPECT_EQ(h.limbBones[6], h.rHandBone);  // rForeArm is not a bone of the rig
    EXPECT_EQ(h.throws.hitBone[2], h.rFootBone);
    EXPECT_FLOAT_EQ(h.headTurn.limit, 1.2f);
    EXPECT_FLOAT_EQ(h.headTurn.neckShare, 0.25f);
    // The first hero stays valid while this one is built, since the fixture owns each through its
    // own pointer. With the constant present, vy0 takes -2.5 in place of -1.2.
    const Hero& withConstant =
        w.hero(w.variant("max", [](CharacterDef& d) { d.constants["combo1fallspeed"] = -2.5f; }));
    EXPECT_FLOAT_EQ(withConstant.airCombo.vy0, -2.5f);
}

// Lisa's description is used unedited, so these numbers follow the pack's data and change with it.
// Several differ from the fallbacks max shows, which proves the keys were read: branchNear is 0
// rather than 1, and the run blow ends on the hands rather than the right foot and calf.
TEST(HeroDescription, LisaSetsEveryRecord) {
    HeroWorld w;
    const Hero& h = w.hero(w.pack("lisa"));
    EXPECT_EQ(h.runBlowButton, 1);
    EXPECT_EQ(h.superBlow.hold, 2);
    EXPECT_TRUE(h.superBlow.fromHitTime);
    EXPECT_TRUE(h.throws.backAwayFirst);
    EXPECT_TRUE(h.throws.backPower);
    EXPECT_FLOAT_EQ(h.throws.extraHitAt[4], 0.6f);
    EXPECT_EQ(h.comboMotions[0], "combo2");
    EXPECT_EQ(h.limbBones[0], h.lHandBone);
    EXPECT_EQ(h.comboLayout.near, 0);
    EXPECT_EQ(h.comboLayout.branchNear, 0);
    EXPECT_FLOAT_EQ(h.finisher.offset, 0.2f);
    EXPECT_TRUE(h.runBlow.untilEndHit);
    EXPECT_EQ(h.runBlow.finalBones, (std::vector<int32_t>{h.rHandBone, h.lHandBone}));
    ASSERT_EQ(h.jump.standingBlows.size(), 2u);
    EXPECT_EQ(h.jump.standingBlows[0].blow, 2);
    EXPECT_FLOAT_EQ(h.jump.walkSpeed, 1.3f);
    EXPECT_EQ(h.beams.runBlow[0].limb, h.rHandBone);
    EXPECT_TRUE(h.beams.comboEnd[2][0].isDouble);
    EXPECT_TRUE(h.finisherLightUntilEndHit);
    EXPECT_FALSE(h.holdJumpIsSlam);  // only read with an effects library
}

TEST(HeroDescription, WrongTypesLeaveTheConstructor) {
    HeroWorld w;
    struct Case {
        const char* key;
        json value;
        const char* text;
    };
    // Each row breaks at a different depth: a number inside a list of bone names, a number where
    // an object is looked into, a map key that is no integer, and a string where an array is
    // indexed.
    const Case cases[] = {
        {"runBlow", {{"repeat", {"rFoot", 1}}}, "type must be string, but is number"},
        {"beams", {{"runBlow", {5}}}, "cannot use value() with number"},
        {"throws", {{"enemyTakingType", {{"x", 1}}}}, "invalid stoi argument"},
        {"limbs", "rHand", "cannot use operator[] with a numeric argument with string"},
    };
    for (const Case& c : cases) {
        auto assets = w.withFeature("max", c.key, c.value);
        try {
            // Built as a local, so a hero that does get constructed is destroyed at once and is
            // never listed in the world.
            Hero hero(&w.world, assets, nullptr, 0, {0, 0, 0}, 0.0f);
            ADD_FAILURE() << c.key << " built";
        } catch (const std::exception& e) {
            // Only a part of the message is matched, because the JSON library puts its own
            // exception id in front. The stoi wording comes from the standard library in use.
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

TEST(HeroDescription, HitEndsAndClipWindowsMoveTheBlows) {
    HeroWorld w;
    const Hero& h = w.hero(w.pack("max"));
    // The model's "combo0.1" ends at 0.72: blow 1 ends there and blow 2 starts there.
    ASSERT_EQ(h.combos[0].blows.size(), 3u);
    EXPECT_FLOAT_EQ(h.combos[0].blows[1].end, 0.72f);
    EXPECT_FLOAT_EQ(h.combos[0].blows[2].start, 0.72f);
    EXPECT_FLOAT_EQ(h.combos[0].blows[0].end, 0.35f);
    // The window of "combo3" has a start only: the row's first start moves, its last end stays.
    EXPECT_FLOAT_EQ(h.combos[2].blows.front().start, 0.02f);
    EXPECT_FLOAT_EQ(h.combos[2].blows.back().end, 1.0f);
    const ClipInfo& appended = h.clips[size_t(h.comboClipIds[2])];
    EXPECT_EQ(appended.motion, "combo3");
    EXPECT_FLOAT_EQ(appended.start, 0.02f);
    // The window gives no end, so the clip's end stays 0. That 0 is not carried into the combo
    // row, whose last blow still ends at 1.0.
    EXPECT_FLOAT_EQ(appended.end, 0.0f);
}

TEST(HeroDescription, TheJumpPlayLineOnlyWithItsChange) {
    for (bool on : {false, true}) {
        HeroWorld w;
        // Set before the hero is made, because the line is logged during construction; a new world
        // for each pass keeps the two settings apart.
        w.services.context.gameplayChanges.jumpBlowPlay = on;
        test::LogCapture log;
        const Hero& h = w.hero(w.pack("max"));
        // The frame numbers are the seconds at 30 frames per second: 0.100 s is frame 3.0 and
        // 0.450 s is frame 13.5.
        EXPECT_EQ(log.contains("hero max: jumpkick1 played as its clip: entry 0.100 s, exit 0.450 s (frames 3.0, "
                               "13.5), blends 0.080 / 0.080 s, pace x1.20"),
                  on)
            << log.text();
        EXPECT_EQ(log.contains("jumpkick2 played"), false);
        if (on) {
            EXPECT_GE(h.jumpPlay[0].handOverAt, h.jumpPlay[0].exit);
            EXPECT_GE(h.jumpPlay[0].floorAt, h.jumpPlay[0].exit);
        }
    }
}

TEST(HeroDescription, ClipIdsFollowTheNamesByteOrder) {
    HeroWorld w;
    const Hero& h = w.hero(w.variant("max", [](CharacterDef& d) {
        // Only the named clips are kept, as any further animation would take a place in the order
        // and shift the ids.
        std::map<std::string, AnimDef> only;
        for (const char* name : kHeroClipNames) {
            only[name] = d.anims.at(name);
        }
        d.anims = only;
    }));
    EXPECT_EQ(h.clipIds[ClipGuard], 3);
    EXPECT_EQ(h.clipIds[ClipBackJump], 0);
    std::vector<std::string> sorted(std::begin(kHeroClipNames), std::end(kHeroClipNames));
    std::sort(sorted.begin(), sorted.end());
    // An id is the clip's position among the sorted names, so looking it up there must give the
    // name back: ClipGuard has id 3 and is the fourth name.
    for (int i = 0; i < kHeroClipCount; ++i) {
        EXPECT_EQ(sorted[size_t(h.clipIds[i])], kHeroClipNames[i]);
    }
}

TEST(HeroDescription, SixComboRowsKeepFive) {
    HeroWorld w;
    // Max has five rows; a copy of the first makes six, and the one at the end is dropped.
    auto assets = w.variant("max", [](CharacterDef& d) { d.combos.push_back(d.combos.front()); });
    test::LogCapture log;
    const Hero& h = w.hero(assets);
    EXPECT_EQ(h.comboCount, 5);
    EXPECT_EQ(h.combos.size(), 5u);
    EXPECT_EQ(log.count("hero max: 6 combo rows, the first 5 kept"), 1u);
}

}  // namespace
}  // namespace vexa::gameplay
