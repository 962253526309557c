// MaterialOverrides: one screen's changed copies of model materials, one per (base, tag), made on
// first use and kept for the screen's life so that a per-frame recolour allocates nothing.
#pragma once

#include "models/material.h"

#include <map>
#include <memory>
#include <utility>

namespace vexa::frontend {

class MaterialOverrides {
public:
    // The copy for (base, tag): made from *base, or the default material for a null base.
    scene::Material* get(const scene::Material* base, int tag);
    size_t size() const { return copies_.size(); }

private:
    std::map<std::pair<const scene::Material*, int>, std::unique_ptr<scene::Material>> copies_;
};

}  // namespace vexa::frontend
