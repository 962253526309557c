#include "render/pipeline/post_pass.h"

namespace vexa::render {

bool PostPass::init() { return true; }

void PostPass::begin(RenderWorld& /*world*/, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
    glViewport(0, 0, width, height);
}

void PostPass::end(RenderWorld& /*world*/, int /*width*/, int /*height*/) {}

}  // namespace vexa::render
