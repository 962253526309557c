/*
 * Fills the set of operations with OpenGL timer queries. The lambdas capture nothing and act on
 * the context current at the call. A query is made, stamped, polled and then read; its stamp is on
 * the same clock that gpuTimeNs reads.
 */
#include "core/timing/gpu_timestamps.h"

#include <GL/glew.h>

namespace vexa {

GpuTimestamps glTimestamps() {
    GpuTimestamps gpu;
    gpu.makeQuery = [] {
        GLuint query = 0;
        glGenQueries(1, &query);
        return static_cast<uint32_t>(query);
    };
    gpu.gpuTimeNs = [] {
        GLint64 now = 0;
        glGetInteger64v(GL_TIMESTAMP, &now);
        return static_cast<int64_t>(now);
    };
    gpu.stamp = [](uint32_t query) { glQueryCounter(query, GL_TIMESTAMP); };
    gpu.resultAvailable = [](uint32_t query) {
        GLint available = 0;
        glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
        return available != 0;
    };
    // Called before the result is available, this blocks until the GPU has reached the stamp.
    gpu.result = [](uint32_t query) {
        GLuint64 value = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &value);
        return static_cast<uint64_t>(value);
    };
    gpu.deleteQuery = [](uint32_t query) {
        const GLuint name = query;
        glDeleteQueries(1, &name);
    };
    return gpu;
}

}  // namespace vexa
