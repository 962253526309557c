/*
 * Pins down how readCharacterDef turns JSON into a CharacterDef: which values stand in for absent
 * keys, which wrong types are tolerated and which ones throw. A test case hands JSON text to the
 * read helper, which parses it and passes it on, and then compares fields of the result. The tests
 * share no state, so their order does not matter. The last one leaves parsing aside and checks
 * that a copied definition is independent of its source.
 */
#include "gameplay/characters/character_def.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// The parsed json is a temporary that is gone once this returns, so a definition must own whatever
// it keeps and hold no reference into the document.
std::shared_ptr<CharacterDef> read(const char* text) { return readCharacterDef(json::parse(text)); }

TEST(CharacterDef, AnEmptyObjectGivesEveryDefault) {
    const auto d = read("{}");
    EXPECT_EQ(d->id, "");
    EXPECT_EQ(d->displayName, "");
    EXPECT_EQ(d->skins.mode, "random");
    EXPECT_EQ(d->blood.emitter, "blood");
    EXPECT_EQ(d->blood.baseColor, 0xFFFFFFFFu);
    EXPECT_EQ(d->blood.fadeColor, 0xFF777777u);
    EXPECT_FLOAT_EQ(d->blood.radius, 0.0095f);
    EXPECT_EQ(d->translationY, 0.12f);
    EXPECT_EQ(d->gravity, -15.44f);
    EXPECT_EQ(d->thrown.power, 8);
    EXPECT_EQ(d->thrown.toleranceSq, 0.4f);
    EXPECT_EQ(d->hurt.radiusSq, 0.35f);
    EXPECT_EQ(d->hurt.unhitTime, 0.0f);
    EXPECT_TRUE(d->held.holdable);
    EXPECT_EQ(d->held.escapeTime, 4.0f);
    EXPECT_EQ(d->lifeBar.segments, 1);
    EXPECT_EQ(d->lifeBar.starsY, 55.0f);
    EXPECT_EQ(d->lifeBar.alpha, 255);
    // An absent combo leaves the optional empty instead of holding a default-built one, so callers
    // have to test it before use.
    EXPECT_FALSE(d->combo.has_value());
    EXPECT_EQ(d->faceUv[0], 0.7617f);
    EXPECT_EQ(d->faceUv[1], 0.0078f);
    EXPECT_EQ(d->faceUv[2], 0.9531f);
    EXPECT_EQ(d->faceUv[3], 0.2187f);
    EXPECT_EQ(d->superBlowLifeCost, 6);
    EXPECT_EQ(d->idleJokeLoops, 6);
    EXPECT_EQ(d->holdToleranceSq, 0.5f);
    EXPECT_EQ(d->shortComboDistance, 1.5f);
    EXPECT_EQ(d->ai.strategy, "melee");
    EXPECT_EQ(d->ai.thinkFactor, 0.08f);
    EXPECT_EQ(d->ai.fightDistSq, 1.5f);
    EXPECT_EQ(d->ai.facingTolerance, 0.594f);
    EXPECT_EQ(d->ai.changeDirTime, 9.0f);
    EXPECT_EQ(d->ai.changeDirDistSq, 9.0f);
    // An empty object, not null: the JSON library treats the two as unequal.
    EXPECT_EQ(d->features, json::object());
    EXPECT_EQ(d->hero, json::object());
    EXPECT_TRUE(d->anims.empty() && d->blows.empty() && d->combos.empty() && d->ai.attacks.empty());
}

TEST(CharacterDef, TheDisplayNameFallsBackToTheId) {
    EXPECT_EQ(read(R"({"id":"max"})")->displayName, "max");
    EXPECT_EQ(read(R"({"displayName":"Max","id":"max"})")->displayName, "Max");
}

TEST(CharacterDef, ClipsFollowTheByteOrderOfTheirNames) {
    // Upper-case letters sort before lower-case ones in ASCII, so "Guard" (G is 0x47) precedes
    // "attack" (a is 0x61), whatever order the text lists them in.
    const auto d = read(R"({"anims":{"walk":{"end":1},"Guard":{"motion":"guard_m","start":0.5},"attack":{}}})");
    std::vector<std::string> names;
    for (const auto& [name, anim] : d->anims) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Guard", "attack", "walk"}));
    // A clip without a motion takes its own key as the motion name.
    EXPECT_EQ(d->anims.at("walk").motion, "walk");
    EXPECT_EQ(d->anims.at("Guard").motion, "guard_m");
    EXPECT_EQ(d->anims.at("Guard").start, 0.5f);
    EXPECT_EQ(d->anims.at("walk").end, 1.0f);
}

