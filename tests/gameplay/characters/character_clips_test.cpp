/*
 * Checks how a character numbers, plays and blends its clips, how its jaw follows them, and how
 * its voices reach the audio. A CharacterStage supplies the services, the world and the folder,
 * and makes the character from a rig written on the spot or from the pack. playClip and blendClip
 * set the pose and record what the mouth needs; applyYaw then turns the jaw from that record, so
 * the jaw test calls them in this order.
 */
#include "character_fixture.h"

#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::CharacterStage;
using test::RigDesc;

// A rig whose ten clips play ten animations; the jaw has a mouth open in "talk" over (1.0, 1.5)
// and in "blip" over (0, 0.1).
std::unique_ptr<test::TestCharacter> talkingRig(CharacterStage& stage) {
    RigDesc rig = test::bipedRig();
    rig.extras = {{"mouth", {{"axis", {1, 0, 0}}, {"angle", 0.8}, {"clips", {{"talk", {{1.0, 1.5}}}, {"blip", {{0.0, 0.1}}}}}}}};
    json anims = json::object();
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "talk", "blip", "swing"}) {
        // The one turning channel moves the left calf, which is why the tests below compare that
        // bone with channels[0].
        rig.animations.push_back({name, 2.0f, {{13, 0.8f}}, {}, {}});
        // The json object keeps its keys sorted, so clips are numbered by name and not in the
        // order of this list: blip is 2, g is 7, swing is 8.
        anims[name] = {{"end", 2.0}};
    }
    json d = {{"id", "rig"}, {"bones", test::bipedBones()}, {"anims", anims}};
    return stage.make(stage.assets(d, test::writeRig(stage.dir.path(), "talking", rig)));
}

TEST(Clips, NumbersByExactName) {
    CharacterStage stage;
    auto c = talkingRig(stage);
    EXPECT_EQ(c->clipCount(), 10);
    EXPECT_EQ(c->clipOrdinal("talk"), 9);  // a, b, blip, c, d, e, f, g, swing, talk
    EXPECT_EQ(c->clipOrdinal("Talk"), -1);
    EXPECT_EQ(c->clipOrdinal("tal"), -1);
    // Added clips go to the end, so the earlier numbers stay valid. They are reached by number
    // only: clipOrdinal does not find them by their motion.
    c->addClip({"combo1", 0, 1, 0, 0, 2, 0});
    c->addClip({"combo2", 0, 1, 0, 0, 3, 0});
    EXPECT_EQ(c->clipCount(), 12);
    EXPECT_EQ(c->clipInfo(10).motion, "combo1");
    EXPECT_EQ(c->clipInfo(11).motion, "combo2");
    EXPECT_EQ(c->clipOrdinal("combo1"), -1);
}

// Numbers outside the list share one spare record. clipInfo clears it before handing it out, while
// clipInfoOrSpare returns it as it stands, so anything written there lasts only until the next
// clipInfo with a bad number. References kept from earlier see the clearing too.
TEST(Clips, TheSpareRecordIsResetOnEveryAsk) {
    CharacterStage stage;
    auto c = talkingRig(stage);
    ClipInfo& spare = c->clipInfo(-5);
    spare.motion = "written";
    spare.animIndex = 4;
    spare.runTime = 3.0f;
    EXPECT_EQ(&c->clipInfoOrSpare(99), &spare);
    EXPECT_EQ(c->clipInfoOrSpare(99).motion, "written");
    const ClipInfo& again = c->clipInfo(-5);
    EXPECT_EQ(again.motion, "");
    EXPECT_EQ(again.animIndex, -1);
    EXPECT_EQ(again.runTime, 0.0f);
    EXPECT_EQ(c->clipInfo(12).animIndex, -1);
    // A valid number gives the stored record itself, so writes to it last.
    EXPECT_EQ(&c->clipInfo(7), &c->clips[7]);
}

