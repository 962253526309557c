// The check of a fighter's limb position function, the one it hands its limb trails: a bone's
// world translation plus the model origin, the origin for a negative index or one beyond the
// pose, following the pose and the origin as they move.
#pragma once

#include "gameplay/characters/character.h"
#include "render/fx/limb_positions.h"

#include <gtest/gtest.h>

namespace vexa::test {

inline void expectLimbPositions(gameplay::Character& c, const gameplay::LimbPosition& limb, int bone) {
    ASSERT_GE(bone, 0);
    ASSERT_LT(size_t(bone), c.pose.world.size());
    c.modelOffset = Vec3{10.0f, 20.0f, 30.0f};
    Mat4& m = c.pose.world[size_t(bone)];
    m.m[12] = 1.0f;
    m.m[13] = 2.0f;
    m.m[14] = 3.0f;
    EXPECT_EQ(limb(bone).x, 11.0f);
    EXPECT_EQ(limb(bone).y, 22.0f);
    EXPECT_EQ(limb(bone).z, 33.0f);
    EXPECT_EQ(limb(-1).x, 10.0f);
    EXPECT_EQ(limb(-5).z, 30.0f);
    EXPECT_EQ(limb(int(c.pose.world.size())).y, 20.0f) << "beyond the pose: the origin";
    EXPECT_EQ(limb(1 << 20).x, 10.0f);
    m.m[12] = 5.0f;  // it reads the pose when called
    c.modelOffset.z = 40.0f;
    EXPECT_EQ(limb(bone).x, 15.0f);
    EXPECT_EQ(limb(bone).z, 43.0f);
}

}  // namespace vexa::test
