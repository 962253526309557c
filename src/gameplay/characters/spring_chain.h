// SpringChain: one chain of loose bones (hair, a tail, straps) that follows the body on a
// damped spring; the state of the spring is kept in the character frame.
#pragma once

#include "core/math/vec3.h"

#include <cstdint>
#include <vector>

namespace vexa::gameplay {

struct SpringChain {
    std::vector<int32_t> nodes;     // root first
    std::vector<Vec3> restDirs;     // per node, toward the next node in the node's own frame
    float freq = 2.5f;              // Hz
    float damping = 0.6f;           // damping ratio
    float maxDeg = 35.0f;           // largest deflection from the animated direction
    float counter = 1.0f;           // share of the body bend the root turns with
    Vec3 offset{0, 0, 0};           // spring displacement of the tip
    Vec3 velocity{0, 0, 0};
    Vec3 anchor{0, 0, 0};           // root position in the character frame
    Vec3 lastRoot{0, 0, 0};
    Vec3 prevRoot{0, 0, 0};
    Vec3 lastAnchor{0, 0, 0};
    Vec3 prevAnchor{0, 0, 0};
    int32_t history = 0;            // previous samples stored, 0..2
    // Working lists of the spring step, sized with the chain.
    std::vector<Vec3> points;       // per node, character frame
    std::vector<Vec3> worldDirs;    // per node, the rest direction turned by the node's world rotation
    std::vector<Vec3> frameDirs;    // the same in the character frame
    std::vector<float> lengths;     // per node, its segment's length
};

// The spring step's sub-steps for a frame of h seconds: ceil(h x 240) in float, at least 1.
int springSubSteps(float h);

}  // namespace vexa::gameplay
