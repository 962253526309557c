/*
 * Checks analyseClips, which compares the ends of a character's clips with its guard pose and
 * rewrites the keys around those that are close enough, so that they meet the guard. Most tests
 * build a small rig with known end angles, make a character from it, run the pass, and then read
 * its one-line report in the log or sample the changed animations. The pass needs
 * gameplayChanges.guardSnap set beforehand, and it runs once for an assets record. It changes the
 * model's animations in place, so whatever a test compares with must be copied before the call.
 */
#include "character_fixture.h"

#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::CharacterStage;
using test::RigAnimation;
using test::RigDesc;

constexpr float kDeg = 3.14159265f / 180.0f;

// The five measured bones of the test rig: pelvis, spine, neck, head, left thigh.
const int kMeasured[5] = {1, 2, 3, 4, 12};
constexpr int kSpine = 2;
constexpr int kJaw = 5;

// A clip over the five measured bones (and the jaw, which is not measured) that turns them from
// the guard at its start to the given angles at its end, the root lowered by drop; the jaw is
// held at its angle over the whole clip.
RigAnimation clip(const std::string& name, float seconds, const std::array<float, 5>& degrees, float jawDegrees = 0,
                  float drop = 0) {
    RigAnimation a{name, seconds, {}, {0, -drop, 0}, {{kJaw, jawDegrees * kDeg}}};
    for (int i = 0; i < 5; ++i) {
        // The angle given is the one reached at the clip's end. In between it grows evenly with
        // time: a spine given 20 degrees over 1 s stands at 17.5 degrees at 0.875 s.
        a.turns.emplace_back(kMeasured[i], degrees[size_t(i)] * kDeg);
    }
    return a;
}

// A rig whose guard holds every measured bone at rest, with the given clips and description
// clips ("anims").
std::unique_ptr<test::TestCharacter> fighter(CharacterStage& stage, const std::string& id,
                                             const std::vector<RigAnimation>& clips, const json& anims) {
    RigDesc rig = test::bipedRig();
    // The rig gets a guard animation in every case, but that alone does not make it the
    // character's guard: anims must name it too, which WithoutAGuardNothingHappens uses by leaving
    // it out.
    rig.animations.push_back(clip("guard", 1.0f, {0, 0, 0, 0, 0}));
    for (const RigAnimation& a : clips) {
        rig.animations.push_back(a);
    }
    json d = {{"id", id}, {"bones", test::bipedBones()}, {"anims", anims}};
    // The cache's entry count goes into the rig's file name because one stage may build two
    // fighters under the same id with this helper.
    return stage.make(stage.assets(d, test::writeRig(stage.dir.path(), id + std::to_string(stage.cache.entries().size()), rig)));
}

// One entry of "anims", in seconds. Without a motion the entry's own key names the animation; with
// one, several entries can cut ranges from the same animation, which is how the tests get shared
// motions.
json range(float end, const char* motion = nullptr, float start = 0) {
    json r = {{"start", start}, {"end", end}};
    if (motion) {
        r["motion"] = motion;
    }
    return r;
}

// Finds the keys of one node: the tests ask for path 1 to get its turns and path 0 to get the
// root's position. The animation must exist, since the index found is used unchecked. The result
// refers into the model, so a test that needs the keys from before the analysis has to copy the
// channel.
const scene::Channel& channel(const Character& c, const std::string& animation, int node, int path) {
    const scene::Animation& a = c.model().animations[size_t(c.model().findAnimation(animation))];
    for (const scene::Channel& ch : a.channels) {
        if (ch.node == node && ch.path == path) {
            return ch;
        }
    }
    throw std::runtime_error("no such channel");
}

// The node's rotation relative to its parent at time t. Sampling starts from the rest pose, so a
// node the animation does not drive keeps its rest rotation.
Quat sampleNode(const Character& c, const std::string& animation, int node, float t) {
    scene::Pose pose = c.model().restPose();
    c.model().sample(c.model().animations[size_t(c.model().findAnimation(animation))], t, pose);
    return pose.rotations[size_t(node)];
}

// Node 0 is the root. Its height is 1.0 in the guard, and a clip's drop is taken from that.
float rootHeight(const Character& c, const std::string& animation, float t) {
    scene::Pose pose = c.model().restPose();
    c.model().sample(c.model().animations[size_t(c.model().findAnimation(animation))], t, pose);
    return pose.translations[0].y;
}

