// PostPass: the pass that applies brightness and contrast to the finished frame. For now the frame
// goes straight to the output framebuffer.
#pragma once

#include "render/render_world.h"

#include <GL/glew.h>

namespace vexa::render {

class PostPass {
public:
    bool init();
    // Binds the frame's target and sets the viewport to the whole drawable.
    void begin(RenderWorld& world, int width, int height);
    void end(RenderWorld& world, int width, int height);

    GLuint outputFramebuffer = 0;   // where the finished frame goes; 0 = the window
};

}  // namespace vexa::render
