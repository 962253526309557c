// GL framebuffers and samplers: an off-screen target made to given parameters, and a sampler name.
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace vexa::gl {

class Framebuffer {
public:
    Framebuffer() = default;
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Makes sure the framebuffer exists with exactly these parameters (colorFormat 0: depth only;
    // depthTexture: a depth-stencil texture, else a renderbuffer). Unchanged parameters make no GL
    // call and give the last answer again (an incomplete target is not rebuilt and re-logged every
    // frame). False, with an error line, when the rebuilt framebuffer is incomplete.
    bool ensure(int32_t width, int32_t height, GLenum colorFormat, bool depthTexture);
    // Deletes the GL objects; the parameters stay stored.
    void release();

    GLuint framebuffer = 0;    // framebuffer name
    GLuint color = 0;          // colour texture name
    GLuint depth = 0;          // depth texture or renderbuffer name
    int32_t width = 0;
    int32_t height = 0;
    GLenum colorFormat = 0;    // colour internal format, 0 = no colour attachment
    bool depthTexture = false; // depth is a texture (else a renderbuffer)
    bool complete = false;     // the last completeness check passed
};

class Sampler {
public:
    Sampler() = default;
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    GLuint id = 0;             // GL sampler name, 0 = none
};

}  // namespace vexa::gl
