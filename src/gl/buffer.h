// GL buffers and vertex arrays: owning wrappers made on first use, and the attribute setters.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

namespace vexa::gl {

class Buffer {
public:
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // (Re)allocates the store with glBufferData; data may be null to allocate only. Left bound.
    void data(GLenum target, const void* data, int64_t size, GLenum usage);
    // Replaces a range of the store made by data; the range is the caller's to keep inside it.
    void subData(const void* data, int64_t size, int64_t offset);

    GLuint id = 0;            // GL name, 0 until the first data call
    GLenum target = 0;        // binding target of the last data call
    int64_t size = 0;         // byte count of the last data call
};

class VertexArray {
public:
    VertexArray() = default;
    ~VertexArray();
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    // Makes the name on first use and binds it.
    void bind();

    GLuint id = 0;            // GL name, 0 until the first bind
};

// Float (or normalised) attribute of the bound vertex array, sourced from the bound
// GL_ARRAY_BUFFER at byte offset.
void vertexAttrib(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, size_t offset);
// Integer attribute (joint indices and such).
void vertexAttribInt(GLuint index, GLint size, GLenum type, GLsizei stride, size_t offset);

}  // namespace vexa::gl
