// PostPass: the player's brightness and contrast applied to the finished frame. The frame is
// drawn into a framebuffer of its own only while they change something; else straight out.
#pragma once

#include "gl/buffer.h"
#include "gl/framebuffer.h"
#include "gl/program.h"
#include "render/render_world.h"

#include <GL/glew.h>

namespace vexa::render {

class PostPass {
public:
    // Builds "gamma"; false when it does not build.
    bool init();
    // Binds the frame's target (the post framebuffer when brightness or contrast change the
    // frame and it can be made, else the output) and sets the viewport to the whole drawable.
    void begin(RenderWorld& world, int width, int height);
    // Draws the post framebuffer into the output with brightness and contrast; nothing when the
    // frame went straight out or the size changed since begin.
    void end(RenderWorld& world, int width, int height);

    GLuint outputFramebuffer = 0;   // where the finished frame goes; 0 = the window
    float maxValue = 1.0f;          // upper clamp of the output; above 1 the frame is RGBA16F
    gl::Program program;            // "gamma"
    gl::Framebuffer framebuffer;    // colour texture plus depth-stencil renderbuffer
    gl::VertexArray vertexArray;    // empty: the triangle comes from the vertex numbers
    bool active = false;            // this frame is drawn into framebuffer
};

}  // namespace vexa::render
