/*
 * Checks what a character holds once it is made: the order of its clips, its starting values, and
 * what it reads from the description, the model's extras, the settings and the environment. A test
 * usually changes the extras of a small rig, merges its own keys into description, and makes the
 * character through CharacterStage. Log captures, environment variables and settings have to be in
 * place before that, since they bear on the making itself.
 */
#include "character_fixture.h"

#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::CharacterStage;
using test::RigDesc;

// Keys in extra replace those of the same name whole, because update does not merge nested
// objects. Passing bones would drop the entire biped map.
json description(const json& extra = json::object()) {
    json d = {{"id", "max"}, {"family", "hero"}, {"bones", test::bipedBones()}};
    d.update(extra);
    return d;
}

// Upper case comes before lower case in byte order, so Guard precedes attack and walk. The model
// lists its animations in another order, and animIndex leads from a clip back to its animation:
// Guard is clip 0 but animation 1.
TEST(Character, ClipsFollowTheByteOrderOfTheirNames) {
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.animations = {{"walk", 1.0f, {}, {}, {}}, {"Guard", 1.0f, {}, {}, {}}, {"attack", 1.0f, {}, {}, {}}};
    test::LogCapture log;
    auto c = stage.make(stage.assets(
        description({{"anims", {{"walk", {{"end", 1}}}, {"Guard", json::object()}, {"attack", {{"motion", "x"}}}}}}),
        test::writeRig(stage.dir.path(), "rig", rig)));
    EXPECT_EQ(c->clipOrdinal("Guard"), 0);
    EXPECT_EQ(c->clipOrdinal("attack"), 1);
    EXPECT_EQ(c->clipOrdinal("walk"), 2);
    ASSERT_EQ(c->clipCount(), 3);
    EXPECT_EQ(c->clips[0].animIndex, 1);
    EXPECT_EQ(c->clips[2].animIndex, 0);
    EXPECT_EQ(c->clips[2].end, 1.0f);
    EXPECT_EQ(c->clips[1].motion, "x");
    // The clip asks for motion x, so the model's own animation called attack is not used in its
    // place. The clip stays in the list with index -1, and the gap is only logged.
    EXPECT_EQ(c->clips[1].animIndex, -1);
    EXPECT_TRUE(log.contains("max: motion 'x' missing in model"));
}

// Fixes the values a character has before any clip is played. The negative ones differ on purpose
// between members (-1, -2, -1e9), so one cannot stand for another.
TEST(Character, TheMembersStartAtTheirValues) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    EXPECT_EQ(c->currentClip, -1);
    EXPECT_EQ(c->heldWeapon, -1);
    EXPECT_EQ(c->facingCos, 1.0f);
    EXPECT_EQ(c->fade, -1.0f);
    EXPECT_EQ(c->classicOpacity, -2.0f);
    EXPECT_EQ(c->poseBlendTime, 0.2f);
    EXPECT_EQ(c->extensionValues[0], -1e9f);
    EXPECT_EQ(c->extensionValues[1], -1.0f);
    EXPECT_EQ(c->kneeBendLift, -1.0f);
    EXPECT_EQ(c->guardClip, -2);
    EXPECT_EQ(c->ceilingMove, -1);
    EXPECT_EQ(c->ceilingTops[5], -1e9f);
    EXPECT_EQ(c->drawShadow, 1);
    EXPECT_EQ(c->emptyClip.animIndex, -1);
    // Both poses have an entry for each node, while jointValues has one for each joint of the
    // first skin, so the two kinds of index must not be mixed.
    EXPECT_EQ(c->pose.translations.size(), c->model().nodes.size());
    EXPECT_EQ(c->drawPose.translations.size(), c->model().nodes.size());
    EXPECT_EQ(c->jointValues.size(), c->model().skins[0].joints.size());
    EXPECT_GE(c->holdWeaponAnim, 0);
    EXPECT_EQ(c->model().nodes[size_t(c->pelvisBone)].name, "BIP01 Pelvis");
    EXPECT_EQ(c->model().nodes[size_t(c->rUpperArmBone)].name, "BIP01 R UpperArm");
    EXPECT_EQ(c->holdReach[0], 0.05f);
    EXPECT_EQ(c->heldLean[1], -0.08f);
    EXPECT_TRUE(c->hasMotionBlur);
    ASSERT_TRUE(c->bloodEmitter);
    EXPECT_EQ(c->bloodEmitter->kind, 1);
    EXPECT_FLOAT_EQ(c->bloodEmitter->radius, 0.0095f);
    EXPECT_EQ(c->bloodEmitter->rate, 18.0f);
    EXPECT_TRUE(c->shadow);
}

