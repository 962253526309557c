// The character extension: a pipeline's hook that sees each drawn character's placed skeleton,
// floor and effect values once per frame. The classic pipeline has none.
#pragma once

#include "core/math/mat4.h"

#include <cstdint>

namespace vexa::render {

// One character's drawn frame; every pointer is borrowed for the call only.
struct CharacterExtensionFrame {
    const Mat4* world = nullptr;        // the drawn node world matrices, placed in the world
    const int32_t* nodeParent = nullptr;  // per node, -1 for roots
    const int32_t* nodeJoint = nullptr;   // per node, its joint of the first skin or -1
    int32_t nodeCount = 0;
    const Mat4* skin = nullptr;         // the drawn skin matrices
    int32_t skinCount = 0;
    int32_t limbChains[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // arms, legs: upper, middle, end
    float floorHeight = 0.0f;           // under the character
    float values[3] = {0, 0, 0};        // the character's effect values
    int32_t* scratch = nullptr;         // the character's scratch list
    int32_t scratchCount = 0;
};

class CharacterExtension {
public:
    virtual ~CharacterExtension() = default;
    // Called from the character's draw, main thread, between placing and submitting its pose.
    virtual void frame(const CharacterExtensionFrame& frame) = 0;
};

}  // namespace vexa::render
