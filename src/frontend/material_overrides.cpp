/*
 * Looks the key up once: a new key inserts a null pointer, which is filled in place and returned
 * unchanged by later calls.
 */
#include "frontend/material_overrides.h"

namespace vexa::frontend {

scene::Material* MaterialOverrides::get(const scene::Material* base, int tag) {
    std::unique_ptr<scene::Material>& copy = copies_[{base, tag}];
    if (!copy) {
        copy = base != nullptr ? std::make_unique<scene::Material>(*base) : std::make_unique<scene::Material>();
    }
    return copy.get();
}

}  // namespace vexa::frontend