TEST(Character, ThePackModelsExtrasAreReadAndReported) {
    CharacterStage stage;
    // Starts before either character is loaded, so the log holds the lines of both.
    test::LogCapture log;
    auto max = stage.make(stage.packAssets("max"));
    auto thug = stage.make(stage.packAssets("thug"));
    EXPECT_TRUE(log.contains("character max: motion blur on 6 clips (the model's)"));
    EXPECT_TRUE(log.contains("character max: mouth on 3 clips (the model's)"));
    EXPECT_TRUE(log.contains("hero max: the model's hits: 8 moves, 3 extra hits, 1 off"));
    EXPECT_TRUE(log.contains("enemy thug: the model's hits: 5 moves, 2 extra hits, 1 off"));
    // The sprung chains are set up with the bones, before the model's extras are read.
    const std::string text = log.text();
    const size_t chain = text.find("character max: sprung chain");
    ASSERT_NE(chain, std::string::npos) << text;
    EXPECT_LT(chain, text.find("character max: motion blur on")) << text;
    // Stops the test here if there is no jaw, before -1 is used as an index below.
    ASSERT_GE(max->jawNode, 0);
    EXPECT_EQ(max->model().nodes[size_t(max->jawNode)].name, "BIP01 Jaw");
    EXPECT_EQ(max->jawAxis.x, 1.0f);  // a unit axis: the jaw turns, it does not stretch
    EXPECT_EQ(max->jawAxis.y, 0.0f);
    EXPECT_EQ(max->jawAxis.z, 0.0f);
    EXPECT_EQ(max->jawAngle, 0.35f);
    ASSERT_EQ(max->motionBlur.at("punch3").size(), 2u);
    EXPECT_EQ(max->motionBlur.at("punch3")[1].z, 0.2f);
    // The first hit listed for a move goes to hits and the rest go here, so two entries mean that
    // kick1 lists three.
    EXPECT_EQ(max->extraHits.at("kick1").size(), 2u);
    const HitDef* punch = max->findHit("punch3");
    ASSERT_TRUE(punch);
    EXPECT_EQ(punch->warp, 2);
    ASSERT_EQ(punch->spheres.size(), 1u);
    EXPECT_TRUE(punch->spheres[0].hasOffset);
    EXPECT_EQ(punch->spheres[0].offset.y, -0.05f);
    const HitDef* jump = max->findHit("jump");
    // A move that is switched off is still found, so a caller has to look at its off flag and not
    // only at the pointer.
    ASSERT_TRUE(jump);
    EXPECT_TRUE(jump->off);
    EXPECT_EQ(jump->from, -1.0f);
    // Move names are matched with their case, unlike bone names.
    EXPECT_EQ(max->findHit("Jump"), nullptr);
}

// The mouth's axis is stored as (-x, -y, z) of the three numbers the extras give.
TEST(Character, TheMouthAxisIsStoredWithXAndYTurned) {
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.extras = {{"mouth", {{"axis", {1, 2, 3}}, {"angle", 0.5}}}};
    auto c = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "mouth", rig)));
    ASSERT_GE(c->jawNode, 0);
    // Only the signs change. The length stays as given, so extras that want a plain turn must
    // supply a unit axis.
    EXPECT_EQ(c->jawAxis.x, -1.0f);
    EXPECT_EQ(c->jawAxis.y, -2.0f);
    EXPECT_EQ(c->jawAxis.z, 3.0f);
    EXPECT_EQ(c->jawAngle, 0.5f);
}

// The first rig has both roots, with the extras on BIP02. BIP01 wins by being there, even with no
// extras of its own, and the reach stays 0. Without BIP01 the same extras are read.
TEST(Character, TheSecondBipedRootIsReadOnlyWithoutTheFirst) {
    CharacterStage stage;
    RigDesc both;
    both.bones = {{"BIP01", -1, {0, 1, 0}, false}, {"BIP02", -1, {1, 1, 0}, false}};
    both.extras = {{"holdReach", {{"front", 2}}}};
    both.extrasOn = "BIP02";
    auto first = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "both", both)));
    EXPECT_EQ(first->holdReach[0], 0.0f);
    // The copy keeps the extras and the bone they sit on; only the bone list changes.
    RigDesc second = both;
    second.bones = {{"BIP02", -1, {1, 1, 0}, false}};
    auto only = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "second", second)));
    EXPECT_EQ(only->holdReach[0], 2.0f);
}

