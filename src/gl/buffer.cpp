/*
 * Wraps GL buffers and vertex arrays that are generated on first use and deleted with their owner,
 * so a current GL context is needed in the destructors too, once an id exists.
 */
#include "gl/buffer.h"

namespace vexa::gl {

Buffer::~Buffer() {
    if (id != 0) {
        glDeleteBuffers(1, &id);
    }
}

void Buffer::data(GLenum bufferTarget, const void* bytes, int64_t byteCount, GLenum usage) {
    if (id == 0) {
        glGenBuffers(1, &id);
    }
    target = bufferTarget;
    size = byteCount;
    glBindBuffer(target, id);
    // Replaces the whole store, dropping earlier contents; null bytes reserve the size without
    // filling it.
    glBufferData(target, static_cast<GLsizeiptr>(byteCount), bytes, usage);
}

// Needs an earlier data() call for the id, target and store; offset plus byteCount must stay
// within size.
void Buffer::subData(const void* bytes, int64_t byteCount, int64_t offset) {
    glBindBuffer(target, id);
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(byteCount), bytes);
}

VertexArray::~VertexArray() {
    if (id != 0) {
        glDeleteVertexArrays(1, &id);
    }
}

void VertexArray::bind() {
    if (id == 0) {
        glGenVertexArrays(1, &id);
    }
    glBindVertexArray(id);
}

void vertexAttrib(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    // Records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so bind both first.
    // The pointer argument carries a byte offset.
    glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

void vertexAttribInt(GLuint index, GLint size, GLenum type, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribIPointer(index, size, type, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace vexa::gl
