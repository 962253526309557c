// Drawing one node of a model into the frame: its material faded by an alpha, and its
// primitives as mesh instances at a given world matrix.
#pragma once

#include "core/math/mat4.h"
#include "models/material.h"

namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::gameplay {

// The node's first primitive's material (the default one without), alpha-blended by its texture
// factor at alpha.
scene::Material nodeMaterial(const scene::Model& model, int node, float alpha);

// One mesh instance per primitive of the node's mesh; without a material each takes its own and
// one whose material is missing is skipped.
void submitNode(render::RenderWorld& world, const scene::Model& model, int node, const Mat4& matrix,
                const scene::Material* material, bool blended, float alphaScale);

// submitNode at full alpha scale, for the stage scripts' machinery.
void submitNodeMeshesDefault(render::RenderWorld& world, const scene::Model& model, int node, const Mat4& matrix,
                             const scene::Material* material, bool blended);

}  // namespace vexa::gameplay