// Bit for bit, so a snapped key that only looks equal still counts as changed. An empty list
// has no data pointer to hand memcmp.
template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    // The bytes are compared whole, so T must be a type without padding, whose content would be
    // arbitrary.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameBytes(const scene::Channel& a, const scene::Channel& b) {
    return sameBits(a.times, b.times) && sameBits(a.quatValues, b.quatValues) && sameBits(a.vec3Values, b.vec3Values);
}

// Compares a model with a copy of its animations taken earlier. The copy sets the loop bounds, so
// the model must still have at least as many animations and channels, in the same order.
bool sameAnimations(const scene::Model& a, const std::vector<scene::Animation>& b) {
    for (size_t i = 0; i < b.size(); ++i) {
        for (size_t k = 0; k < b[i].channels.size(); ++k) {
            if (!sameBytes(a.animations[i].channels[k], b[i].channels[k])) {
                return false;
            }
        }
    }
    return true;
}

// One end for each outcome. The mean runs over five bones, so a spine turned alone by 20 degrees
// gives 20 / 5 = 4. The kick has the smallest maximum of the three but the largest mean, which
// shows that a small maximum is not enough to bring an end near.
const std::vector<RigAnimation> kThreeEnds = {
    clip("walk", 1.0f, {0, 20, 0, 0, 0}),     // 4 degrees mean, 20 at most: snapped
    clip("punch", 1.0f, {0, 50, 0, 0, 0}),    // 10 and 50: near
    clip("kick", 1.0f, {13, 13, 13, 13, 13}),  // 13 mean: neither
};
const json kThreeAnims = {{"guard", range(1)}, {"walk", range(1)}, {"punch", range(1)}, {"kick", range(1)}};

// With guardSnap left unset the pass must return before it marks the assets as analysed, not
// merely find nothing to snap.
TEST(ClipAnalysis, OffChangesNothingAndSaysNothing) {
    CharacterStage stage;
    auto c = fighter(stage, "max", kThreeEnds, kThreeAnims);
    const std::vector<scene::Animation> before = c->model().animations;
    test::LogCapture log;
    c->analyseClips({});
    EXPECT_FALSE(log.contains("snapped to the guard"));
    EXPECT_TRUE(sameAnimations(c->model(), before));
    EXPECT_FALSE(c->assets->clipsAnalysed);
}

// Two ways to lack a guard: no entry in the description, and an entry whose motion names no
// animation of the rig. Neither may alter a key or write a report, though the first check shows
// that the assets still count as analysed.
TEST(ClipAnalysis, WithoutAGuardNothingHappens) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    test::LogCapture log;
    auto noGuard = fighter(stage, "max", kThreeEnds, {{"walk", range(1)}});
    const std::vector<scene::Animation> before = noGuard->model().animations;
    noGuard->analyseClips({});
    EXPECT_TRUE(sameAnimations(noGuard->model(), before));
    EXPECT_TRUE(noGuard->assets->clipsAnalysed);
    auto emptyGuard = fighter(stage, "max", kThreeEnds, {{"guard", range(1, "nothing")}, {"walk", range(1)}});
    const std::vector<scene::Animation> before2 = emptyGuard->model().animations;
    emptyGuard->analyseClips({});
    EXPECT_TRUE(sameAnimations(emptyGuard->model(), before2));
    EXPECT_FALSE(log.contains("snapped to the guard"));
}

TEST(ClipAnalysis, TheReportOfSnappedNearAndFarEnds) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    auto c = fighter(stage, "max", kThreeEnds, kThreeAnims);
    test::LogCapture log;
    c->analyseClips({});
    // A snapped end is listed with its largest angle, a near one with mean and largest. The line
    // break closing the expected text proves that nothing follows, so the kick's end, too far off,
    // is not mentioned; nor are the starts, which already stand in the guard.
    EXPECT_TRUE(log.contains("character max: 1 clip ends snapped to the guard: walk.end 20.0; near, left: "
                             "punch.end 10.0/50.0\n"))
        << log.text();
    // Once per assets record: a second character of the name runs nothing.
    auto second = stage.make(c->assets);
    // Both characters share one assets record and thereby one model. A second run would work on
    // keys that are already snapped, so clipsAnalysed has to stop it.
    second->analyseClips({});
    EXPECT_EQ(log.count("snapped to the guard"), 1u);
}