// Each move name tries one form of the hit data: a list, a bad list, warps of several types, a
// switched-off move, powers beyond the range, and too many spheres.
TEST(Character, HitDefinitions) {
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.extras = {{"hits",
                    {{"three", {{{"power", 1}}, {{"power", 2}, {"spheres", {{{"bone", "bip01 r hand"}, {"offset", {1, 2, 3}}}, {{"bone", "nothing"}}}}}, {{"power", 3}}}},
                     {"numbered", {5, {{"power", 1}}}},
                     {"strong", {{"warp", "Strong"}}},
                     {"seven", {{"warp", 7}}},
                     {"negative", {{"warp", -2}}},
                     {"floating", {{"warp", 1.0}}},
                     {"off", {{"off", true}, {"power", 9}}},
                     {"huge", {{"power", 1e30}}},
                     {"deep", {{"power", -1e300}}},
                     {"fraction", {{"power", 4.9}}},
                     {"many", {{"spheres", json::array({{{"bone", "BIP01 Head"}}, {{"bone", "BIP01 Head"}}, {{"bone", "BIP01 Head"}},
                                                        {{"bone", "BIP01 Head"}}, {{"bone", "BIP01 Head"}}, {{"bone", "BIP01 Head"}}})}}}}}};
    test::LogCapture log;
    json d = description();
    // A boss is logged as an enemy, where the default family would be logged as a hero.
    d["family"] = "boss";
    auto c = stage.make(stage.assets(d, test::writeRig(stage.dir.path(), "rig", rig)));
    // Eleven names are given, but numbered is dropped, which leaves 10. The two extra hits are the
    // second and third entries of three.
    EXPECT_TRUE(log.contains("enemy max: the model's hits: 10 moves, 2 extra hits, 1 off"));
    // A list whose first entry is not an object loses the whole move, even though its second entry
    // is well formed.
    EXPECT_EQ(c->hits.count("numbered"), 0u);
    EXPECT_EQ(c->hits.at("three").power, 1);
    ASSERT_EQ(c->extraHits.at("three").size(), 2u);
    const HitDef& second = c->extraHits.at("three")[0];
    // The sphere on a bone that does not exist is left out and the other one kept.
    ASSERT_EQ(second.spheres.size(), 1u);
    EXPECT_EQ(second.spheres[0].node, c->rHandBone);
    // The offset's z changes sign on reading: 3 becomes -3.
    EXPECT_EQ(second.spheres[0].offset.z, -3.0f);
    // Only whole numbers count as a warp, held within 0 to 3: 7 becomes 3 and -2 becomes 0. The
    // text Strong and the floating 1.0 both give -1.
    EXPECT_EQ(c->hits.at("strong").warp, -1);
    EXPECT_EQ(c->hits.at("seven").warp, 3);
    EXPECT_EQ(c->hits.at("negative").warp, 0);
    EXPECT_EQ(c->hits.at("floating").warp, -1);
    // Being off wins over the other values of the entry: the 9 given beside it is not taken.
    EXPECT_EQ(c->hits.at("off").power, 0);
    EXPECT_EQ(c->hits.at("off").end, -1.0f);
    // Powers read as the description's numbers: cut toward zero, held within 32 bits.
    EXPECT_EQ(c->hits.at("huge").power, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(c->hits.at("deep").power, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(c->hits.at("fraction").power, 4);
    // Five spheres are kept at most, while listedSpheres still tells how many the model gave.
    EXPECT_EQ(c->hits.at("many").spheres.size(), 5u);
    EXPECT_EQ(c->hits.at("many").listedSpheres, 6);
}

TEST(Character, AMouthNeedsTheJawAndAnAxis) {
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.extras = {{"mouth", {{"axis", {1, 2}}, {"clips", {{"idle", {{1, 2}}}}}}}};
    test::LogCapture log;
    auto c = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "rig", rig)));
    // The rig does have a jaw bone, so it is the axis of two numbers that rejects the mouth. Its
    // clips are dropped along with it.
    EXPECT_EQ(c->jawNode, -1);
    EXPECT_TRUE(c->mouthClips.empty());
    EXPECT_FALSE(log.contains("mouth on"));
    RigDesc broken = test::bipedRig();
    // Text in place of an object is passed over, and the character is still made.
    broken.extras = "not an object";
    auto d = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "broken", broken)));
    EXPECT_FALSE(d->hasMotionBlur);
}

