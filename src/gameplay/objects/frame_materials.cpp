// The frame's made-up materials, kept in records reused from frame to frame.
#include "gameplay/objects/frame_materials.h"

namespace vexa::gameplay {

void FrameMaterials::startFrame() {
    for (std::unique_ptr<scene::Material>& record : used_) {
        spare_.push_back(std::move(record));
    }
    used_.clear();
}

scene::Material* FrameMaterials::keep(scene::Material material) {
    if (spare_.empty()) {
        used_.push_back(std::make_unique<scene::Material>(std::move(material)));
    } else {
        used_.push_back(std::move(spare_.back()));
        spare_.pop_back();
        *used_.back() = std::move(material);
    }
    return used_.back().get();
}

}  // namespace vexa::gameplay
