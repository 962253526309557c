// Overlay: the world's 2D quads drawn over the scene in the 640 x 480 virtual screen. For now it
// draws nothing.
#pragma once

#include "render/render_world.h"

namespace vexa::render {

class Overlay {
public:
    bool init();
    void draw(RenderWorld& world, int width, int height);
};

}  // namespace vexa::render
