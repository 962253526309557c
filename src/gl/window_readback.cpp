/*
 * Copies the window's framebuffer into the caller's memory, switching the read binding to
 * framebuffer 0 only if another was bound, and then restoring it.
 */
#include "gl/window_readback.h"

#include <GL/glew.h>

namespace vexa::gl {

void readWindowPixels(int width, int height, uint8_t* out) {
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    if (bound != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    if (bound != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(bound));
    }
}

}  // namespace vexa::gl
