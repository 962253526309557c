/*
 * Maps a blend mode number to GL blend state and sets the depth mask; both stay in force until
 * changed again.
 */
#include "render/pipeline/blend_mode.h"

#include <GL/glew.h>

namespace vexa::render {

void setBlendMode(int mode, bool depthWrite) {
    switch (mode) {
    case 0:
    case 1:
        glDisable(GL_BLEND);
        break;
    case 2:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 3:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case 4:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    default:
        // The blend state is left alone, but the depth mask below is still set.
        break;
    }
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
}

}  // namespace vexa::render
