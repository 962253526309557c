// A primitive's triangles as runs of 16-bit indices, each rebased to its lowest vertex. Mesa's
// software rasteriser shades every vertex of such a short run once, where a long 32-bit draw is
// cut into segments that shade the vertices they share again.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::scene {

// One run: whole triangles, drawn with its lowest vertex as the base vertex.
struct IndexRun {
    uint32_t first = 0;       // position of its first index in the run data
    uint32_t count = 0;       // indices, a multiple of three
    uint32_t baseVertex = 0;  // its lowest vertex index, subtracted from each stored index
    uint32_t vertexSpan = 0;  // highest less lowest vertex index: the largest stored value
};

struct IndexRuns {
    std::vector<IndexRun> runs;
    std::vector<uint16_t> indices;  // every run's indices, one after the other, then the padding
};

constexpr uint32_t kMaxRunIndices = 4095;
constexpr uint32_t kMaxRunSpan = 65535;
// Zeros after the last run: the rasteriser takes its short path only for a run that ends before
// the end of the index buffer.
constexpr uint32_t kRunPadding = 3;

// Splits indices (a triangle list; a trailing partial triangle is not drawn and is left out) into
// runs of at most kMaxRunIndices indices and a vertex span of at most kMaxRunSpan, in order.
// Nothing at all for fewer than three indices, or when one triangle alone spans more vertices.
IndexRuns makeIndexRuns(const std::vector<uint32_t>& indices);

}  // namespace vexa::scene
