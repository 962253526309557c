// A model drawn with its own camera into the frame's second pass, over the faded stage: the
// title and game-over models. With a pipeline's stage extension the model's animation is paced
// so that its opening and closing moves fill the first and last stretch of the overlay.
#pragma once

#include "core/math/mat4.h"
#include "gameplay/objects/frame_materials.h"
#include "models/material.h"
#include "models/pose.h"

#include <functional>

namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::gameplay {

// (fraction within a key interval, key time before, key time after) -> fraction.
using KeyWarp = std::function<float(float, float, float)>;

// Samples the first animation at time (warped when warp is set), sets the second pass's camera
// and moves one opaque, lit, unfogged, specular instance per mesh primitive into the second
// pass; the materials made are kept in frameMaterials. With a stage extension each instance
// carries its move-in value in spareFloat.
void drawModelScene(render::RenderWorld& world, const scene::Model& model, scene::Pose& pose, float time,
                    const Mat4& view, const Mat4& proj, FrameMaterials& frameMaterials, const KeyWarp* warp);

// The model's animation time for the overlay's fraction of an overlay lasting seconds, with the
// pace breakpoints written to the frame and the key warp to out. Only with a stage extension.
float styledTitleTime(render::RenderWorld& world, const scene::Model& model, float fraction, float seconds,
                      KeyWarp& out);

}  // namespace vexa::gameplay