TEST(Clips, PlayingPosesAndRemembers) {
    CharacterStage stage;
    auto c = talkingRig(stage);
    const int calf = c->lCalfBone;
    c->playClip(2, 0.5f);
    EXPECT_EQ(c->currentClip, 2);
    EXPECT_EQ(c->currentTime, 0.5f);
    // A negative number is ignored: the clip and time played before stay current.
    c->playClip(-1, 1.0f);
    EXPECT_EQ(c->currentClip, 2);
    EXPECT_EQ(c->currentTime, 0.5f);
    // Past the animation's last key at 2 s the last key holds.
    c->playClip(3, 99.0f);
    const Quat q = c->pose.rotations[size_t(calf)];
    const Quat last = c->model().animations[3].channels[0].quatValues.back();
    EXPECT_FLOAT_EQ(q.w, last.w);
    EXPECT_FLOAT_EQ(q.x, last.x);
    // Only the sampling stops at the last key; the time is remembered as it was given.
    EXPECT_EQ(c->currentTime, 99.0f);
}

TEST(Clips, BlendingMovesTowardTheClipAndLeadsTheMouth) {
    CharacterStage stage;
    auto c = talkingRig(stage);
    const int calf = c->lCalfBone;
    c->playClip(0, 0.0f);
    c->blendClip(1, 2.0f, 0.5f);
    const Quat end = c->model().animations[1].channels[0].quatValues.back();
    // The w of a unit quaternion is the cosine of half its angle. So acos(w) * 2 is the whole
    // angle reached, and acos(end.w) is half the final one: they agree when a weight of 0.5 has
    // gone halfway.
    const float half = std::acos(c->pose.rotations[size_t(calf)].w) * 2;
    EXPECT_NEAR(half, std::acos(end.w), 1e-4);  // half of the end angle
    // A blend leaves the played clip current.
    EXPECT_EQ(c->currentClip, 0);
    // The weight of 1.5 is stored as 1. The clip is recorded for the mouth although g has no mouth
    // intervals.
    c->blendClip(7, 1.2f, 1.5f);
    EXPECT_EQ(c->mouthBlendClip, 7);
    EXPECT_EQ(c->mouthBlendTime, 1.2f);
    EXPECT_EQ(c->mouthBlendWeight, 1.0f);
    // Cleared by hand, so that the next two calls show that a zero weight or a negative clip
    // records nothing.
    c->mouthBlendClip = -1;
    c->blendClip(8, 0.05f, 0.0f);
    EXPECT_EQ(c->mouthBlendClip, -1);
    c->blendClip(-1, 0.05f, 1.0f);
    EXPECT_EQ(c->mouthBlendClip, -1);
}

TEST(Clips, MarksAndTheGravityMark) {
    CharacterStage stage;
    json d = {{"id", "rig"}, {"anims", {{"lift", {{"hitTime", 0.3}, {"endHit", 0.6}}}}}};
    auto c = stage.make(stage.assets(d, test::writeRig(stage.dir.path(), "rig", test::bipedRig())));
    EXPECT_EQ(c->clipMarkTime(0, "hitTime"), 0.3f);
    EXPECT_EQ(c->clipMarkTime(0, "endHit"), 0.6f);
    // "none" gives a time no clip reaches, and an unknown key gives the 0.6 of endHit. A clip
    // number outside the list gives 0.
    EXPECT_EQ(c->clipMarkTime(0, "none"), 1e9f);
    EXPECT_EQ(c->clipMarkTime(0, "other"), 0.6f);
    EXPECT_EQ(c->clipMarkTime(5, "hitTime"), 0.0f);
    AirborneProfile profile;
    profile.gravityKey = "hitTime";
    // The mark counts as reached at the very moment of equality: 0.29 is short of 0.3, and 0.3 is
    // enough.
    c->clips[0].runTime = 0.29f;
    EXPECT_FALSE(c->reachedGravityMark(0, profile));
    c->clips[0].runTime = 0.3f;
    EXPECT_TRUE(c->reachedGravityMark(0, profile));
    profile.gravityKey = "none";
    EXPECT_FALSE(c->reachedGravityMark(0, profile));
}