TEST(ClipAnalysis, TheCallersRangesComeFirst) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    auto c = fighter(stage, "max", kThreeEnds, kThreeAnims);
    test::LogCapture log;
    // Ranges passed by the caller give animation index, start, end and the label used in the
    // report. The label comes before the description's clips there, and kick.end is absent because
    // its mean of 13 is too far even to be called near.
    c->analyseClips({{c->model().findAnimation("kick"), 0.0f, 0.5f, "combo1"}});
    // At 0.5 s the kick is 6.5 degrees off everywhere: near. The combo and the kick's own range
    // share one animation with different ranges.
    EXPECT_TRUE(log.contains("character max: 1 clip ends snapped to the guard: walk.end 20.0; near, left: "
                             "combo1.start (motion shared), combo1.end 6.5/6.5, kick.start (motion shared), "
                             "punch.end 10.0/50.0\n"))
        << log.text();
}

// A snap changes the keys of the whole animation, so what matters is whether all ranges over it
// agree. Equal ranges count once, under the first label, and "b" is never named.
TEST(ClipAnalysis, EqualRangesOverOneAnimationAreOneMoment) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    test::LogCapture log;
    auto equal = fighter(stage, "max", kThreeEnds, {{"guard", range(1)}, {"a", range(1, "walk")}, {"b", range(1, "walk")}});
    equal->analyseClips({});
    EXPECT_TRUE(log.contains("character max: 1 clip ends snapped to the guard: a.end 20.0\n")) << log.text();
    // Range b ends at 0.8 s, where the spine is 16 degrees off and the mean 3.2. That is closer
    // than a's 20 and 4, which snap in the case above, so the differing ranges alone keep these
    // ends back.
    auto different =
        fighter(stage, "alfred", kThreeEnds, {{"guard", range(1)}, {"a", range(1, "walk")}, {"b", range(0.8f, "walk")}});
    different->analyseClips({});
    EXPECT_TRUE(log.contains("character alfred: 0 clip ends snapped to the guard; near, left: a.start (motion shared), "
                             "a.end (motion shared), b.start (motion shared), b.end (motion shared)\n"))
        << log.text();
}

// The guard's own ends are not compared with itself, and the report line is written even when
// there is nothing to list.
TEST(ClipAnalysis, AGuardOnlyModelReportsNoEnds) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    auto c = fighter(stage, "thug", {}, {{"guard", range(1)}});
    test::LogCapture log;
    c->analyseClips({});
    EXPECT_TRUE(log.contains("character thug: 0 clip ends snapped to the guard\n")) << log.text();
}

// A ramp reaches 0.25 s outside the range, and inside it the smaller of 0.25 s and 0.4 of the
// clip's length. For the 0.5 s clip that is 0.4 x 0.5 = 0.2, for the 2 s clip 0.8 cut to 0.25.
TEST(ClipAnalysis, RampWindowsInsideAndOutsideTheClip) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    auto c = fighter(stage, "max", {clip("short", 0.5f, {0, 5, 0, 0, 0}), clip("long", 2.0f, {0, 5, 0, 0, 0})},
                     {{"guard", range(1)}, {"short", range(0.5f)}, {"long", range(2.0f)}});
    c->analyseClips({});
    const auto has = [](const std::vector<float>& times, float t) {
        return std::any_of(times.begin(), times.end(), [t](float k) { return std::fabs(k - t) < 1e-5f; });
    };
    // Keys before zero and past the clip's end are expected here. The start gets its ramp keys
    // too, although the clip already begins in the guard.
    const std::vector<float>& shortTimes = channel(*c, "short", kSpine, 1).times;
    EXPECT_NEAR(shortTimes.front(), -0.25f, 1e-6f);
    EXPECT_TRUE(has(shortTimes, 0.2f));   // the start's ramp: 0.4 x 0.5 s inside
    EXPECT_TRUE(has(shortTimes, 0.3f));   // the end's ramp inside
    EXPECT_NEAR(shortTimes.back(), 0.75f, 1e-6f);
    const std::vector<float>& longTimes = channel(*c, "long", kSpine, 1).times;
    EXPECT_NEAR(longTimes.front(), -0.25f, 1e-6f);
    EXPECT_TRUE(has(longTimes, 0.25f));
    EXPECT_TRUE(has(longTimes, 1.75f));
    EXPECT_NEAR(longTimes.back(), 2.25f, 1e-6f);
    EXPECT_FALSE(has(longTimes, 1.5f));   // nothing changes before the ramp
    // Keys from the clip and from both ramps are merged into one list, which must stay in rising
    // order with a minimum gap; two keys at nearly the same time would leave next to nothing to
    // interpolate over.
    for (size_t i = 1; i < shortTimes.size(); ++i) {
        EXPECT_GE(shortTimes[i] - shortTimes[i - 1], 0.0001f);
    }
    // The end's own key, its moment and the ramp's step there are one key.
    EXPECT_EQ(std::count_if(shortTimes.begin(), shortTimes.end(), [](float t) { return std::fabs(t - 0.5f) < 1e-4f; }), 1);
}

