/*
 * Builds geometry in two forms: meshes living in GL buffers, and records whose vertices stay in
 * ordinary memory. makeRectMesh passes the corners from rectVertices to makeMesh, which needs a
 * current GL context; makeRectRecord needs none. instanceOf and recordOf then wrap the results for
 * a RenderWorld. Those wrappers only store pointers, so the mesh or record and its material must
 * outlive the drawing.
 */
#include "test_geometry.h"

#include "gl/software_renderer.h"
#include "models/index_runs.h"

#include <GL/glew.h>

#include <cstddef>

namespace vexa::test {

std::unique_ptr<TestMesh> makeMesh(const std::vector<scene::Vertex>& vertices, const std::vector<uint32_t>& indices,
                                   bool normals, bool colors, bool skinned) {
    // On the heap because the primitive ends up pointing at the buffers and vertex array of this
    // same object; a TestMesh moved elsewhere would leave those pointers behind.
    auto mesh = std::make_unique<TestMesh>();
    // Bound first, since the attribute layout and the index buffer binding are recorded in the
    // bound vertex array.
    mesh->vertexArray.bind();
    mesh->vertexBuffer.data(GL_ARRAY_BUFFER, vertices.data(), int64_t(vertices.size() * sizeof(scene::Vertex)),
                            GL_STATIC_DRAW);
    const GLsizei stride = sizeof(scene::Vertex);
    gl::vertexAttrib(0, 3, GL_FLOAT, false, stride, offsetof(scene::Vertex, position));
    gl::vertexAttrib(1, 3, GL_FLOAT, false, stride, offsetof(scene::Vertex, normal));
    gl::vertexAttrib(2, 2, GL_FLOAT, false, stride, offsetof(scene::Vertex, uv));
    // Colour bytes are normalised, so 255 arrives as 1.0, while the joint below goes through the
    // integer call and stays a whole number.
    gl::vertexAttrib(3, 4, GL_UNSIGNED_BYTE, true, stride, offsetof(scene::Vertex, color));
    gl::vertexAttribInt(4, 1, GL_UNSIGNED_INT, stride, offsetof(scene::Vertex, joint));
    mesh->indexBuffer.data(GL_ELEMENT_ARRAY_BUFFER, indices.data(), int64_t(indices.size() * sizeof(uint32_t)),
                           GL_STATIC_DRAW);
    // Must come before the run buffer is filled. The element buffer binding belongs to the bound
    // vertex array, so uploading the runs with it still bound would replace the 32-bit indices.
    glBindVertexArray(0);
    if (gl::isSoftwareRenderer()) {
        scene::IndexRuns runs = scene::makeIndexRuns(indices);
        // Without runs the primitive keeps only its 32-bit index buffer, which is set below in
        // both cases.
        if (!runs.runs.empty()) {
            mesh->runBuffer.data(GL_ELEMENT_ARRAY_BUFFER, runs.indices.data(),
                                 int64_t(runs.indices.size() * sizeof(uint16_t)), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            mesh->primitive.runs = std::move(runs.runs);
            mesh->primitive.runBuffer = &mesh->runBuffer;
        }
    }
    mesh->primitive.indexBuffer = &mesh->indexBuffer;
    mesh->primitive.vertexArray = &mesh->vertexArray;
    mesh->primitive.indexCount = static_cast<uint32_t>(indices.size());
    mesh->primitive.indices32 = true;
    mesh->primitive.hasNormals = normals;
    mesh->primitive.hasColors = colors;
    mesh->primitive.hasTexcoords = true;
    mesh->primitive.skinned = skinned;
    return mesh;
}

std::vector<uint32_t> gridIndices(int columns, int rows) {
    std::vector<uint32_t> indices;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // a is a cell's corner in row r and b the one below it in index order, a row of
            // columns + 1 vertices later. With 2 columns, row 1, column 0: a = 3, b = 6, giving
            // triangles 3 6 7 and 3 7 4.
            const uint32_t a = uint32_t(r * (columns + 1) + c);
            const uint32_t b = a + uint32_t(columns) + 1;
            indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    return indices;
}

std::vector<scene::Vertex> rectVertices(const Rect& r, const uint8_t rgba[4], uint32_t joint) {
    // Bottom-left, top-left, top-right, bottom-right: clockwise on screen.
    const float corners[4][4] = {{r.x0, r.y0, 0, 0}, {r.x0, r.y1, 0, 1}, {r.x1, r.y1, 1, 1}, {r.x1, r.y0, 1, 0}};
    std::vector<scene::Vertex> vertices(4);
    for (int i = 0; i < 4; ++i) {
        scene::Vertex& v = vertices[i];
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        v.position[2] = r.z;
        v.normal[2] = -1.0f;
        v.uv[0] = corners[i][2];
        v.uv[1] = corners[i][3];
        for (int c = 0; c < 4; ++c) {
            v.color[c] = rgba[c];
        }
        v.joint = joint;
        // Clamped to fit a byte: joint 300 becomes 255 here, where a plain cast would wrap to 44.
        // The full index stays in joint, and the first weight takes the whole 255.
        v.joints[0] = static_cast<uint8_t>(joint > 255 ? 255 : joint);
        v.weights[0] = 255;
    }
    return vertices;
}

std::unique_ptr<TestMesh> makeRectMesh(const Rect& rect, const uint8_t rgba[4], bool lit, uint32_t joint,
                                       bool skinned) {
    // Colours are always on; lit only decides whether the primitive reports normals, which the
    // vertices carry either way.
    return makeMesh(rectVertices(rect, rgba, joint), {0, 1, 2, 0, 2, 3}, lit, true, skinned);
}

TestRecord makeRectRecord(const Rect& r, uint32_t argb) {
    TestRecord record;
    // Same corner order as rectVertices, so the same six indices stay clockwise.
    const float corners[4][2] = {{r.x0, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}};
    for (const auto& c : corners) {
        record.vertices.push_back({c[0], c[1], r.z, argb, 0.0f, 0.0f});
    }
    record.indices = {0, 1, 2, 0, 2, 3};
    return record;
}

render::DrawRecord recordOf(const TestRecord& geometry, const scene::Material* material, uint8_t pass) {
    render::DrawRecord record;
    record.material = material;
    // Points into the geometry's vectors: growing or destroying them afterwards leaves the record
    // dangling.
    record.vertices = geometry.vertices.data();
    record.vertexCount = static_cast<int32_t>(geometry.vertices.size());
    record.indices = geometry.indices.data();
    record.indexCount = static_cast<int32_t>(geometry.indices.size());
    record.pass = pass;
    return record;
}

render::MeshInstance instanceOf(const TestMesh& mesh, const scene::Material* material, uint8_t pass) {
    render::MeshInstance instance;
    instance.primitive = &mesh.primitive;
    instance.material = material;
    instance.pass = pass;
    return instance;
}

scene::Material unlitMaterial() {
    scene::Material material;
    material.lighting = false;
    return material;
}

}  // namespace vexa::test
