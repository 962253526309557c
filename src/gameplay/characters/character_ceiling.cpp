// The ceiling check: a rising character stops under the bottom of a prop's collision box, and
// one that was pushed down may rise again once its clip brings the body down and up.
#include "gameplay/characters/character.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/stage/stage_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Stops a rising body under a prop by sampling six points of the posed skeleton, finding how deep
// they reach into a box they came to from below, and taking that much height back out of the
// position. checkCeiling works from one call to the next: it keeps the point tops, pelvis height,
// pelvis direction and release flag of the previous call, so it has to run after the pose is set.
// footFloorGap keeps no state and returns the height a foot lacks to reach a limit.
bool traceCeiling() {
    static EnvSwitch on("VEXA_TRACE_CEILING");
    return on.set();
}

}  // namespace

float Character::footFloorGap(float footHeight, float limit, float clearance, float clipHeight, float riseRate) const {
    if (riseRate > 0.3f) {
        return 0.0f;
    }
    // Near standing height the limit also may not exceed the floor under the lower foot plus the
    // clearance. The probe starts at pelvis height, and no floor counts as height 0.
    if (clipHeight - standHeight <= 0.08f) {
        int foot = -1;
        if (lFootBone >= 0 && (rFootBone < 0 || pose.world[size_t(lFootBone)].m[13] <= pose.world[size_t(rFootBone)].m[13])) {
            foot = lFootBone;
        } else if (rFootBone >= 0) {
            foot = rFootBone;
        }
        float f = 0.0f;
        if (foot >= 0) {
            const Vec3 at = translationOf(pose.world[size_t(foot)]) + modelOffset + position + rootOffset;
            const StageGeometry& g = world->geometry;
            const int floor = g.floorUnder(SectionCheckpoint, {at.x, pelvisPosition.y + 0.1f, at.z});
            f = floor >= 0 ? g.floors[floor].y : 0.0f;
        }
        limit = std::min(limit, f + clearance);
    }
    // Clip height beyond 0.08 over standing is taken off: limit 0.5, foot 0.2 and a clip 0.18
    // above standing give 0.5 - 0.2 - 0.1 = 0.2.
    return std::max(0.0f, limit - footHeight - std::max(0.0f, clipHeight - standHeight - 0.08f));
}

void Character::checkCeiling(float& y, int move, float rise, float clipLow) {
    if (!world->context->gameplayChanges.propCeilings || headBone < 0) {
        return;
    }
    const float dt = world->worldDt;
    bool released = false;
    if (pelvisBone >= 0) {
        const float p = pose.world[size_t(pelvisBone)].m[13] + modelOffset.y;
        // A new move starts from its own pelvis height, so the jump between two clips is not read
        // as speed.
        if (move != ceilingMove) {
            ceilingMove = move;
            ceilingDirection = 0;
            ceilingRelease = 0;
            ceilingPelvisY = p;
        }
        const float v = (p - ceilingPelvisY) / std::max(1e-4f, dt);
        ceilingPelvisY = p;
        // Speeds within 0.15 either way keep the old direction; a release needs a real turn from
        // down to up while clipLow is positive.
        if (v > 0.15f) {
            if (ceilingDirection == -1 && clipLow > 0.0f) {
                ceilingRelease = 1;
            }
            ceilingDirection = 1;
        } else if (v < -0.15f) {
            ceilingDirection = -1;
        }
        if (clipLow <= 0.0f) {
            ceilingRelease = 0;
        } else if (ceilingRelease) {
            released = true;
            const float f = std::min(3.0f * dt, clipLow);
            position.y += f;
            y += f;
            // Counted as rise too, so the box test below can take the release back.
            rise += f;
        }
    }

    // Head, right hand, left hand, right foot, left foot, pelvis.
    const int32_t bones[6] = {headBone, rHandBone, lHandBone, rFootBone, lFootBone, pelvisBone};
    const float pads[6] = {0.2f, 0.06f, 0.06f, 0.06f, 0.06f, 0.1f};
    Vec3 points[6];
    float tops[6];
    float bottom = 1e30f;
    for (int i = 0; i < 6; ++i) {
        const Vec3 bone = bones[i] >= 0 ? translationOf(pose.world[size_t(bones[i])]) + modelOffset : modelOffset;
        points[i] = bone + position + rootOffset;
        tops[i] = points[i].y + pads[i];
        bottom = std::min(bottom, points[i].y);
    }

    float push = 0.0f;
    const CollisionBox* pushedBy = nullptr;
    if (rise > 0.0f) {
        const StageGeometry& g = world->geometry;
        for (int b = 0; b < g.boxCount; ++b) {
            const CollisionBox& box = g.boxes[b];
            if (box.halfX <= 0.0f || box.halfZ <= 0.0f || bottom >= box.y) {
                continue;
            }
            for (int i = 0; i < 6; ++i) {
                const bool across = tops[i] > box.y && points[i].y < box.y + box.height;
                // The top must have been under the box at the previous call, within 0.05; a body
                // entering from the side is not pushed down.
                const bool fromBelow = ceilingTops[i] <= box.y + 0.05f;
                const bool over = std::fabs(points[i].x - box.cx) <= box.halfX + 0.08f &&
                                  std::fabs(points[i].z - box.cz) <= box.halfZ + 0.08f;
                if (across && fromBelow && over && tops[i] - box.y > push) {
                    push = tops[i] - box.y;
                    pushedBy = &box;
                }
            }
        }
    }
    // With a rise of 0.05 and an overlap of 0.08 the push is 0.05, so the check cancels upward
    // motion but adds no fall.
    const float c = std::min(std::max(rise, 0.0f), push);
    if (c > 0.0f) {
        position.y -= c;
        y -= c;
        ceilingRelease = 0;
    }
    for (int i = 0; i < 6; ++i) {
        ceilingTops[i] = tops[i] - c;
    }
    if (traceCeiling() && (c > 0.0f || released)) {
        logInfo("ceiling: {} t={:.4f} move={} box={} bottom={:.3f} push={:.4f} head top={:.4f} gap={:.3f} "
                "clipLow={:.3f}{}",
                def().id, world->stageClock, move, pushedBy ? pushedBy->id : -1, pushedBy ? pushedBy->y : 0.0f, c,
                tops[0] - c, rise - c, clipLow, released ? " release" : "");
    }
}

}  // namespace vexa::gameplay
