// A model's GPU data: the staging record's buffers (any thread with a current GL context), then
// the vertex arrays, the buffers moved into the model and the textures (main thread).
#include "models/model_data.h"

#include "gl/buffer.h"
#include "gl/software_renderer.h"
#include "gl/texture_cache.h"

#include <algorithm>

namespace vexa::scene {

namespace {

// Turns each staged primitive into buffers and a vertex array, and hands them to the model that
// draws with them. The upload step fills the buffers and frees the CPU vectors; the prepare step
// runs it first if it hasn't run yet, then records the attribute layout and moves ownership into
// the model's lists. Primitives keep raw pointers into those lists, so the lists must outlive any
// draw. Textures are looked up by name last.
constexpr GLsizei kVertexStride = sizeof(Vertex);
constexpr GLsizei kExtraStride = sizeof(std::array<float, 4>);
// Two vec4 attributes share one element: 8 floats make 32 bytes, the second vec4 starting at byte
// 16.
constexpr GLsizei kCorrectiveStride = sizeof(std::array<float, 8>);

// A fresh buffer filled with the whole of values.
template <typename T>
std::unique_ptr<gl::Buffer> makeBuffer(GLenum target, const std::vector<T>& values) {
    auto buffer = std::make_unique<gl::Buffer>();
    // The size is in bytes: 100 vertices of 48 bytes give 4800.
    buffer->data(target, values.data(), int64_t(values.size() * sizeof(T)), GL_STATIC_DRAW);
    return buffer;
}

// Empties v and gives its memory back.
template <typename T>
void freeVector(std::vector<T>& v) {
    // clear() would keep the capacity; the swapped-out temporary takes the storage with it.
    std::vector<T>().swap(v);
}

// The attribute pointers of the 48-byte model vertex, read from the bound GL_ARRAY_BUFFER.
void setVertexFormat() {
    gl::vertexAttrib(0, 3, GL_FLOAT, false, kVertexStride, offsetof(Vertex, position));
    gl::vertexAttrib(1, 3, GL_FLOAT, false, kVertexStride, offsetof(Vertex, normal));
    gl::vertexAttrib(2, 2, GL_FLOAT, false, kVertexStride, offsetof(Vertex, uv));
    // Normalized, so a byte of 255 reaches the shader as 1.0; the joint indices below stay
    // integers.
    gl::vertexAttrib(3, 4, GL_UNSIGNED_BYTE, true, kVertexStride, offsetof(Vertex, color));
    gl::vertexAttribInt(4, 1, GL_UNSIGNED_INT, kVertexStride, offsetof(Vertex, joint));
    gl::vertexAttribInt(11, 4, GL_UNSIGNED_BYTE, kVertexStride, offsetof(Vertex, joints));
    gl::vertexAttrib(12, 4, GL_UNSIGNED_BYTE, true, kVertexStride, offsetof(Vertex, weights));
}

}  // namespace

void ModelStaging::uploadBuffers() {
    const bool software = gl::isSoftwareRenderer();
    for (PrimitiveStaging& p : primitives) {
        p.vertexBuffer = makeBuffer(GL_ARRAY_BUFFER, p.vertices);
        p.indexBuffer = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
        if (software) {
            // Must come before the indices are freed below. With no runs, runBuffer stays null,
            // which is how prepareDraw knows to leave the primitive's runs alone.
            IndexRuns runs = makeIndexRuns(p.indices);
            if (!runs.runs.empty()) {
                p.runBuffer = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, runs.indices);
                p.runs = std::move(runs.runs);
            }
        }
        if (!p.extra.empty()) {
            p.extraBuffer = makeBuffer(GL_ARRAY_BUFFER, p.extra);
        }
        if (!p.corrective.empty()) {
            p.correctiveBuffer = makeBuffer(GL_ARRAY_BUFFER, p.corrective);
        }
        // From here on, a non-null extraBuffer or correctiveBuffer is the only sign that the
        // primitive had that data.
        freeVector(p.vertices);
        freeVector(p.indices);
        freeVector(p.extra);
        freeVector(p.corrective);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    buffersMade = true;
}

void Model::prepareDraw(ModelStaging& staging, gl::TextureCache& textures) {
    if (!staging.buffersMade) {
        staging.uploadBuffers();
    }
    for (PrimitiveStaging& p : staging.primitives) {
        auto vertexArray = std::make_unique<gl::VertexArray>();
        vertexArray->bind();
        glBindBuffer(GL_ARRAY_BUFFER, p.vertexBuffer->id);
        setVertexFormat();
        // Each pointer call captures the array buffer bound at that moment, so this rebinding
        // leaves attributes 0 to 4, 11 and 12 on the vertex buffer.
        if (p.extraBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, p.extraBuffer->id);
            gl::vertexAttrib(13, 4, GL_FLOAT, false, kExtraStride, 0);
            buffers.push_back(std::move(p.extraBuffer));
        }
        if (p.correctiveBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, p.correctiveBuffer->id);
            gl::vertexAttrib(14, 4, GL_FLOAT, false, kCorrectiveStride, 0);
            gl::vertexAttrib(15, 4, GL_FLOAT, false, kCorrectiveStride, 4 * sizeof(float));
            buffers.push_back(std::move(p.correctiveBuffer));
        }
        // Bound while the vertex array is, so the array records it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indexBuffer->id);
        // Released before any other element buffer is bound, which would otherwise replace the one
        // recorded here.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        // Both indices must name existing entries; neither is range-checked.
        Primitive& primitive = meshes[size_t(p.mesh)].primitives[size_t(p.primitive)];
        // Moving a unique_ptr leaves its object in place, so these raw pointers stay valid after
        // the moves below.
        primitive.vertexArray = vertexArray.get();
        primitive.indexBuffer = p.indexBuffer.get();
        if (p.runBuffer) {
            primitive.runs = std::move(p.runs);
            primitive.runBuffer = p.runBuffer.get();
            runBuffers.push_back(std::move(p.runBuffer));
        }
        vertexArrays.push_back(std::move(vertexArray));
        buffers.push_back(std::move(p.vertexBuffer));
        buffers.push_back(std::move(p.indexBuffer));
    }

    resolveTextures(staging, textures);
    staging.primitives.clear();
}

void Model::resolveTextures(const ModelStaging& staging, gl::TextureCache& textures) {
    // Names and materials pair by index, and the surplus of the longer list is ignored: 3 names
    // with 2 materials resolve 2.
    const size_t pairs = std::min(staging.textureNames.size(), materials.size());
    for (size_t i = 0; i < pairs; ++i) {
        // An empty name leaves the material's texture as it was.
        if (!staging.textureNames[i].empty()) {
            materials[i]->texture = textures.get(staging.textureNames[i]);
        }
    }
}

}  // namespace vexa::scene
