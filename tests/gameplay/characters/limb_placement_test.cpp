/*
 * Checks how a character's limbs are moved after posing: reachLimbTargets turns or stretches a
 * limb toward lifted targets, and clearBodyOverFloors raises body parts that sit below their
 * floors. The tests work on a copy of the character's pose, set lifts or floors on the character,
 * make the call and compare the copy with what was measured before it. Most use a fighter stood by
 * Playroom; the last builds its own rig with an added tail bone.
 */
#include "playroom_fixture.h"

#include "gameplay/characters/rotations.h"
#include "gameplay/characters/skinned_point.h"
#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vexa::gameplay {
namespace {

using test::Playroom;

// Compares bytes, so even a change in the last bit or from 0.0 to -0.0 counts as a difference. The
// sizes are compared first, which keeps memcmp inside both arrays.
bool samePose(const scene::Pose& a, const scene::Pose& b) {
    const auto same = [](const std::vector<Mat4>& x, const std::vector<Mat4>& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(Mat4)) == 0);
    };
    return same(a.world, b.world) && same(a.skin, b.skin) && a.rotations.size() == b.rotations.size() &&
           std::memcmp(a.rotations.data(), b.rotations.data(), a.rotations.size() * sizeof(Quat)) == 0;
}

Vec3 at(const scene::Pose& p, int node) { return translationOf(p.world[size_t(node)]); }

// Element 13 is the y translation. World and skin matrices go down by the same amount; moving just
// one list would leave the joints and the skinned points at different heights.
void shiftDown(scene::Pose& p, float by) {
    for (std::vector<Mat4>* list : {&p.world, &p.skin}) {
        for (Mat4& m : *list) {
            m.m[13] -= by;
        }
    }
}

TEST(LimbPlacement, TinyLiftsLeaveTheDrawnPoseAlone) {
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    // A lift of 0.9e-4 must count as no lift, for an end joint and a middle joint alike, here on
    // different limbs.
    c->limbEndLift[2] = 0.9e-4f;
    c->limbMidLift[3] = 0.9e-4f;
    scene::Pose drawn = c->pose;
    drawn.world[0].m[12] = 123.0f;  // computed before: it must stay
    const scene::Pose before = drawn;
    c->reachLimbTargets(drawn);
    EXPECT_TRUE(samePose(drawn, before));
}

TEST(LimbPlacement, ATargetOutOfReachStretchesTheLegStraight) {
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    const int* leg = c->limbChains[2];
    scene::Pose drawn = c->pose;
    // The joints are measured before the call because reachLimbTargets rewrites drawn in place.
    const Vec3 U = at(drawn, leg[0]);
    const Vec3 M = at(drawn, leg[1]);
    const Vec3 E = at(drawn, leg[2]);
    const float a = (M - U).length(), b = (E - M).length();
    const Quat footWorld = quatFromMatrix(drawn.world[size_t(leg[2])]);
    c->limbEndLift[2] = 3.0f;
    c->reachLimbTargets(drawn);

    const Vec3 toTarget = (E + Vec3{0, 3.0f, 0} - U).normalized();
    const Vec3 U2 = at(drawn, leg[0]);
    const Vec3 M2 = at(drawn, leg[1]);
    const Vec3 E2 = at(drawn, leg[2]);
    // The leg is expected to stop 1e-4 short of its full length: with a and b both 0.45 the reach
    // would be 0.8999.
    EXPECT_NEAR((E2 - U2).length(), a + b - 1e-4f, 2e-4f);
    EXPECT_NEAR(dot((E2 - U2).normalized(), toTarget), 1.0f, 1e-5f);
    EXPECT_NEAR(dot((M2 - U2).normalized(), (E2 - M2).normalized()), 1.0f, 1e-3f);  // straight knee
    // The foot keeps its world orientation.
    const Quat after = quatFromMatrix(drawn.world[size_t(leg[2])]);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::fabs(quatDot(after, footWorld)), 1.0f, 1e-5f);
    // The other leg is untouched.
    EXPECT_EQ(std::memcmp(&drawn.world[size_t(c->limbChains[3][2])], &c->pose.world[size_t(c->limbChains[3][2])],
                          sizeof(Mat4)),
              0);
}

TEST(LimbPlacement, ARaisedKneeTurnsTheThighTowardItsTarget) {
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    const int* leg = c->limbChains[3];
    scene::Pose drawn = c->pose;
    const Vec3 U = at(drawn, leg[0]);
    const Vec3 M = at(drawn, leg[1]);
    const Vec3 E = at(drawn, leg[2]);
    c->limbMidLift[3] = 0.3f;
    c->reachLimbTargets(drawn);
    const Vec3 M2 = at(drawn, leg[1]);
    const Vec3 E2 = at(drawn, leg[2]);
    // The thigh turns about its upper joint without changing length, so the knee lands on the line
    // toward the raised point, not necessarily on the point itself.
    EXPECT_NEAR(dot((M2 - U).normalized(), (M + Vec3{0, 0.3f, 0} - U).normalized()), 1.0f, 1e-5f);
    EXPECT_NEAR((M2 - U).length(), (M - U).length(), 1e-4f);
    // The foot is aimed back at its own place, as far as the calf reaches.
    EXPECT_NEAR(dot((E2 - M2).normalized(), (E - M2).normalized()), 1.0f, 1e-5f);
    EXPECT_GT(M2.y, M.y);
}

