// The model a stage object draws: the classic pipeline's bound counterpart while that is active
// (nodes mapped by name, each world matrix corrected by the node's fix), else the model in use.
#pragma once

#include "core/math/mat4.h"
#include "models/model_2001_binding.h"
#include "models/model_data.h"

namespace vexa::gameplay {

struct BoundModel {
    BoundModel(const scene::Model& inUse, const scene::Model2001Binding& binding)
        : bound(binding.active()), model(bound ? *binding.model : inUse), map(binding) {}

    // The drawn model's node for a node of the model in use; -1 when it has none.
    int node(int n) const {
        if (!bound) {
            return n;
        }
        return n >= 0 && size_t(n) < map.nodeMap.size() ? map.nodeMap[size_t(n)] : -1;
    }
    // The world matrix a node of the model in use is drawn with.
    Mat4 matrix(int n, const Mat4& world) const {
        if (bound && n >= 0 && size_t(n) < map.fixes.size()) {
            return world * map.fixes[size_t(n)];
        }
        return world;
    }

    const bool bound;
    const scene::Model& model;
    const scene::Model2001Binding& map;
};

}  // namespace vexa::gameplay
