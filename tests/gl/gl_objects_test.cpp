/*
 * Checks the GL wrapper types against a live context. A case drives a texture, buffer, vertex
 * array, sampler or framebuffer, then asks GL for the filters, level sizes or bytes that resulted,
 * so the wrapper's own fields are not the only evidence. Where the number of GL calls matters,
 * GLEW's global function pointers are swapped for functions that count and then forward to the
 * saved originals. Pointers, originals and counters are shared by the whole process, so a swap has
 * to be undone before the next one begins.
 */
#include "gl/buffer.h"
#include "gl/framebuffer.h"
#include "gl/texture.h"

#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace vexa::gl {
namespace {

// Counts the framebuffer entry points ensure uses, by standing in for GLEW's pointers.
int framebufferCalls = 0;
PFNGLGENFRAMEBUFFERSPROC realGenFramebuffers;
PFNGLBINDFRAMEBUFFERPROC realBindFramebuffer;
PFNGLCHECKFRAMEBUFFERSTATUSPROC realCheckFramebufferStatus;
PFNGLFRAMEBUFFERTEXTURE2DPROC realFramebufferTexture2D;
PFNGLDELETEFRAMEBUFFERSPROC realDeleteFramebuffers;

// GLAPIENTRY gives these functions the calling convention of the pointers they replace. Each still
// does the real work, so a counted framebuffer is a real one and its status is the driver's
// answer.
void GLAPIENTRY countGenFramebuffers(GLsizei n, GLuint* ids) { ++framebufferCalls, realGenFramebuffers(n, ids); }
void GLAPIENTRY countBindFramebuffer(GLenum target, GLuint id) { ++framebufferCalls, realBindFramebuffer(target, id); }
GLenum GLAPIENTRY countCheckFramebufferStatus(GLenum target) {
    ++framebufferCalls;
    return realCheckFramebufferStatus(target);
}
void GLAPIENTRY countFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                          GLint level) {
    ++framebufferCalls;
    realFramebufferTexture2D(target, attachment, textarget, texture, level);
}
void GLAPIENTRY countDeleteFramebuffers(GLsizei n, const GLuint* ids) {
    ++framebufferCalls;
    realDeleteFramebuffers(n, ids);
}

// Redirects five framebuffer entry points for as long as it lives; texture and renderbuffer calls
// pass uncounted. Only one may live at a time: a second would save the counting functions as the
// real ones, and the next call would recurse without end.
class FramebufferCallCounter {
public:
    FramebufferCallCounter() {
        framebufferCalls = 0;
        // GLEW's gl names are macros over these global pointers, so the swap also reaches calls
        // made inside the wrappers. std::exchange saves the old pointer and installs the new one
        // in one step.
        realGenFramebuffers = std::exchange(__glewGenFramebuffers, countGenFramebuffers);
        realBindFramebuffer = std::exchange(__glewBindFramebuffer, countBindFramebuffer);
        realCheckFramebufferStatus = std::exchange(__glewCheckFramebufferStatus, countCheckFramebufferStatus);
        realFramebufferTexture2D = std::exchange(__glewFramebufferTexture2D, countFramebufferTexture2D);
        realDeleteFramebuffers = std::exchange(__glewDeleteFramebuffers, countDeleteFramebuffers);
    }
    ~FramebufferCallCounter() {
        __glewGenFramebuffers = realGenFramebuffers;
        __glewBindFramebuffer = realBindFramebuffer;
        __glewCheckFramebufferStatus = realCheckFramebufferStatus;
        __glewFramebufferTexture2D = realFramebufferTexture2D;
        __glewDeleteFramebuffers = realDeleteFramebuffers;
    }
    int calls() const { return framebufferCalls; }
};

