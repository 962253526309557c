/*
 * Checks how makeIndexRuns cuts a 32-bit triangle list into runs of 16-bit indices, each relative
 * to its own base vertex. A table pairs input lists with the runs expected from them, and one loop
 * compares the fields, then rebuilds the original indices from the stored ones. The same loop
 * checks that the runs leave no gaps and that zero padding follows the last one.
 */
#include "models/index_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vexa::scene {
namespace {

// n triangles of neighbouring vertices from first on: {v, v+1, v+2} with v = first + t.
std::vector<uint32_t> fan(uint32_t n, uint32_t first = 0) {
    std::vector<uint32_t> out;
    for (uint32_t t = 0; t < n; ++t) {
        out.insert(out.end(), {first + t, first + t + 1, first + t + 2});
    }
    return out;
}

std::vector<uint32_t> join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// vertexSpan is the highest index minus the lowest, not a number of vertices: {7, 5, 6} gives base
// 5 and span 2.
struct Expected {
    uint32_t first, count, baseVertex, vertexSpan;
};

TEST(IndexRuns, SplitsIntoWholeTrianglesWithinTheLimitsAndRebases) {
    // A run holds at most 4095 indices (1365 triangles) and spans at most 65535. So fan(2800),
    // 8400 indices, splits into 4095 + 4095 + 210, and 70002 - 4466 = 65536 forces a new run. One
    // triangle that is too wide by itself, such as {3, 4, 65539}, empties the whole result,
    // including the good triangle before it.
    const struct {
        std::string name;
        std::vector<uint32_t> indices;
        std::vector<Expected> runs;
    } cases[] = {
        {"empty", {}, {}},
        {"less than a triangle", {4, 5}, {}},
        {"one triangle rebased", {7, 5, 6}, {{0, 3, 5, 2}}},
        {"trailing partial triangle left out", {10, 11, 12, 12, 11, 13, 9}, {{0, 6, 10, 3}}},
        {"exactly the index limit", fan(1365, 40), {{0, 4095, 40, 1366}}},
        {"one triangle past it", fan(1366), {{0, 4095, 0, 1366}, {4095, 3, 1365, 2}}},
        {"three runs", fan(2800), {{0, 4095, 0, 1366}, {4095, 4095, 1365, 1366}, {8190, 210, 2730, 71}}},
        {"span at the limit", {0, 1, 2, 65535, 65534, 65533}, {{0, 6, 0, 65535}}},
        {"span one past the limit", {1, 2, 0, 65536, 65535, 65534}, {{0, 3, 0, 2}, {3, 3, 65534, 2}}},
        {"a lower vertex widens the span", {70000, 70001, 70002, 4466, 4467, 4468},
         {{0, 3, 70000, 2}, {3, 3, 4466, 2}}},
        {"a triangle wider than a run", {0, 1, 2, 3, 4, 65539}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexRuns made = makeIndexRuns(c.indices);
        ASSERT_EQ(made.runs.size(), c.runs.size());
        if (c.runs.empty()) {
            // Without runs there is no padding either.
            EXPECT_TRUE(made.indices.empty());
            continue;
        }
        uint32_t next = 0;
        for (size_t r = 0; r < c.runs.size(); ++r) {
            SCOPED_TRACE(r);
            const IndexRun& run = made.runs[r];
            EXPECT_EQ(run.first, c.runs[r].first);
            EXPECT_EQ(run.count, c.runs[r].count);
            EXPECT_EQ(run.baseVertex, c.runs[r].baseVertex);
            EXPECT_EQ(run.vertexSpan, c.runs[r].vertexSpan);
            // The runs follow each other, and each stored index plus the base is the original.
            EXPECT_EQ(run.first, next);
            next += run.count;
            uint16_t highest = 0;
            for (uint32_t i = run.first; i < run.first + run.count; ++i) {
                EXPECT_EQ(uint32_t(made.indices[i]) + run.baseVertex, c.indices[i]) << i;
                highest = std::max(highest, made.indices[i]);
            }
            // Equality shows that the span is tight: the run's top vertex really reaches it.
            EXPECT_EQ(highest, run.vertexSpan);
        }
        // The padding comes once, after the last run, and not between runs.
        ASSERT_EQ(made.indices.size(), next + kRunPadding);
        EXPECT_TRUE(std::all_of(made.indices.begin() + next, made.indices.end(), [](uint16_t v) { return v == 0; }));
    }
}

}  // namespace
}  // namespace vexa::scene
