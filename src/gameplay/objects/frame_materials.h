// The materials made up while drawing one frame (faded props, glass, the title and game-over
// models' materials). The frame's mesh instances point into them, so they live until the next
// frame starts; the records are then reused, so a frame like the last allocates nothing.
#pragma once

#include "models/material.h"

#include <memory>
#include <vector>

namespace vexa::gameplay {

class FrameMaterials {
public:
    // A new frame: the last frame's records become spare ones to fill again.
    void startFrame();
    // Keeps a material for this frame; it stays put until the next startFrame.
    scene::Material* keep(scene::Material material);
    // This frame's materials, in the order kept.
    const std::vector<std::unique_ptr<scene::Material>>& used() const { return used_; }
    // Every record held, this frame's and the spare ones.
    size_t stored() const { return used_.size() + spare_.size(); }

private:
    std::vector<std::unique_ptr<scene::Material>> used_;
    std::vector<std::unique_ptr<scene::Material>> spare_;  // earlier frames', for reuse
};

}  // namespace vexa::gameplay
