// Hand-made geometry for pipeline tests: model primitives of 48-byte vertices bound the way the
// model loader binds them, and draw records of 24-byte vertices.
#pragma once

#include "models/model_data.h"
#include "gl/buffer.h"
#include "render/render_world.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexa::test {

// An axis-aligned rectangle in clip space (identity camera) at depth z.
struct Rect {
    float x0, y0, x1, y1, z;
};

// The whole frame at depth 0, and an opaque white to fill it with.
inline constexpr Rect kFull{-1, -1, 1, 1, 0};
inline constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// A drawable primitive owning its vertex array and buffers.
struct TestMesh {
    gl::VertexArray vertexArray;
    gl::Buffer vertexBuffer;
    gl::Buffer indexBuffer;
    gl::Buffer runBuffer;  // its index runs, on a software renderer
    scene::Primitive primitive;
};

// Bound as a model's primitive is, with its index runs on a software renderer.
std::unique_ptr<TestMesh> makeMesh(const std::vector<scene::Vertex>& vertices, const std::vector<uint32_t>& indices,
                                   bool normals, bool colors, bool skinned);

// Two clockwise triangles per cell of a grid of (columns + 1) x (rows + 1) vertices, row by row.
std::vector<uint32_t> gridIndices(int columns, int rows);

// Four vertices of rect facing the viewer (normal -z), one RGBA colour, a joint index; drawn
// clockwise as two triangles.
std::vector<scene::Vertex> rectVertices(const Rect& rect, const uint8_t rgba[4], uint32_t joint = 0);
std::unique_ptr<TestMesh> makeRectMesh(const Rect& rect, const uint8_t rgba[4], bool lit = false, uint32_t joint = 0,
                                       bool skinned = false);

// A draw record's geometry: vertices with one 0xAARRGGBB colour and the clockwise indices.
struct TestRecord {
    std::vector<render::DrawVertex> vertices;
    std::vector<uint16_t> indices;
};
TestRecord makeRectRecord(const Rect& rect, uint32_t argb);
render::DrawRecord recordOf(const TestRecord& geometry, const scene::Material* material, uint8_t pass);

render::MeshInstance instanceOf(const TestMesh& mesh, const scene::Material* material, uint8_t pass = 0);

// An unlit material showing vertex colours.
scene::Material unlitMaterial();

}  // namespace vexa::test
