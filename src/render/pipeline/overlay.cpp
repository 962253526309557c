/*
 * Draws the world's 2D quads as textured triangles into the bound framebuffer. init builds the
 * program, vertex layout, white texture and samplers, and has to succeed before draw is called.
 * Each draw first gets the pane mask, then sets the uniforms, expands the quads into one vertex
 * upload and issues one draw call per quad, so blend mode, texture and sampler can differ between
 * neighbours. Vertices stay in virtual units; the vertex shader applies the scale and offset from
 * overlayLayout.
 */
#include "render/pipeline/overlay.h"

#include "render/pipeline/blend_mode.h"
#include "render/pipeline/shader_sources.h"

#include <algorithm>
#include <string>

namespace vexa::render {
namespace {

// Virtual y grows downward and clip y upward, hence the flip: pixel y 0 becomes 1, and pixel y
// equal to the framebuffer height becomes -1.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
uniform vec2 uOffset;
uniform vec2 uFramebuffer;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 pixel = aPosition * uScale + uOffset;
    gl_Position = vec4(pixel.x / uFramebuffer.x * 2.0 - 1.0, 1.0 - pixel.y / uFramebuffer.y * 2.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* const kOverlayFragment = R"(
uniform sampler2D uTex;
uniform sampler2D uMask;
uniform bool uAlphaTest;
uniform bool uPane;
uniform bool uAlphaWeighted;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 texel = uAlphaWeighted ? textureAlphaWeighted(uTex, vUv) : texture(uTex, vUv);
    vec4 color = texel * vColor;
    if (uPane) {
        float mask = texelFetch(uMask, ivec2(gl_FragCoord.xy), 0).r;
        color.a *= 1.0 - smoothstep(0.35, 1.0, mask);
    }
    if (uAlphaTest && color.a < 16.0 / 255.0) {
        discard;
    }
    fragColor = color;
}
)";

constexpr int kFloatsPerVertex = 8;
// Quads are drawn without an index buffer, so shared corners are repeated; drawQuad's first
// vertex, index * 6, depends on this length.
constexpr int kCorners[6] = {0, 1, 2, 0, 2, 3};

// Samplers are made on first set; one filter pair and one wrap for s and t.
void setSampler(gl::Sampler& sampler, GLint minFilter, GLint magFilter, GLint wrap) {
    if (sampler.id == 0) {
        glGenSamplers(1, &sampler.id);
    }
    glSamplerParameteri(sampler.id, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler.id, GL_TEXTURE_MAG_FILTER, magFilter);
    glSamplerParameteri(sampler.id, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(sampler.id, GL_TEXTURE_WRAP_T, wrap);
}

// For 0x80FF0000, shift 24 picks 0x80, which gives 128 / 255, about 0.5.
float channel(uint32_t colour, int shift) { return float((colour >> shift) & 0xFF) / 255.0f; }

}  // namespace

OverlayLayout overlayLayout(int width, int height, bool layout4x3) {
    OverlayLayout layout;
    const float sx = float(width) / 640.0f;
    const float sy = float(height) / 480.0f;
    // When stretched, offsets and anchorUnit stay 0, so a quad's anchor has no effect.
    if (!layout4x3) {
        layout.scaleX = sx;
        layout.scaleY = sy;
        return layout;
    }
    // The smaller scale makes the whole virtual screen fit. At 1920 x 1080 the scales are 3 and
    // 2.25, so s is 2.25, offsetX is (1920 - 1440) / 2 = 240 and anchorUnit is 240 / 2.25, about
    // 106.7.
    const float s = std::min(sx, sy);
    layout.scaleX = s;
    layout.scaleY = s;
    layout.offsetX = (float(width) - 640.0f * s) / 2.0f;
    layout.offsetY = (float(height) - 480.0f * s) / 2.0f;
    layout.anchorUnit = layout.offsetX / s;
    return layout;
}

// Members go in the reverse of the listed order, which is the overlay's order of release: the
// pane mask first, the program last.
Overlay::~Overlay() = default;

bool Overlay::init() {
    // GLSL needs a function declared before its use, so the helper precedes the main that calls
    // it.
    const std::string fragment = std::string(kTextureAlphaWeightedSource) + kOverlayFragment;
    if (!program.build("overlay", kOverlayVertex, fragment)) {
        return false;
    }
    vertexArray.bind();
    // The attribute pointers below record the array buffer bound at that moment, so the buffer
    // comes first. The initial size holds 196608 / (6 * 32) = 1024 quads.
    vertexBuffer.data(GL_ARRAY_BUFFER, nullptr, kInitialVertexBytes, GL_DYNAMIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    gl::vertexAttrib(0, 2, GL_FLOAT, false, stride, 0);
    gl::vertexAttrib(1, 2, GL_FLOAT, false, stride, 8);
    gl::vertexAttrib(2, 4, GL_FLOAT, false, stride, 16);
    glBindVertexArray(0);
    white = gl::createWhiteTexture();
    setSampler(linearSampler, GL_LINEAR, GL_LINEAR, GL_REPEAT);
    setSampler(nearestSampler, GL_NEAREST, GL_NEAREST, GL_REPEAT);
    setSampler(mipmapSampler, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT);
    return true;
}

void Overlay::draw(RenderWorld& world, int width, int height) {
    if (world.quads.empty()) {
        return;
    }
    // This has to precede the state set below: build can change the program, vertex array, culling
    // and blending without putting them back.
    const GLuint mask = paneMask.build(world, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(program.id);
    const OverlayLayout layout = overlayLayout(width, height, world.layout4x3);
    glUniform2f(program.uniform("uScale"), layout.scaleX, layout.scaleY);
    glUniform2f(program.uniform("uOffset"), layout.offsetX, layout.offsetY);
    glUniform2f(program.uniform("uFramebuffer"), float(width), float(height));
    glUniform1i(program.uniform("uTex"), 0);
    glUniform1i(program.uniform("uMask"), 1);
    if (mask != 0) {
        glActiveTexture(GL_TEXTURE1);
        // A sampler object would override the mask texture's own nearest, mipmap-free parameters.
        glBindSampler(1, 0);
        glBindTexture(GL_TEXTURE_2D, mask);
        glActiveTexture(GL_TEXTURE0);
    }
    vertexArray.bind();
    fillVertices(world, layout.anchorUnit);
    const auto bytes = int64_t(vertices.size() * sizeof(float));
    // Passing null gives the buffer fresh storage, so the upload need not wait for draws still
    // reading the old contents.
    vertexBuffer.data(GL_ARRAY_BUFFER, nullptr, std::max(vertexBuffer.size, bytes), GL_DYNAMIC_DRAW);
    vertexBuffer.subData(vertices.data(), bytes, 0);
    // With the depth test off, list order alone decides what covers what.
    for (size_t i = 0; i < world.quads.size(); ++i) {
        drawQuad(world.quads[i], mask != 0, int(i));
    }
    // A sampler left on unit 0 would override the filtering of textures that later passes bind
    // there.
    glBindSampler(0, 0);
    if (mask != 0) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth clears obey the depth mask too, so writing must be on again before the next clear.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void Overlay::fillVertices(const RenderWorld& world, float anchorUnit) {
    vertices.clear();
    vertices.reserve(world.quads.size() * 6 * kFloatsPerVertex);
    for (const Quad2D& quad : world.quads) {
        // Anchor 0 shifts by -anchorUnit, 0.5 by nothing and 1 by +anchorUnit. At 1920 x 1080, x 0
        // with anchor 0 lands on pixel -106.7 * 2.25 + 240 = 0.
        const float shift = (quad.anchor * 2.0f - 1.0f) * anchorUnit;
        for (const int corner : kCorners) {
            const uint32_t colour = quad.colours[corner];
            // The order must match the attributes set in init; the shifts turn 0xAARRGGBB into
            // red, green, blue, alpha.
            const float vertex[kFloatsPerVertex] = {quad.points[corner].x + shift, quad.points[corner].y,
                                                    quad.uvs[corner].x,          quad.uvs[corner].y,
                                                    channel(colour, 16),         channel(colour, 8),
                                                    channel(colour, 0),          channel(colour, 24)};
            vertices.insert(vertices.end(), vertex, vertex + kFloatsPerVertex);
        }
    }
}

void Overlay::drawQuad(const Quad2D& quad, bool masked, int index) {
    setBlendMode(quad.blend, false);
    const gl::Texture* texture = quad.texture;
    const bool alphaMatters = quad.alphaTest || quad.blend == 2 || quad.blend == 4;
    glUniform1i(program.uniform("uAlphaTest"), quad.alphaTest);
    glUniform1i(program.uniform("uPane"), masked && quad.kind == 5);
    // The weighted filter blends level 0 texels itself, so it would defeat point sampling and
    // ignore mipmaps.
    glUniform1i(program.uniform("uAlphaWeighted"), texture && alphaMatters && !quad.nearest && !texture->hasMipmaps);
    (texture ? texture : white.get())->bind(0);
    // Point sampling wins over mipmaps. A mipmap filter is chosen only for textures that have
    // them, because one without would be incomplete.
    const gl::Sampler& sampler =
        quad.nearest ? nearestSampler : (texture && texture->hasMipmaps ? mipmapSampler : linearSampler);
    glBindSampler(0, sampler.id);
    glDrawArrays(GL_TRIANGLES, index * 6, 6);
}

}  // namespace vexa::render
