// CorpseState: what a character keeps to draw its legacy (2001) model in its own pose: the two
// skeletons related by node name, the legacy pose and materials. Built at most once (a corpse's
// cross-fade, or a living character under the classic pipeline), freed first by the character's
// destructor.
#pragma once

#include "core/math/mat4.h"
#include "models/material.h"
#include "models/pose.h"

#include <cstdint>
#include <vector>

namespace vexa::gameplay {

struct CorpseState {
    scene::Pose legacyPose;                 // only its world and skin matrices are used
    std::vector<int32_t> toLegacy;          // per own-model node: the legacy namesake or -1
    std::vector<int32_t> toModel;           // per legacy node: the own-model namesake or -1
    std::vector<int32_t> aimChild;          // per legacy node: the child whose bone is matched, -1
    std::vector<int32_t> order;             // every legacy node, parents before children
    std::vector<int32_t> alignNodes;        // legacy joints with vertices and a namesake
    std::vector<Mat4> legacyRestWorld;      // per legacy node
    std::vector<Mat4> legacyRestLocal;      // per legacy node, relative to its parent's rest
    std::vector<Mat4> modelRestWorld;       // per legacy node: its namesake's rest world
    std::vector<Mat4> jointInverse;         // per legacy joint: inverse(rest world) x rest skin
    std::vector<scene::Material> legacyMaterials;      // with the character's skin
    std::vector<scene::Material> legacyBaseMaterials;  // unchanged copy
    bool posed = false;                     // the corpse's legacy pose is computed
    bool opaqueTraced = false;              // the full-opacity trace is logged
};

}  // namespace vexa::gameplay