// Reads from whatever texture is bound on the active unit. Tests call it straight after create, so
// they rely on create leaving its texture bound.
GLint boundTextureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Four bytes per pixel keep each row a multiple of four, so GL's default pack alignment adds no
// padding. The texture stays bound on return, which lets a caller query its parameters next.
std::vector<unsigned char> levelZero(const Texture& texture) {
    std::vector<unsigned char> pixels(static_cast<size_t>(texture.width) * texture.height * 4);
    texture.bind(0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

using GlObjects = test::GlTest;

TEST_F(GlObjects, TextureDescSetsFiltersAndWrap) {
    // The first flag of desc asks for mipmaps, the second for clamping, the third for linear
    // filtering. Magnification has no mipmapped filter in GL, so magFilter follows the third flag
    // alone.
    struct Case {
        TextureDesc desc;
        GLint minFilter;
        GLint magFilter;
        GLint wrap;
    };
    const Case cases[] = {
        {{false, false, false}, GL_NEAREST, GL_NEAREST, GL_REPEAT},
        {{false, true, true}, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
        {{true, false, false}, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        {{true, true, true}, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
    };
    const std::vector<unsigned char> pixels(4 * 4 * 4, 128);
    for (const Case& c : cases) {
        Texture texture;
        texture.create(4, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), c.desc);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_T), c.wrap);
        EXPECT_EQ(texture.hasMipmaps, c.desc.mipmaps);
    }
}

TEST_F(GlObjects, MipmapsWithoutPixelsAreLeftToTheCaller) {
    Texture texture;
    // The filter is already the mipmapped one though no chain exists, so hasMipmaps must stay
    // false to tell the caller that the levels are still to be made.
    texture.create(8, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, TextureDesc{true, false, true});
    EXPECT_FALSE(texture.hasMipmaps);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // Starts at -1 so that the expected 0 has to come from GL, which reports width 0 for a level
    // without storage.
    GLint levelOneWidth = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 0) << "no chain was generated";

    const std::vector<unsigned char> pixels(8 * 8 * 4, 200);
    texture.create(8, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), TextureDesc{true, false, true});
    EXPECT_TRUE(texture.hasMipmaps);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 4);
}

TEST_F(GlObjects, CreateAgainReusesTheNameAndUpdateKeepsTheSize) {
    Texture texture;
    const std::vector<unsigned char> red = {255, 0, 0, 255, 255, 0, 0, 255};
    texture.create(2, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, red.data(), TextureDesc{});
    const GLuint name = texture.id;
    ASSERT_NE(name, 0u);
    // Every byte here is 0; this create is about going from 2 x 1 to 4 x 4 under the same name.
    const std::vector<unsigned char> green(4 * 4 * 4, 0);
    texture.create(4, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, green.data(), TextureDesc{});
    EXPECT_EQ(texture.id, name);
    EXPECT_EQ(texture.width, 4);

    std::vector<unsigned char> blue(4 * 4 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    // update takes no size: the data must match the 4 x 4 the texture already has, 64 bytes in
    // this format.
    texture.update(blue.data(), GL_RGBA, GL_UNSIGNED_BYTE);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 4);
    EXPECT_EQ(levelZero(texture), blue);
}

TEST_F(GlObjects, WhiteTextureIsOneOpaqueWhitePixel) {
    const auto white = createWhiteTexture();
    EXPECT_EQ(white->width, 1);
    EXPECT_EQ(white->height, 1);
    EXPECT_FALSE(white->hasMipmaps);
    EXPECT_EQ(levelZero(*white), (std::vector<unsigned char>{255, 255, 255, 255}));
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

TEST_F(GlObjects, BufferDataThenSubData) {
    Buffer buffer;
    EXPECT_EQ(buffer.id, 0u);
    const std::vector<unsigned char> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    buffer.data(GL_ARRAY_BUFFER, bytes.data(), 8, GL_DYNAMIC_DRAW);
    EXPECT_NE(buffer.id, 0u);
    EXPECT_EQ(buffer.size, 8);
    EXPECT_EQ(buffer.target, static_cast<GLenum>(GL_ARRAY_BUFFER));
    const unsigned char patch[2] = {90, 91};
    // Unbinding first shows that subData binds the buffer itself. The read-back below uses the
    // same binding point, so it also needs subData to leave the buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Two bytes at offset 3 replace the 4 and the 5; their neighbours keep their values.
    buffer.subData(patch, 2, 3);
    std::vector<unsigned char> read(8);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 8, read.data());
    EXPECT_EQ(read, (std::vector<unsigned char>{1, 2, 3, 90, 91, 6, 7, 8}));

    VertexArray vertexArray;
    vertexArray.bind();
    EXPECT_NE(vertexArray.id, 0u);
    // Needs a bound vertex array to record into. The plain glVertexAttribPointer would leave the
    // INTEGER flag at 0 and hand the shader floats.
    vertexAttribInt(3, 4, GL_UNSIGNED_BYTE, 8, 4);
    GLint enabled = 0;
    GLint integer = 0;
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(integer, 1);
}

TEST_F(GlObjects, EnsureTheSameParametersMakesNoGlCall) {
    Framebuffer framebuffer;
    FramebufferCallCounter counter;
    ASSERT_TRUE(framebuffer.ensure(32, 16, GL_RGBA8, true));
    const int firstCalls = counter.calls();
    // Must be above zero, or the equality after the second ensure would hold even with a counter
    // that sees nothing.
    EXPECT_GT(firstCalls, 0);
    EXPECT_TRUE(framebuffer.ensure(32, 16, GL_RGBA8, true));
    EXPECT_EQ(counter.calls(), firstCalls);

    // Only the depth kind changes: every attachment is made again.
    EXPECT_TRUE(framebuffer.ensure(32, 16, GL_RGBA8, false));
    EXPECT_GT(counter.calls(), firstCalls);
    EXPECT_FALSE(framebuffer.depthTexture);
    EXPECT_TRUE(glIsRenderbuffer(framebuffer.depth));
}

