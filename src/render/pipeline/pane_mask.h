// PaneMask: a 4x multisampled silhouette of the scene's kind-6 mesh instances, resolved into a
// one-channel texture that the overlay cuts out of pane quads, so that 3D models stay visible in
// front of a 2D panel drawn over them.
#pragma once

#include "gl/program.h"
#include "render/render_world.h"

#include <GL/glew.h>

namespace vexa::render {

class PaneMask {
public:
    PaneMask() = default;
    ~PaneMask();
    PaneMask(const PaneMask&) = delete;
    PaneMask& operator=(const PaneMask&) = delete;

    // The mask texture for this frame, or 0 when no pane needs one or it cannot be made (then
    // logged once, and never tried again). The bound framebuffers, viewport and depth test stay.
    GLuint build(RenderWorld& world, int width, int height);
    // Makes the multisampled and resolve targets for width x height; false when incomplete.
    bool ensure(int width, int height);
    // Deletes the GL objects and forgets the size.
    void release();

    gl::Program program;            // "paneMask"
    bool built = false;             // the program is built
    bool failed = false;            // a build or a target failed: no mask for the rest of the run
    GLuint msFramebuffer = 0;
    GLuint msRenderbuffer = 0;      // 4 samples, R8
    GLuint resolveFramebuffer = 0;
    GLuint maskTexture = 0;         // R8, nearest
    int width = 0;
    int height = 0;
};

}  // namespace vexa::render
