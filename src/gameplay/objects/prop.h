// Props: the live record of each prop of the stage description, and the motion that animates a
// scene node from the stage's motion set.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"

#include <cstdint>
#include <vector>

namespace vexa::scene {
class Model;
struct Channel;
struct Pose;
}  // namespace vexa::scene

namespace vexa::gameplay {

struct PropDef;

// A node of the motion set with the channels of the set's first animation that move it.
struct PropMotion {
    // The node's world matrix at t seconds: only its own channels move, its parent stays at rest.
    Mat4 sample(const scene::Model& model, const scene::Pose& pose, float t) const;
    bool animated() const { return node >= 0 && !channels.empty(); }

    int32_t node = -1;                            // node of the motion-set model, -1 none
    std::vector<const scene::Channel*> channels;  // in the animation's order
};

// The motion of node `node` of model's first animation; no node when the name is missing.
PropMotion findMotion(const scene::Model& model, int node);

// One channel at t: the first key before it, the last after it, a blend of two keys between.
Vec3 sampleVectorTrack(const std::vector<float>& times, const std::vector<Vec3>& values, float t);
// Rotations blend spherically along the shorter arc, linearly when the keys nearly agree; the
// result is not normalised.
Quat sampleRotationTrack(const std::vector<float>& times, const std::vector<Quat>& values, float t);

// Which frame range of a prop plays.
enum PropAnim : int32_t {
    PropStill = -1,
    PropHitRange = 0,
    PropBreakRange = 1,  // a wreck's fall, too
    PropIdleLoop = 2,
};

// One live prop, at the index of its description.
struct Prop {
    const PropDef* def = nullptr;  // the stage description's entry of the same index
    int32_t life = 0;              // blows subtract their power
    int32_t result = 0;            // drop: 0 none, 1..10 power-up type code - 1, above 10 weapon type code - 11
    int32_t anim = PropStill;
    float frame = 0.0f;            // 30 a second
    bool gone = false;             // no longer drawn nor hit
    bool hidden = false;           // not yet revealed
    bool broken = false;           // broken by a blow: drawn faded by alpha
    float alpha = 1.0f;
    float fadeLeft = 0.0f;         // seconds of fade after the break range
    bool detailTexture = false;    // a revealed wreck, drawn dirtied
    int32_t node = -1;             // stage model node of its mesh
    int32_t xSceneNode = -1;       // .x scene node drawn instead (specular props)
    int32_t glassNode = -1;        // .x scene node of its glass part
    PropMotion motion;
    Mat4 motionStart;              // the motion at the start frame
};

// The run-wide index behind the blows' shared margin back to 0, for tests that need its start.
void resetPropHitIndex();

}  // namespace vexa::gameplay