TEST(CharacterDef, BlowsAndTheirSources) {
    const auto d = read(R"({"blows":{
        "jab":{"sources":[{"bone":"rHand","offset":[1,2,3]},"x",{"bone":5}],"power":2.9,"blood":true},
        "lift":{"anim":"kick","airborne":{}},
        "hop":{"airborne":1,"blowId":-2.9}}})");
    const BlowDef& jab = d->blows.at("jab");
    EXPECT_EQ(jab.anim, "jab");
    // The string "x" and the entry with a numeric bone still take a place, each with an empty bone
    // name, so the indices match those in the text.
    ASSERT_EQ(jab.sources.size(), 3u);
    EXPECT_EQ(jab.sources[0].bone, "rHand");
    EXPECT_EQ(jab.sources[0].offset.z, 3.0f);
    EXPECT_EQ(jab.sources[1].bone, "");
    EXPECT_EQ(jab.sources[2].bone, "");
    // Fractions are cut toward zero: 2.9 gives 2 here, and -2.9 gives -2 for hop's blowId, not -3.
    // The json kept beside the fields still holds 2.9.
    EXPECT_EQ(jab.power, 2);
    EXPECT_TRUE(jab.blood);
    EXPECT_FALSE(jab.airborne);
    EXPECT_EQ(jab.json["power"], 2.9);
    const BlowDef& lift = d->blows.at("lift");
    EXPECT_EQ(lift.anim, "kick");
    // The presence of the key decides, not its content: an empty object here and the number 1 in
    // hop both count as airborne, and the missing details take their defaults.
    EXPECT_TRUE(lift.airborne);
    EXPECT_EQ(lift.vy0, 0.0f);
    EXPECT_EQ(lift.groundEps, 0.15f);
    const BlowDef& hop = d->blows.at("hop");
    EXPECT_TRUE(hop.airborne);
    EXPECT_EQ(hop.groundEps, 0.15f);
    EXPECT_EQ(hop.blowId, -2);
}

TEST(CharacterDef, LenientValues) {
    const auto d = read(R"({"hurt":{"radiusSq":1},"unhitTime":0.7,
        "constants":{"a":2,"b":"x"},
        "fall":{"takedH":[1,"x",3,4],"isHit":null},
        "speeds":{"walk":"fast","run":3},
        "thrown":{"power":-2.9},
        "skins":{"files":"a"},
        "blood":3,
        "combo":{"hitEnd":0.4,"blows":[{"power":3,"hit":0.2},5]},
        "combos":[{"hitEnd":0.4,"endHitTime":0.6}],
        "features":[1],"hero":{"weaponAnims":[]}})");
    // The top-level unhitTime is used because hurt has none of its own. The last check of this
    // test gives both, and the 0.2 inside hurt wins over 0.7.
    EXPECT_EQ(d->hurt.unhitTime, 0.7f);
    EXPECT_EQ(d->hurt.radiusSq, 1.0f);
    // The entry holding a string is dropped, not stored as 0.
    EXPECT_EQ(d->constants.size(), 1u);
    EXPECT_EQ(d->constants.at("a"), 2.0f);
    EXPECT_EQ(d->fall.takedH[0], 1.0f);
    // Only the bad element reads as 0; its neighbours keep their positions, so [1,"x",3,4] starts
    // 1, 0, 3.
    EXPECT_EQ(d->fall.takedH[1], 0.0f);
    EXPECT_EQ(d->fall.takedH[2], 3.0f);
    EXPECT_EQ(d->speeds.walk, 0.0f);
    EXPECT_EQ(d->speeds.run, 3.0f);
    EXPECT_EQ(d->thrown.power, -2);
    EXPECT_EQ(d->skins.files, std::vector<std::string>{"a"});
    // A number where an object belongs is read as if the key were absent, so the blood defaults
    // apply.
    EXPECT_EQ(d->blood.rate, 15.0f);
    EXPECT_EQ(d->blood.emitter, "blood");
    ASSERT_TRUE(d->combo.has_value());
    // Without an endHitTime the hitEnd of 0.4 is taken over; the entry in combos names its own 0.6
    // and keeps it.
    EXPECT_EQ(d->combo->endHitTime, 0.4f);
    ASSERT_EQ(d->combo->blows.size(), 2u);
    EXPECT_EQ(d->combo->blows[0].power, 3);
    // The 5 among the blows keeps its slot as a default blow, whereas a 5 directly inside combos
    // throws.
    EXPECT_EQ(d->combo->blows[1].power, 0);
    EXPECT_EQ(d->combos.at(0).endHitTime, 0.6f);
    EXPECT_EQ(d->features, json::object());
    EXPECT_EQ(d->hero, json::parse(R"({"weaponAnims":[]})"));
    EXPECT_EQ(read(R"({"hurt":{"unhitTime":0.2},"unhitTime":0.7})")->hurt.unhitTime, 0.2f);
}