// The pack's grip of a held weapon turns the right forearm and hand and leaves every other node
// to the clip that plays: a hero or an enemy with a weapon in hand still jumps, walks and kicks.
TEST(Clips, TheGripOfAHeldWeaponTurnsOnlyTheRightForearmAndHand) {
    CharacterStage stage;
    for (const char* name : {"max", "alfred", "bruce", "lisa", "thug", "gunner", "cj100"}) {
        SCOPED_TRACE(name);
        auto c = stage.make(stage.packAssets(name));
        ASSERT_GE(c->holdWeaponAnim, 0);
        const scene::Model& m = c->model();
        const int forearm = m.findNode("BIP01 R Forearm");
        const int hand = m.findNode("BIP01 R Hand");
        ASSERT_GE(forearm, 0);
        ASSERT_EQ(hand, c->rHandBone);
        const int jump = c->clipOrdinal("jump");
        ASSERT_GE(jump, 0);
        c->playClip(jump, 0.4f);  // the top of the leap
        c->applyYaw(0.0f);
        // A copy, since the second playClip below overwrites the pose. Clip, time and yaw are the
        // same in both passes, so heldWeapon is the only difference.
        const scene::Pose bare = c->pose;
        c->heldWeapon = 2;
        c->playClip(jump, 0.4f);
        c->applyYaw(0.0f);
        for (size_t n = 0; n < bare.translations.size(); ++n) {
            const bool grip = int(n) == forearm || int(n) == hand;
            EXPECT_EQ(c->pose.translations[n].y, bare.translations[n].y) << m.nodes[n].name;
            // Works both ways: the forearm and hand must differ, so a grip that does nothing
            // fails, and the other nodes must match exactly.
            EXPECT_EQ(c->pose.rotations[n].w == bare.rotations[n].w, !grip) << m.nodes[n].name;
        }
        const float pelvisY = c->pose.world[size_t(c->pelvisBone)].m[13];
        EXPECT_EQ(pelvisY, bare.world[size_t(c->pelvisBone)].m[13]);
        EXPECT_GT(pelvisY, 1.3f);  // in the air, not held in the standing guard
    }
}

TEST(Mouth, TheOpeningRampsOverTheIntervalsEnds) {
    CharacterStage stage;
    auto c = talkingRig(stage);
    const int talk = c->clipOrdinal("talk");
    struct Case {
        float t;
        float open;
    };
    // Opening and closing each take 0.08 s inside the interval. At 1.04 half of the opening has
    // passed, which the smooth curve maps to 0.5; at 1.08 the mouth is fully open, and from 1.42
    // it closes again.
    for (const Case& k : {Case{0.9f, 0}, Case{1.0f, 0}, Case{1.04f, 0.5f}, Case{1.08f, 1}, Case{1.25f, 1},
                          Case{1.42f, 1}, Case{1.46f, 0.5f}, Case{1.5f, 0}, Case{1.7f, 0}}) {
        EXPECT_NEAR(c->mouthOpenAmount(talk, k.t), k.open, 1e-4) << k.t;
    }
    // An interval shorter than 0.16 s never opens fully.
    float peak = 0.0f;
    for (float t = 0.0f; t <= 0.1f; t += 0.001f) {
        peak = std::max(peak, c->mouthOpenAmount(c->clipOrdinal("blip"), t));
    }
    // The interval of 0.1 s is at its widest in the middle, 0.05 s from both ends: 0.05 / 0.08 =
    // 0.625, the same as 0.1 / 0.16. The smooth curve makes about 0.684 of it.
    const float k = 0.1f / 0.16f;
    EXPECT_NEAR(peak, (3 - 2 * k) * k * k, 1e-3);
    EXPECT_LT(peak, 1.0f);
    // A clip without a mouth and numbers outside the list count as closed.
    EXPECT_EQ(c->mouthOpenAmount(0, 1.2f), 0.0f);
    EXPECT_EQ(c->mouthOpenAmount(-1, 1.2f), 0.0f);
    EXPECT_EQ(c->mouthOpenAmount(50, 1.2f), 0.0f);
}