TEST_F(GlObjects, DepthOnlyAndFloatTargets) {
    Framebuffer depthOnly;
    // A colour format of 0 asks for no colour attachment, so color stays 0 while depth is made.
    EXPECT_TRUE(depthOnly.ensure(16, 16, 0, true));
    EXPECT_EQ(depthOnly.color, 0u);
    EXPECT_NE(depthOnly.depth, 0u);

    Framebuffer hdr;
    EXPECT_TRUE(hdr.ensure(16, 16, GL_RGBA16F, false));
    glBindTexture(GL_TEXTURE_2D, hdr.color);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA16F);

    hdr.release();
    EXPECT_EQ(hdr.framebuffer, 0u);
    EXPECT_EQ(hdr.color, 0u);
    EXPECT_EQ(hdr.width, 16) << "release keeps the parameters";
}

TEST_F(GlObjects, IncompleteFramebufferIsLoggedAndNotRetriedEachFrame) {
    test::LogCapture log;
    Framebuffer framebuffer;
    EXPECT_FALSE(framebuffer.ensure(0, 0, GL_RGBA8, false));
    EXPECT_EQ(log.count("[ERROR] framebuffer 0x0 incomplete"), 1u) << log.text();
    EXPECT_NE(framebuffer.framebuffer, 0u) << "the objects made stay in place";
    FramebufferCallCounter counter;
    // The failed result is kept with its parameters: the same request answers false with no GL
    // call and no second log line, so asking each frame does not flood the log. A new size tries
    // again, as the 8 x 8 request shows.
    EXPECT_FALSE(framebuffer.ensure(0, 0, GL_RGBA8, false));
    EXPECT_EQ(counter.calls(), 0);
    EXPECT_EQ(log.count("[ERROR] framebuffer"), 1u);
    EXPECT_TRUE(framebuffer.ensure(8, 8, GL_RGBA8, false));
}

int deletes = 0;
PFNGLDELETEBUFFERSPROC realDeleteBuffers;
PFNGLDELETEVERTEXARRAYSPROC realDeleteVertexArrays;
PFNGLDELETESAMPLERSPROC realDeleteSamplers;
void GLAPIENTRY countDeleteBuffers(GLsizei n, const GLuint* ids) { ++deletes, realDeleteBuffers(n, ids); }
void GLAPIENTRY countDeleteVertexArrays(GLsizei n, const GLuint* ids) { ++deletes, realDeleteVertexArrays(n, ids); }
void GLAPIENTRY countDeleteSamplers(GLsizei n, const GLuint* ids) { ++deletes, realDeleteSamplers(n, ids); }

// The checks are EXPECT only: the pointers are put back by hand at the end, and an ASSERT that
// returned early would leave the counting functions installed for later tests.
TEST_F(GlObjects, WrappersWithoutANameMakeNoGlCallWhenDestroyed) {
    realDeleteBuffers = std::exchange(__glewDeleteBuffers, countDeleteBuffers);
    realDeleteVertexArrays = std::exchange(__glewDeleteVertexArrays, countDeleteVertexArrays);
    realDeleteSamplers = std::exchange(__glewDeleteSamplers, countDeleteSamplers);
    deletes = 0;
    {
        FramebufferCallCounter counter;
        { Framebuffer unused; }
        EXPECT_EQ(counter.calls(), 0);
        { Buffer unused; }
        { VertexArray unused; }
        { Sampler unused; }
        EXPECT_EQ(deletes, 0);
        {
            // data, bind and glGenSamplers each give a wrapper a name, so leaving this scope makes
            // one delete call per wrapper, 3 in all.
            Buffer used;
            used.data(GL_ARRAY_BUFFER, nullptr, 16, GL_STATIC_DRAW);
            VertexArray bound;
            bound.bind();
            Sampler sampler;
            glGenSamplers(1, &sampler.id);
        }
        EXPECT_EQ(deletes, 3);
    }
    __glewDeleteBuffers = realDeleteBuffers;
    __glewDeleteVertexArrays = realDeleteVertexArrays;
    __glewDeleteSamplers = realDeleteSamplers;
}

}  // namespace
}  // namespace vexa::gl