// Follows one snapped end through its ramp: fully on the guard at 1 s, partly at 0.875 s, and the
// clip's own before 0.75 s. The jaw is 40 degrees off throughout but is not a measured bone, so it
// does not stop the end from snapping.
TEST(ClipAnalysis, SnappedMomentsMatchTheGuard) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    auto c = fighter(stage, "max", {clip("walk", 1.0f, {0, 20, 0, 0, 0}, 40)}, {{"guard", range(1)}, {"walk", range(1)}});
    const scene::Channel jawBefore = channel(*c, "walk", kJaw, 1);
    const Quat beforeMid = sampleNode(*c, "walk", kSpine, 0.5f);
    c->analyseClips({});
    // The guard holds the spine at rest, so the identity rotation is expected. Left alone, the
    // clip's 20 degrees would give w = cos 10 degrees, about 0.985.
    const Quat end = sampleNode(*c, "walk", kSpine, 1.0f);
    EXPECT_NEAR(end.w, 1.0f, 1e-5f);
    EXPECT_NEAR(end.x, 0.0f, 1e-5f);
    // Before the ramp the clip is its own.
    const Quat mid = sampleNode(*c, "walk", kSpine, 0.5f);
    EXPECT_NEAR(mid.w, beforeMid.w, 1e-6f);
    EXPECT_NEAR(mid.x, beforeMid.x, 1e-6f);
    // Halfway into the ramp (0.25 s inside a 1 s clip) the end's correction of -20 degrees
    // applies by (3 - 2w) w^2 = 0.5 over the clip's own 17.5 degrees.
    const Quat into = sampleNode(*c, "walk", kSpine, 0.875f);
    const float w = 0.5f;
    // Worked out: 0.875 x 20 = 17.5 degrees of the clip's own, less 0.5 x 20 = 10 of correction,
    // leaves 7.5. The next line gets the angle back from w, which is the cosine of half of it.
    const float expected = 0.875f * 20.0f - (3 - 2 * w) * w * w * 20.0f;
    EXPECT_NEAR(2.0f * std::acos(into.w) / kDeg, expected, 0.05f);
    // The jaw is 40 degrees off: more than maxDeg, so it keeps its own keys.
    EXPECT_TRUE(sameBytes(channel(*c, "walk", kJaw, 1), jawBefore));
}

// The root's height is judged apart from the angles: 3 cm is evened out along with the snap, while
// at 15 cm the angles still snap and the height is only reported.
TEST(ClipAnalysis, HeightsAreEvenedWithinTheLimit) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    auto low = fighter(stage, "max", {clip("kick", 1.0f, {0, 5, 0, 0, 0}, 0, 0.03f)}, {{"guard", range(1)}, {"kick", range(1)}});
    const float before = rootHeight(*low, "kick", 0.9f);
    test::LogCapture log;
    low->analyseClips({});
    EXPECT_TRUE(log.contains("character max: 1 clip ends snapped to the guard: kick.end 5.0; heights: kick.end +3.0 cm\n"))
        << log.text();
    EXPECT_NEAR(rootHeight(*low, "kick", 1.0f), 1.0f, 1e-5f);
    // At 0.9 s, w = 1 - 0.1 / 0.25 = 0.6 and the weight is (3 - 1.2) x 0.36 = 0.648. The root
    // stood at 1 - 0.027 = 0.973 and rises by 0.648 x 0.03, about 0.0194, to 0.9924.
    const float w = 1.0f - 0.1f / 0.25f;
    EXPECT_NEAR(rootHeight(*low, "kick", 0.9f), before + 0.03f * (3 - 2 * w) * w * w, 2e-4f);
    EXPECT_NEAR(rootHeight(*low, "kick", 0.5f), 1.0f - 0.015f, 1e-5f);  // untouched before the ramp

    auto far = fighter(stage, "alfred", {clip("kick", 1.0f, {0, 5, 0, 0, 0}, 0, 0.15f)}, {{"guard", range(1)}, {"kick", range(1)}});
    const scene::Channel rootBefore = channel(*far, "kick", 0, 0);
    far->analyseClips({});
    EXPECT_TRUE(log.contains("character alfred: 1 clip ends snapped to the guard: kick.end 5.0; near, left: "
                             "kick.end height +15.0 cm\n"))
        << log.text();
    EXPECT_TRUE(sameBytes(channel(*far, "kick", 0, 0), rootBefore));
}