TEST(CharacterDef, Colours) {
    struct Case {
        const char* value;
        uint32_t colour;
    };
    // Strings are read as hex with or without 0x, numbers by value: 4294967551 is 2^32 + 255 and
    // keeps its low 32 bits, 0xFF. The rows expecting 0xFFFFFFFF equal the default colour too, so
    // they do not show whether the value was converted or ignored.
    const Case cases[] = {
        {R"("80ff0000")", 0x80FF0000u}, {R"("0xff777777")", 0xFF777777u}, {"255", 0x000000FFu},
        {"true", 0xFFFFFFFFu},          {"-1", 0xFFFFFFFFu},              {"4294967551", 0x000000FFu},
        {"2.9", 2u},                    {"1e30", 0xFFFFFFFFu},            {"null", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // The value is pasted in raw, which is why the string rows carry their own quotes. The
        // temporary string lives until read has returned.
        const auto d = read((std::string(R"({"blood":{"baseColor":)") + c.value + "}}").c_str());
        EXPECT_EQ(d->blood.baseColor, c.colour) << c.value;
    }
}

TEST(CharacterDef, StrictValuesThrow) {
    struct Case {
        const char* text;
        const char* message;  // part of the exception's text
    };
    // Messages are matched as substrings, and most are the JSON library's own wording, so a
    // library update can break rows without any change in the reader. As hex, "100000000" is 2^32,
    // one more than 32 bits can hold.
    const Case cases[] = {
        {"[]", "type must be object"},
        {R"({"blood":{"baseColor":"zz"}})", "invalid stoul argument"},
        {R"({"blood":{"baseColor":"100000000"}})", "stoul argument out of range"},
        {R"({"held":{"holdable":1}})", "type must be boolean, but is number"},
        {R"({"blows":{"a":{"blood":"yes"}}})", "type must be boolean"},
        {R"({"ai":{"attacks":[{"requiresWeapon":0}]}})", "type must be boolean"},
        {R"({"fall":{"isHit":5}})", "cannot use operator[] with a numeric argument with number"},
        {R"({"bones":{"head":5}})", "type must be string, but is number"},
        {R"({"voices":{"files":["a",2]}})", "type must be string"},
        {R"({"hooks":5})", "type must be string"},
        {R"({"blows":{"a":5}})", "type must be object"},
        {R"({"ai":{"attacks":[5]}})", "type must be object"},
        {R"({"combos":[5]})", "type must be object"},
        {R"({"face":{"uv":5}})", "cannot use operator[]"},
        {R"({"face":{"uv":[1,"x",3,4]}})", "type must be number"},
        {R"({"blows":{"a":{"sources":[{"offset":[1,2,true]}]}}})", "type must be number"},
    };
    for (const Case& c : cases) {
        try {
            read(c.text);
            ADD_FAILURE() << c.text << " did not throw";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

TEST(CharacterDef, ShortArraysKeepTheirDefaultsAndTheFaceIsRead) {
    const auto d = read(R"({"face":{"uv":[0.1,0.2]},"blows":{"a":{"sources":[{"offset":[1]}]}}})");
    EXPECT_EQ(d->faceUv[0], 0.1f);
    EXPECT_EQ(d->faceUv[1], 0.2f);
    // Two given values fill the first two slots and the rest stay at their defaults; the offset
    // with one number behaves alike.
    EXPECT_EQ(d->faceUv[2], 0.9531f);
    EXPECT_EQ(d->blows.at("a").sources.at(0).offset.x, 1.0f);
    EXPECT_EQ(d->blows.at("a").sources.at(0).offset.y, 0.0f);
    // A face that is no object is ignored, while a uv that is no array throws in the strict cases.
    EXPECT_EQ(read(R"({"face":5})")->faceUv[0], 0.7617f);
}

TEST(CharacterDef, AttacksAndTheirCopies) {
    const auto d = read(R"({"ai":{"strategy":"gun","changeDir":{"time":3},
        "attacks":[{"blow":"jab","weight":2,"voice":1.5,"extra":true},{}]}})");
    ASSERT_EQ(d->ai.attacks.size(), 2u);
    EXPECT_EQ(d->ai.strategy, "gun");
    EXPECT_EQ(d->ai.changeDirTime, 3.0f);
    EXPECT_EQ(d->ai.attacks[0].blow, "jab");
    EXPECT_EQ(d->ai.attacks[0].weight, 2.0f);
    EXPECT_EQ(d->ai.attacks[0].voice, 1);
    EXPECT_EQ(d->ai.attacks[0].json["extra"], true);
    // An empty attack object still makes an entry, with -1 in these two fields.
    EXPECT_EQ(d->ai.attacks[1].minDistSq, -1.0f);
    EXPECT_EQ(d->ai.attacks[1].behaviour, -1);
}

TEST(CharacterDef, TheCopyIsDeepAndBonesMapToNodes) {
    const auto d = read(R"({"bones":{"head":"BIP01 Head","lHand":""},"features":{"a":1},"combo":{"blows":[{}]}})");
    // The copy is changed in a json value, in the optional combo and in a map, then the source is
    // checked for the first two, which a shallow copy would have altered.
    CharacterDef copy(*d);
    copy.features["a"] = 2;
    copy.combo->blows.clear();
    copy.bones["head"] = "x";
    EXPECT_EQ(d->features["a"], 1);
    EXPECT_EQ(d->combo->blows.size(), 1u);
    EXPECT_EQ(d->boneNode("head"), "BIP01 Head");
    EXPECT_EQ(d->boneNode("lHand"), "");
    // Addresses are compared: unknown bones share one string object, so the returned reference
    // does not point at a temporary.
    EXPECT_EQ(&d->boneNode("nothing"), &d->boneNode("neither"));
}

}  // namespace
}  // namespace vexa::gameplay
