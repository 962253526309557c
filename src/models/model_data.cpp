/*
 * Holds the construction, move and teardown of the model types, defined where gl/buffer.h is
 * included because the header only forward-declares the GL classes its unique pointers own. Move
 * assignment empties the target through release before taking the other model's members.
 */
#include "models/model_data.h"

#include "gl/buffer.h"

namespace vexa::scene {

PrimitiveStaging::PrimitiveStaging() = default;
PrimitiveStaging::~PrimitiveStaging() = default;
PrimitiveStaging::PrimitiveStaging(PrimitiveStaging&&) noexcept = default;
PrimitiveStaging& PrimitiveStaging::operator=(PrimitiveStaging&&) noexcept = default;

Model::Model() = default;

Model::~Model() = default;

Model::Model(Model&& other) noexcept = default;

Model& Model::operator=(Model&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    release();
    // Members are listed by hand: one added to Model must be added here too, or assignment
    // silently leaves it behind.
    name = std::move(other.name);
    nodes = std::move(other.nodes);
    roots = std::move(other.roots);
    meshes = std::move(other.meshes);
    skins = std::move(other.skins);
    animations = std::move(other.animations);
    materials = std::move(other.materials);
    // Moving the owning pointers leaves the GL objects where they are, so the raw pointers in the
    // moved primitives still point at them.
    vertexArrays = std::move(other.vertexArrays);
    buffers = std::move(other.buffers);
    runBuffers = std::move(other.runBuffers);
    boundsMin = other.boundsMin;
    boundsMax = other.boundsMax;
    jointBoxes = std::move(other.jointBoxes);
    skinSample = std::move(other.skinSample);
    skinSampleAll = std::move(other.skinSampleAll);
    skinSampleGroups = std::move(other.skinSampleGroups);
    return *this;
}

// In reverse member order, as the destructor does.
void Model::release() {
    skinSampleGroups.clear();
    skinSampleAll.clear();
    skinSample.clear();
    jointBoxes.clear();
    runBuffers.clear();
    buffers.clear();
    vertexArrays.clear();
    materials.clear();
    animations.clear();
    skins.clear();
    meshes.clear();
    roots.clear();
    nodes.clear();
    name.clear();
}

Material* Model::material(int index) const {
    // Also catches the -1 of a primitive without a material.
    if (index < 0 || index >= static_cast<int>(materials.size())) {
        return nullptr;
    }
    return materials[static_cast<size_t>(index)].get();
}

}  // namespace vexa::scene