// The variable turns off the height part alone: the angles snap as before, and the 3 cm appear
// neither under heights nor under near.
TEST(ClipAnalysis, HeightsCanBeSwitchedOff) {
    const test::ScopedEnv switchOn("VEXA_GUARD_SNAP_NO_HEIGHT", "1");
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    auto c = fighter(stage, "max", {clip("kick", 1.0f, {0, 5, 0, 0, 0}, 0, 0.03f)}, {{"guard", range(1)}, {"kick", range(1)}});
    const scene::Channel rootBefore = channel(*c, "kick", 0, 0);
    test::LogCapture log;
    c->analyseClips({});
    EXPECT_TRUE(log.contains("character max: 1 clip ends snapped to the guard: kick.end 5.0\n")) << log.text();
    EXPECT_TRUE(sameBytes(channel(*c, "kick", 0, 0), rootBefore));
}

TEST(ClipAnalysis, TheSettingsComeFromTheFeatures) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    RigDesc rig = test::bipedRig();
    rig.animations = {clip("guard", 1.0f, {0, 0, 0, 0, 0}), clip("punch", 1.0f, {0, 50, 0, 0, 0})};
    const json anims = {{"guard", range(1)}, {"punch", range(1)}};
    test::LogCapture log;
    // The punch's mean of 10 and maximum of 50 fit under 12 and 60, so the end that is only near
    // by default now snaps. Both limits have to be raised for that.
    auto wide = stage.make(stage.assets({{"id", "wide"}, {"anims", anims}, {"features", {{"guardSnap", {{"meanDeg", 12}, {"maxDeg", 60}}}}}},
                                        test::writeRig(stage.dir.path(), "wide", rig)));
    wide->analyseClips({});
    EXPECT_TRUE(log.contains("character wide: 1 clip ends snapped to the guard: punch.end 50.0\n")) << log.text();
    // A guardSnap that is a number instead of an object must not fail; the punch is judged by the
    // default limits, as in the other tests.
    auto odd = stage.make(stage.assets({{"id", "odd"}, {"anims", anims}, {"features", {{"guardSnap", 5}}}},
                                       test::writeRig(stage.dir.path(), "odd", rig)));
    odd->analyseClips({});
    EXPECT_TRUE(log.contains("character odd: 0 clip ends snapped to the guard; near, left: punch.end 10.0/50.0\n"))
        << log.text();
}

// Runs on the pack's data, so the counts and angles expected here depend on its clips and change
// with them. The texts stop short of the line's end, leaving the rest of each list open.
TEST(ClipAnalysis, ThePacksFightersReportRealSnaps) {
    CharacterStage stage;
    stage.services.context.gameplayChanges.guardSnap = true;
    test::LogCapture log;
    stage.make(stage.packAssets("max"))->analyseClips({});
    stage.make(stage.packAssets("thug"))->analyseClips({});
    // The turn punch and turn kick end turned half round, far from the guard, so they are not snapped.
    EXPECT_TRUE(log.contains("character max: 22 clip ends snapped to the guard: fallforward.start 3.5, guardhold.start 0.3"));
    EXPECT_FALSE(log.contains("turnpunch.end"));
    // A mean of 2.6 is lower than the 4 that snaps in the small rig, so here the largest angle,
    // 41.0, is what keeps these ends from snapping.
    EXPECT_TRUE(log.contains("; near, left: guardheld.end 2.6/41.0, hitdown.end 2.6/41.0, hitlow.end 2.6/41.0"));
    EXPECT_TRUE(log.contains("character thug: 8 clip ends snapped to the guard"));
}

}  // namespace
}  // namespace vexa::gameplay