TEST(Character, TheHeightRuleClipForcesTheClipsHeight) {
    // Declared first, so the variable is set before the character is made and, as locals are
    // destroyed in reverse, outlives everything else in the test.
    const test::ScopedEnv switchOn("VEXA_HEIGHT_RULE", "clip");
    CharacterStage stage;
    test::LogCapture log;
    auto c = stage.make(stage.packAssets("max"));
    EXPECT_TRUE(c->heightFromClip);
    EXPECT_TRUE(log.contains("character max: standing on the clips' own height"));
}

// The value is compared with its case, so Clip is not clip. Being set, it still overrules the
// extras, which ask for the clip's height here.
TEST(Character, TheHeightRuleOfAnotherCaseTurnsItOff) {
    const test::ScopedEnv switchOn("VEXA_HEIGHT_RULE", "Clip");
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.extras = {{"heightFromClip", true}};
    test::LogCapture log;
    auto c = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "rig", rig)));
    EXPECT_FALSE(c->heightFromClip);
    EXPECT_FALSE(log.contains("standing on the clips' own height"));
}

TEST(Character, AnEmptyHeightRuleTurnsItOff) {
    const test::ScopedEnv switchOn("VEXA_HEIGHT_RULE", "");
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.extras = {{"heightFromClip", true}};
    auto c = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "rig", rig)));
    EXPECT_FALSE(c->heightFromClip);
}

TEST(Character, WithoutTheRuleTheExtrasDecide) {
    // Null stands for no variable at all, so a value in the shell that runs the tests cannot
    // decide the result.
    const test::ScopedEnv switchOff("VEXA_HEIGHT_RULE", nullptr);
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.extras = {{"heightFromClip", true}};
    auto c = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "rig", rig)));
    EXPECT_TRUE(c->heightFromClip);
}

TEST(Character, ASkinReplacesTexturesThatAreNotTheModelsOwn) {
    CharacterStage stage;
    gl::Texture* skin = stage.services.textures->get("thug_skin2.png");
    // A null skin would mean no skin at all, and the comparisons below would lose their sense.
    ASSERT_TRUE(skin);
    RigDesc own = test::bipedRig();
    own.ownTexture = true;
    auto kept = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "own", own)), skin);
    ASSERT_EQ(kept->materials.size(), 1u);
    EXPECT_EQ(kept->materials[0].texture, kept->model().materials[0]->texture);
    // Shows that the model's texture and the skin really are two textures, so the check above
    // cannot pass by chance.
    EXPECT_NE(kept->materials[0].texture, skin);
    auto skinned = stage.make(stage.assets(description(), test::writeRig(stage.dir.path(), "plain", test::bipedRig())), skin);
    EXPECT_EQ(skinned->materials[0].texture, skin);
    // The base materials take the skin too, not only the ones in use.
    EXPECT_EQ(skinned->baseMaterials[0].texture, skin);
}

TEST(Character, TheBloodEmitterFollowsViolenceAndTheDescription) {
    CharacterStage stage;
    // Set before the character is made, because the emitter is created along with it. The pack's
    // max under the default settings has kind 1, radius 0.0095 and rate 18; here all three differ,
    // with rate and particleLife taken from the description.
    stage.services.settings.violence = 1;
    auto c = stage.make(stage.assets(description({{"blood", {{"emitter", "spark"}, {"rate", 7}, {"particleLife", 2}}}}),
                                     test::writeRig(stage.dir.path(), "rig", test::bipedRig())));
    EXPECT_EQ(c->bloodEmitter->kind, 0);
    EXPECT_FLOAT_EQ(c->bloodEmitter->radius, 0.0065f);
    EXPECT_EQ(c->bloodEmitter->rate, 7.0f);
    EXPECT_EQ(c->bloodEmitter->particleLife, 2.0f);
}

}  // namespace
}  // namespace vexa::gameplay