TEST(Mouth, TheJawTurnsWithTheOpeningOfTheClipAndTheBlend) {
    CharacterStage stage;
    auto c = talkingRig(stage);
    ASSERT_GE(c->jawNode, 0);
    c->playClip(0, 1.2f);                      // a clip without a mouth: closed
    c->blendClip(c->clipOrdinal("talk"), 1.2f, 0.5f);
    c->applyYaw(0.0f);
    const Quat jaw = c->pose.rotations[size_t(c->jawNode)];
    // At 1.2 "talk" is fully open and the played clip closed, so a weight of 0.5 opens the jaw by
    // half: 0.5 * 0.8 = 0.4 rad. A quaternion takes half the angle, 0.2.
    const float h = 0.5f * 0.8f * 0.5f;        // k 0.5 of the angle, halved
    EXPECT_NEAR(jaw.w, std::cos(h), 1e-6);
    EXPECT_NEAR(jaw.x, -std::sin(h), 1e-6);    // the axis is stored as (-x, -y, z)
    // applyYaw uses the blend up. Without a new blend the next call follows the played clip alone,
    // and the jaw closes instead of staying open.
    EXPECT_EQ(c->mouthBlendClip, -1);
    c->applyYaw(0.0f);
    EXPECT_FLOAT_EQ(c->pose.rotations[size_t(c->jawNode)].w, 1.0f);
}

TEST(Voices, AVoiceOfTheCharacterPlaysAtFullVolume) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    c->playVoice(-1);
    c->playVoice(5);  // past the five voices
    // Numbers outside the list change nothing: no call reaches the audio and lastVoice keeps its
    // start value.
    EXPECT_EQ(c->lastVoice, -1);
    EXPECT_TRUE(stage.services.audio.calls().empty());
    c->playVoice(1);
    EXPECT_EQ(c->lastVoice, 1);
    ASSERT_EQ(stage.services.audio.calls().size(), 1u);
    const Audio::Call& call = stage.services.audio.calls()[0];
    EXPECT_EQ(call.what, "play");
    EXPECT_EQ(call.sound, "max_hah.wav");
    EXPECT_EQ(call.value, 0);
    EXPECT_EQ(call.pan, 0);
    EXPECT_EQ(call.frequency, 0);
    EXPECT_FALSE(call.loop);
}

// The hurt sound that a power picks from a generator state.
std::string hurtSound(CharacterStage& stage, Character& c, uint32_t state, int power) {
    // A set state makes the choice predictable.
    stage.world.random = state;
    // The count tells a new call from an older one; with no new call the result is an empty
    // string.
    const size_t before = stage.services.audio.calls().size();
    c.playHurtVoice(power);
    // Exactly one step, in unsigned arithmetic that wraps at 32 bits. A second draw or none would
    // shift every later random choice in the world.
    EXPECT_EQ(stage.world.random, state * 214013u + 2531011u);
    const auto& calls = stage.services.audio.calls();
    return calls.size() > before ? calls.back().sound : "";
}

TEST(Voices, HurtVoicesStepTheGeneratorOnce) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    // Powers up to 3 choose from the first pair, 4 from the second.
    const char* table[4] = {"hblow1.wav", "hblow3.wav", "hblow2.wav", "hblow4.wav"};
    for (uint32_t state : {1u, 77u, 123456789u, 0xFFFFFFFFu}) {
        const uint32_t next = state * 214013u + 2531011u;
        // The choice is bit 16 of the new state. From state 1 the next is 2745024; shifted by 16
        // that is 41, which is odd, so power 3 gives hblow3.wav and power 4 gives hblow4.wav.
        const int light = int((next >> 16) % 2);
        EXPECT_EQ(hurtSound(stage, *c, state, 3), table[light]) << state;
        EXPECT_EQ(hurtSound(stage, *c, state, 4), table[light + 2]) << state;
    }
}

// The step does not depend on a sound being played, so the random sequence runs the same with and
// without audio. hurtSound checks the step itself.
TEST(Voices, WithoutAudioTheGeneratorStillSteps) {
    test::HeadlessServices::Options options;
    options.audio = false;
    CharacterStage stage(options);
    auto c = stage.make(stage.packAssets("max"));
    EXPECT_EQ(hurtSound(stage, *c, 5u, 4), "");
    EXPECT_EQ(hurtSound(stage, *c, 5u, 2), "");
}

}  // namespace
}  // namespace vexa::gameplay
