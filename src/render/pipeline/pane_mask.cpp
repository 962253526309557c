/*
 * Draws the cutting meshes in flat white with the scene's camera into a multisampled target, then
 * resolves it into a texture whose red value tells how much of each pixel they cover. build drives
 * it all: it checks that the frame has both panes and cutters, builds the program on first need,
 * lets ensure supply targets of the right size, draws and resolves. A failure sets a flag that
 * ends later attempts. release zeroes the ids it deletes, so build, ensure and the destructor can
 * call it repeatedly.
 */
#include "render/pipeline/pane_mask.h"

#include "core/base/log.h"
#include "models/model_data.h"
#include "gl/buffer.h"

#include <algorithm>

namespace vexa::render {
namespace {

const char* const kMaskVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uProj;
uniform mat4 uView;
uniform mat4 uWorld;
void main() {
    gl_Position = uProj * uView * uWorld * vec4(aPosition, 1.0);
}
)";

const char* const kMaskFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Used by both the early check and the draw loop, so a mask is made only when at least one mesh
// will be drawn, and the loop can dereference the pointers checked here. The material plays no
// part.
bool cutsPanes(const MeshInstance& instance) {
    return instance.kind == 6 && instance.primitive && instance.primitive->vertexArray &&
           instance.primitive->indexCount > 0;
}

// The framebuffer state the mask's drawing changes and gives back.
struct SavedTarget {
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean depthTest = GL_FALSE;

    // Draw and read bindings are kept apart because the resolve sets them differently. Culling,
    // blending, program and vertex array are not recorded, so the caller must set its own after
    // build.
    SavedTarget() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
    }
    void restore() const {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
};

}  // namespace

PaneMask::~PaneMask() { release(); }

GLuint PaneMask::build(RenderWorld& world, int w, int h) {
    const bool panes = std::any_of(world.quads.begin(), world.quads.end(), [](const Quad2D& q) { return q.kind == 5; });
    const bool cutters = std::any_of(world.meshInstances.begin(), world.meshInstances.end(), cutsPanes);
    // The targets are freed as soon as a frame needs no mask; the next frame that does allocates
    // them again.
    if (!panes || !cutters || failed) {
        release();
        return 0;
    }
    // The program is built once and outlives release, which frees only the targets.
    if (!built) {
        if (!program.build("paneMask", kMaskVertex, kMaskFragment)) {
            failed = true;
            return 0;
        }
        built = true;
    }
    // Taken before ensure, which itself rebinds the framebuffer when it makes new targets.
    const SavedTarget saved;
    if (ensure(w, h)) {
        glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
        glViewport(0, 0, w, h);
        // The target has no depth buffer: a mesh marks its pixels even where other scene geometry
        // hides it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program.id);
        glUniformMatrix4fv(program.uniform("uView"), 1, GL_FALSE, world.view.m);
        glUniformMatrix4fv(program.uniform("uProj"), 1, GL_FALSE, world.projection.m);
        for (const MeshInstance& instance : world.meshInstances) {
            if (!cutsPanes(instance)) {
                continue;
            }
            glUniformMatrix4fv(program.uniform("uWorld"), 1, GL_FALSE, instance.world.m);
            instance.primitive->vertexArray->bind();
            // The null pointer is offset 0 in the index buffer recorded by the primitive's vertex
            // array.
            glDrawElements(GL_TRIANGLES, GLsizei(instance.primitive->indexCount),
                           instance.primitive->indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        }
        glBindVertexArray(0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        // Blitting from a multisampled to a single-sampled target resolves the samples, so a pixel
        // with two of four covered typically becomes 0.5. Both rectangles must have the same size.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        failed = true;
        logWarn("overlay: no pane mask of {} x {} (the scene's instances before a pane are drawn under it)", w, h);
    }
    // Needed on both paths, since a failed ensure has changed the framebuffer binding too. After
    // such a failure maskTexture is 0, which tells the overlay to cut nothing.
    saved.restore();
    return maskTexture;
}

bool PaneMask::ensure(int w, int h) {
    if (maskTexture != 0 && width == w && height == h) {
        return true;
    }
    // The old objects go first, as generating new ids over them would leak them.
    release();
    glGenFramebuffers(1, &msFramebuffer);
    glGenRenderbuffers(1, &msRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, msRenderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_R8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msRenderbuffer);
    const bool msComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // The new texture is set up on whichever unit is active, so that unit's earlier binding is
    // remembered and put back.
    GLint activeUnit = 0;
    GLint boundTexture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGenTextures(1, &maskTexture);
    glBindTexture(GL_TEXTURE_2D, maskTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and this texture has only level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(GLenum(activeUnit));
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));

    glGenFramebuffers(1, &resolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTexture, 0);
    const bool resolveComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!msComplete || !resolveComplete) {
        release();
        // The recorded size cannot pass for a usable target: the early return also wants a nonzero
        // maskTexture, which release has just cleared.
        width = w;
        height = h;
        return false;
    }
    width = w;
    height = h;
    return true;
}

void PaneMask::release() {
    if (msFramebuffer != 0) {
        glDeleteFramebuffers(1, &msFramebuffer);
    }
    if (resolveFramebuffer != 0) {
        glDeleteFramebuffers(1, &resolveFramebuffer);
    }
    if (msRenderbuffer != 0) {
        glDeleteRenderbuffers(1, &msRenderbuffer);
    }
    if (maskTexture != 0) {
        glDeleteTextures(1, &maskTexture);
    }
    msFramebuffer = 0;
    resolveFramebuffer = 0;
    msRenderbuffer = 0;
    maskTexture = 0;
    width = 0;
    height = 0;
}

}  // namespace vexa::render
