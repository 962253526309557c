// The heroes' and enemies' body walls: one short wall across each character's body, rebuilt
// every step after the camera, enemies first while the wall table has room.
#include "gameplay/stage/stage.h"

#include "state/game_context.h"

namespace vexa::gameplay {

namespace {

// The height of the right upper arm in the pose, plus the model's root height.
float shoulderHeight(const Character& ch) {
    const int bone = ch.rUpperArmBone;
    const bool posed = bone >= 0 && static_cast<size_t>(bone) < ch.pose.world.size();
    return (posed ? ch.pose.world[static_cast<size_t>(bone)].m[13] : 0.0f) + ch.modelOffset.y;
}

void addBodyWall(StageGeometry& g, int section, const Character& ch, float halfLength, float below, float tolerance) {
    if (g.wallCount >= StageGeometry::kMaxWalls) {
        return;
    }
    const int w = g.wallCount++;
    g.wallLists[section][g.wallListCount[section]++] = w;
    const Vec3& p = ch.pelvisPosition;
    const float dx = halfLength * ch.facingCos;
    const float dz = halfLength * ch.facingSin;
    const float e = shoulderHeight(ch);
    StageGeometry::makeWall(g.walls[w], p.x + dx, p.z + dz, p.x - dx, p.z - dz, e - below, e - 0.1f, tolerance);
}

}  // namespace

void Stage::updateBodyWalls() {
    StageGeometry& g = world.geometry;
    g.wallCount = g.wallListCount[SectionCheckpoint] + 3;
    g.wallListCount[SectionEnemyBodies] = 0;
    g.wallListCount[SectionHeroBodies] = 0;
    const float scale = context->gameplayChanges.bodyWallScale;
    const float halfLength = 0.6f * scale;
    for (const Enemy* enemy : world.enemies) {
        addBodyWall(g, SectionEnemyBodies, *enemy, halfLength, 1.7f, 0.3f * scale);
    }
    for (const Hero* hero : world.heroes) {
        addBodyWall(g, SectionHeroBodies, *hero, halfLength, 1.6f, 0.05f * scale);
    }
    bodyWallEnemies = static_cast<int32_t>(world.enemies.size());
    bodyWallHeroes = static_cast<int32_t>(world.heroes.size());
}

}  // namespace vexa::gameplay
