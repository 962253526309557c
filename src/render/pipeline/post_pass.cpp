/*
 * Applies contrast and then brightness to a finished frame by drawing one screen-covering
 * triangle. begin chooses the target and notes in active whether the frame takes the detour; the
 * scene is drawn next, and end, given the same size, writes the adjusted result to the output.
 * init must have succeeded before end draws.
 */
#include "render/pipeline/post_pass.h"

namespace vexa::render {
namespace {

// One triangle over the whole screen from the vertex numbers 0, 1, 2.
const char* const kGammaVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID * 2) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kGammaFragment = R"(
uniform sampler2D uScene;
uniform float uContrast;
uniform float uBrightness;
uniform float uMax;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec3 scene = texture(uScene, vUv).rgb;
    fragColor = vec4(clamp(scene * uContrast + uBrightness, 0.0, uMax), 1.0);
}
)";

}  // namespace

bool PostPass::init() {
    if (!program.build("gamma", kGammaVertex, kGammaFragment)) {
        return false;
    }
    vertexArray.bind();
    glBindVertexArray(0);
    return true;
}

void PostPass::begin(RenderWorld& world, int width, int height) {
    active = false;
    if (world.brightness != 0.0f || world.contrast != 1.0f) {
        // RGBA8 would cut values at 1, so a higher maxValue needs a float format.
        const GLenum format = maxValue > 1.0f ? GL_RGBA16F : GL_RGBA8;
        if (framebuffer.ensure(width, height, format, false)) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.framebuffer);
            active = true;
        }
    }
    // Also reached when the framebuffer cannot be made: the frame then appears without the
    // adjustment.
    if (!active) {
        glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
    }
    glViewport(0, 0, width, height);
}

void PostPass::end(RenderWorld& world, int width, int height) {
    if (!active || framebuffer.width != width || framebuffer.height != height) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(program.id);
    glUniform1i(program.uniform("uScene"), 0);
    glUniform1f(program.uniform("uContrast"), world.contrast);
    // Brightness 6553.5 adds 0.1, so with contrast 1.2 a channel of 0.5 becomes 0.6 + 0.1 = 0.7.
    glUniform1f(program.uniform("uBrightness"), world.brightness / 65535.0f);
    glUniform1f(program.uniform("uMax"), maxValue);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, framebuffer.color);
    vertexArray.bind();
    // The corners are (-1, -1), (3, -1) and (-1, 3) in clip space, which covers the screen without
    // a diagonal seam.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace vexa::render
