// A primitive drawn in its 16-bit index runs gives the same frame, byte for byte, as the whole
// 32-bit list, and leaves its vertex array's element buffer as the model bound it.
#include "render/pipeline/classic_pipeline.h"

#include "pipeline_fixture.h"
#include "support/gl/pixels.h"
#include "test_geometry.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vexa::render {
namespace {

constexpr int kRunsWidth = 96;
constexpr int kRunsHeight = 64;

class IndexRunsDrawTest : public test::PipelineFixture<kRunsWidth, kRunsHeight> {
protected:
    // Draws mesh alone with and without its runs; the frame with them must be the frame without.
    void expectSameFrame(const test::TestMesh& mesh, int runs, const std::string& name) {
        ASSERT_EQ(int(mesh.primitive.runs.size()), runs);
        world.meshInstances = {test::instanceOf(mesh, &material)};
        pipeline->indexRuns = false;
        const test::Image whole = draw();
        EXPECT_EQ(pipeline->drawCalls, 1);
        pipeline->indexRuns = true;
        const test::Image inRuns = draw();
        EXPECT_EQ(pipeline->drawCalls, runs);
        EXPECT_EQ(pipeline->triangles, mesh.primitive.indexCount / 3);
        EXPECT_TRUE(test::imageNear(inRuns, whole, 0, name));
        test::writePng(test::imageOutputDir() / (name + ".png"), inRuns);

        GLint elements = 0;
        glBindVertexArray(mesh.vertexArray.id);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
        glBindVertexArray(0);
        EXPECT_EQ(GLuint(elements), mesh.indexBuffer.id);
    }

    const scene::Material material = test::unlitMaterial();
};

scene::Vertex colouredVertex(float x, float y, uint8_t r, uint8_t g, uint8_t b) {
    scene::Vertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.normal[2] = -1.0f;
    v.color[0] = r;
    v.color[1] = g;
    v.color[2] = b;
    return v;
}

// A 60 x 40 grid over the frame (4,800 triangles, 14,400 indices: four runs of 1,365, 1,365,
// 1,365 and 705 triangles), every vertex its own colour.
std::unique_ptr<test::TestMesh> colouredGrid() {
    constexpr int kColumns = 60;
    constexpr int kRows = 40;
    std::vector<scene::Vertex> vertices;
    for (int r = 0; r <= kRows; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            vertices.push_back(colouredVertex(2.0f * float(c) / kColumns - 1.0f, 2.0f * float(r) / kRows - 1.0f,
                                              uint8_t(c * 4), uint8_t(r * 6), uint8_t((c * 7 + r * 13) % 256)));
        }
    }
    return test::makeMesh(vertices, test::gridIndices(kColumns, kRows), false, true, false);
}

TEST_F(IndexRunsDrawTest, AGridInRunsDrawsTheSameFrame) {
    const auto mesh = colouredGrid();
    ASSERT_FALSE(mesh->primitive.runs.empty()) << "no index runs: not a software renderer";
    expectSameFrame(*mesh, 4, "index_runs_grid");
    const test::Image frame = draw();
    EXPECT_TRUE(
        test::pixelNear(frame, kRunsWidth - 2, kRunsHeight - 2, {236, 3, 164, 255}, 12, "index_runs_grid_corner"));
}

// Far from the 15,000 triangles that flush on their own, the grid's frame is flushed once what
// waits is as much as what is left, 1,000 at least: after its second run (2,730 against 2,070)
// and its third (1,365 against 705), not after the last 705. The flushes change no pixel.
TEST_F(IndexRunsDrawTest, AFrameFlushesAsItNearsItsEndAndTheFlushesChangeNoPixel) {
    const auto mesh = colouredGrid();
    ASSERT_EQ(mesh->primitive.runs.size(), 4u) << "no index runs: not a software renderer";
    world.meshInstances = {test::instanceOf(*mesh, &material)};
    ASSERT_TRUE(pipeline->softwareFlush) << "llvmpipe is a software renderer";
    const test::Image flushed = draw();
    EXPECT_EQ(pipeline->flushes, 2);
    pipeline->softwareFlush = false;
    const test::Image unflushed = draw();
    EXPECT_EQ(pipeline->flushes, 0);
    EXPECT_TRUE(test::imageNear(flushed, unflushed, 0, "index_runs_flushed"));
}

// Two rectangles 69,996 vertices apart: their span splits them into two runs.
TEST_F(IndexRunsDrawTest, VerticesFarApartSplitIntoRunsThatDrawTheSameFrame) {
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    std::vector<scene::Vertex> vertices(70000, colouredVertex(0, 0, 0, 255, 0));
    const auto left = test::rectVertices({-0.9f, -0.8f, -0.1f, 0.8f, 0}, red);
    const auto right = test::rectVertices({0.1f, -0.8f, 0.9f, 0.8f, 0}, blue);
    std::copy(left.begin(), left.end(), vertices.begin());
    std::copy(right.begin(), right.end(), vertices.end() - 4);
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3, 69996, 69997, 69998, 69996, 69998, 69999};
    const auto mesh = test::makeMesh(vertices, indices, false, true, false);
    ASSERT_FALSE(mesh->primitive.runs.empty()) << "no index runs: not a software renderer";
    expectSameFrame(*mesh, 2, "index_runs_far_apart");
    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, kRunsWidth / 4, kRunsHeight / 2, {255, 0, 0, 255}, 0, "index_runs_far_left"));
    EXPECT_TRUE(
        test::pixelNear(frame, kRunsWidth * 3 / 4, kRunsHeight / 2, {0, 0, 255, 255}, 0, "index_runs_far_right"));
}

}  // namespace
}  // namespace vexa::render
