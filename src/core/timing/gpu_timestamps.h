// GpuTimestamps: the GPU clock and time-stamp queries the performance split reads back.
#pragma once

#include <cstdint>
#include <functional>

namespace vexa {

// Each operation needs the main GL context current. An empty set (no GL) gives no GPU times:
// its records are then counted with "gpu done" -1.
struct GpuTimestamps {
    std::function<uint32_t()> makeQuery;             // a new query object
    std::function<int64_t()> gpuTimeNs;              // the GPU's clock now
    std::function<void(uint32_t)> stamp;             // a time stamp into the query
    std::function<bool(uint32_t)> resultAvailable;   // polled, never waited for
    std::function<uint64_t(uint32_t)> result;        // nanoseconds of the GPU's clock
    std::function<void(uint32_t)> deleteQuery;       // at the end of the run

    bool usable() const { return makeQuery && gpuTimeNs && stamp && resultAvailable && result; }
};

// The OpenGL implementation (timer queries with GL_TIMESTAMP), for a current context whose
// entry points GLEW has loaded.
GpuTimestamps glTimestamps();

}  // namespace vexa