// The arms' and legs' matrices after the clearance of a body sunk 1.8 m under its floors (the guard holds the fists at the chin).
struct Cleared {
    bool armsMoved = false;
    bool legsMoved = false;
};

Cleared clearSunkBody(bool armed) {
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {0, 0, 0}, "guard");
    c->footLiftActive = 1;
    c->heldWeapon = armed ? 2 : -1;
    c->floorY = 0.0f;
    std::fill(c->limbFloorY, c->limbFloorY + 4, 0.0f);
    scene::Pose drawn = c->pose;
    shiftDown(drawn, 1.8f);
    // Copied after the shift, so that only what the clearance changes counts as movement.
    const scene::Pose before = drawn;
    c->clearBodyOverFloors(drawn);
    const auto moved = [&](int limb) {
        for (int k = 0; k < 3; ++k) {
            const size_t n = size_t(c->limbChains[limb][k]);
            if (std::memcmp(&drawn.world[n], &before.world[n], sizeof(Mat4)) != 0) {
                return true;
            }
        }
        return false;
    };
    // One moved arm is enough to report the arms but both legs are needed, so a false armsMoved
    // proves neither arm moved and a true legsMoved proves both did.
    return {moved(0) || moved(1), moved(2) && moved(3)};
}

TEST(LimbPlacement, AHeldWeaponKeepsTheArmsOutOfTheClearance) {
    const Cleared unarmed = clearSunkBody(false);
    EXPECT_TRUE(unarmed.armsMoved);
    EXPECT_TRUE(unarmed.legsMoved);
    const Cleared armed = clearSunkBody(true);
    EXPECT_FALSE(armed.armsMoved);
    EXPECT_TRUE(armed.legsMoved);
}

// A rig with a tail: one boxed bone of no limb, region 10.
struct TailCase {
    float depth;     // of the tail's lowest point under the floor
    float risen;     // the tail joint's rise over the two passes
};

TEST(LimbPlacement, ARegionTenJointRisesByItsCapEachPass) {
    // At 0.5 the tail rises 0.505 and ends 0.005 above the floor; at 1.0 it rises 0.6, two passes
    // of 0.3, and stays 0.4 below.
    for (const TailCase k : {TailCase{0.5f, 0.505f}, TailCase{1.0f, 0.6f}}) {
        SCOPED_TRACE(k.depth);
        test::CharacterStage stage;
        test::RigDesc rig = test::bipedRig();
        rig.bones.push_back({"BIP01 Tail", 1, {0, 0, -0.15f}});
        auto c = stage.make(stage.assets({{"id", "rig"}, {"bones", test::bipedBones()}},
                                         test::writeRig(stage.dir.path(), "rig", rig)));
        const scene::Model& m = c->model();
        const int tail = m.findNode("BIP01 Tail");
        // The group count stands for not found, so the assertion after the loop stops the test
        // before a bad index is used.
        size_t group = m.skinSampleGroups.size();
        for (size_t g = 0; g < m.skinSampleGroups.size(); ++g) {
            if (m.skinSampleGroups[g].node == tail) {
                group = g;
            }
        }
        ASSERT_LT(group, m.skinSampleGroups.size());
        ASSERT_EQ(c->groupRegion[group], 10);
        const scene::SkinGroup& g = m.skinSampleGroups[group];
        c->footLiftActive = 1;
        c->floorY = 0.0f;
        scene::Pose drawn = c->pose;
        const size_t joint = size_t(g.joint);
        const auto tailLowest = [&] {
            float low = 1e9f;
            for (int i = g.first; i < g.first + g.count; ++i) {
                low = std::min(low, skinnedHeight(m.skinSample[size_t(i)], drawn.skin));
            }
            return low;
        };
        // Only the tail goes under the floor.
        const float drop = tailLowest() + k.depth;
        // The drop puts the lowest point at -depth: from a height of 0.2 with a depth of 0.5 it is
        // 0.7, which ends at -0.5.
        drawn.skin[joint].m[13] -= drop;
        drawn.world[size_t(tail)].m[13] -= drop;
        const float start = drawn.skin[joint].m[13];
        c->clearBodyOverFloors(drawn);
        EXPECT_NEAR(drawn.skin[joint].m[13] - start, k.risen, 1e-5f);
        EXPECT_NEAR(tailLowest(), -k.depth + k.risen, 1e-5f);
        // The clearance must leave jointValues at zero when it returns.
        for (float v : c->jointValues) {
            EXPECT_EQ(v, 0.0f);
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay
