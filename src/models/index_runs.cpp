#include "models/index_runs.h"

#include <algorithm>

namespace vexa::scene {

namespace {

// Appends run's indices less its base vertex.
void storeRun(const std::vector<uint32_t>& indices, const IndexRun& run, std::vector<uint16_t>& out) {
    for (uint32_t i = 0; i < run.count; ++i) {
        out.push_back(uint16_t(indices[run.first + i] - run.baseVertex));
    }
}

}  // namespace

IndexRuns makeIndexRuns(const std::vector<uint32_t>& indices) {
    IndexRuns result;
    const size_t whole = indices.size() - indices.size() % 3;
    if (whole == 0) {
        return result;
    }
    IndexRun run;
    uint32_t high = 0;
    for (size_t t = 0; t < whole; t += 3) {
        const uint32_t lo = std::min({indices[t], indices[t + 1], indices[t + 2]});
        const uint32_t hi = std::max({indices[t], indices[t + 1], indices[t + 2]});
        if (hi - lo > kMaxRunSpan) {
            return {};  // this triangle fits no run: the primitive is drawn whole
        }
        const uint32_t newLow = run.count == 0 ? lo : std::min(run.baseVertex, lo);
        const uint32_t newHigh = run.count == 0 ? hi : std::max(high, hi);
        if (run.count > 0 && (run.count + 3 > kMaxRunIndices || newHigh - newLow > kMaxRunSpan)) {
            result.runs.push_back(run);
            run = IndexRun{uint32_t(t), 0, lo, 0};
            high = hi;
        } else {
            run.baseVertex = newLow;
            high = newHigh;
        }
        run.count += 3;
        run.vertexSpan = high - run.baseVertex;
    }
    result.runs.push_back(run);

    // The runs' positions in the 16-bit data equal those in indices, since every index is kept
    // in order; only the trailing partial triangle and the padding differ.
    result.indices.reserve(whole + kRunPadding);
    for (const IndexRun& r : result.runs) {
        storeRun(indices, r, result.indices);
    }
    result.indices.insert(result.indices.end(), kRunPadding, 0);
    return result;
}

}  // namespace vexa::scene
