/*
 * Builds an off-screen render target and rebuilds it only when the size, colour format or kind of
 * depth attachment changes. ensure compares the request with the stored parameters; on a
 * difference it releases the old GL objects, attaches new ones and stores the completeness result
 * that later equal calls return. Creating and deleting the objects both need a current GL context,
 * so a filled target must be destroyed while one is current.
 */
#include "gl/framebuffer.h"

#include "core/base/log.h"

namespace vexa::gl {
namespace {

bool isFloatFormat(GLenum format) {
    return format == GL_R16F || format == GL_RG16F || format == GL_RGB16F || format == GL_RGBA16F ||
           format == GL_R11F_G11F_B10F;
}

// Acts on the texture bound to GL_TEXTURE_2D. The default minifying filter expects mip levels, and
// these textures have only level 0, so without this they would not be sampled as complete.
void clampedFilters(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

Framebuffer::~Framebuffer() { release(); }

void Framebuffer::release() {
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (color != 0) {
        glDeleteTextures(1, &color);
    }
    if (depth != 0) {
        if (depthTexture) {
            glDeleteTextures(1, &depth);
        } else {
            glDeleteRenderbuffers(1, &depth);
        }
    }
    framebuffer = 0;
    color = 0;
    depth = 0;
}

bool Framebuffer::ensure(int32_t w, int32_t h, GLenum format, bool depthAsTexture) {
    // The name is tested too because release keeps the parameters: after it, an equal request must
    // still rebuild.
    if (framebuffer != 0 && w == width && h == height && format == colorFormat && depthAsTexture == depthTexture) {
        return complete;
    }
    // Must come before the new parameters are stored, since release reads the old depthTexture to
    // choose between deleting a texture and a renderbuffer.
    release();
    width = w;
    height = h;
    colorFormat = format;
    depthTexture = depthAsTexture;

    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (format == 0) {
        // With no colour attachment, the default draw and read buffers would name a missing image
        // and can make the target incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, GL_RGBA,
                     isFloatFormat(format) ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        clampedFilters(GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    }
    if (depthAsTexture) {
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
        clampedFilters(GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    } else {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        logError("framebuffer {}x{} incomplete", w, h);
    }
    return complete;
}

Sampler::~Sampler() {
    if (id != 0) {
        glDeleteSamplers(1, &id);
    }
}

}  // namespace vexa::gl
