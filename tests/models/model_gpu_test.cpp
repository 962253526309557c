/*
 * Follows a model from its parsed staging data to GL objects and reads the GL state back to check
 * them. Parsing fills a ModelStaging; its buffers are uploaded either by prepareDraw or beforehand
 * on a shared context, and prepareDraw then builds the vertex arrays and resolves the texture
 * names. Since prepareDraw empties the staging's primitives, tests note what they need from them
 * first. The remaining tests cover loading without a background loader and the extra index runs
 * made for a software renderer.
 */
#include "models/model_data.h"
#include "model_gl_fixture.h"
#include "gl/buffer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>

namespace vexa::scene {
namespace {

using ModelGpu = test::ModelGlTest;

// Reads from the vertex array bound at the time, so the caller binds one first. The start value of
// -1 keeps a query that wrote nothing apart from a real 0 or 1.
GLint attrib(GLuint index, GLenum what) {
    GLint value = -1;
    glGetVertexAttribiv(index, what, &value);
    return value;
}

std::set<GLuint> bufferIds(const std::vector<std::unique_ptr<gl::Buffer>>& buffers) {
    std::set<GLuint> ids;
    for (const auto& b : buffers) {
        ids.insert(b->id);
    }
    return ids;
}

TEST_F(ModelGpu, APlainPrimitiveGetsTheVertexFormatAndItsIndexBuffer) {
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(test::packModel("props/big_crate.glb"), staging));
    ASSERT_EQ(staging.primitives.size(), 2u);
    model.prepareDraw(staging, *textures);

    EXPECT_TRUE(staging.primitives.empty());
    EXPECT_TRUE(staging.buffersMade);
    ASSERT_EQ(model.vertexArrays.size(), 2u);
    ASSERT_EQ(model.buffers.size(), 4u);  // a vertex and an index buffer each
    // The attributes lie back to back: location 0 takes three floats, 12 bytes, so location 1
    // starts at 12, and location 12 starts at 44 and ends at 48, the stride checked below.
    // Locations 4 and 11 reach the shader as integers, while the bytes of 3 and 12 are normalized
    // to the range 0 to 1.
    const struct {
        GLuint index;
        GLint size, type, normalized, integer, offset;
    } format[] = {{0, 3, GL_FLOAT, 0, 0, 0},          {1, 3, GL_FLOAT, 0, 0, 12},
                  {2, 2, GL_FLOAT, 0, 0, 24},         {3, 4, GL_UNSIGNED_BYTE, 1, 0, 32},
                  {4, 1, GL_UNSIGNED_INT, 0, 1, 36},  {11, 4, GL_UNSIGNED_BYTE, 0, 1, 40},
                  {12, 4, GL_UNSIGNED_BYTE, 1, 0, 44}};
    for (size_t p = 0; p < 2; ++p) {
        const Primitive& prim = model.meshes[0].primitives[p];
        // Objects are stored in primitive order: primitive p has vertex array p, vertex buffer 2p
        // and index buffer 2p + 1, so the second primitive uses buffers 2 and 3.
        ASSERT_EQ(prim.vertexArray, model.vertexArrays[p].get());
        glBindVertexArray(prim.vertexArray->id);
        // The element buffer binding is part of the vertex array's state, so binding the array
        // alone must bring the index buffer back.
        GLint elements = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
        EXPECT_EQ(GLuint(elements), model.buffers[p * 2 + 1]->id);
        EXPECT_EQ(model.buffers[p * 2 + 1]->size, int64_t(prim.indexCount) * 4);
        for (const auto& f : format) {
            SCOPED_TRACE(f.index);
            EXPECT_EQ(attrib(f.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
            EXPECT_EQ(attrib(f.index, GL_VERTEX_ATTRIB_ARRAY_SIZE), f.size);
            EXPECT_EQ(attrib(f.index, GL_VERTEX_ATTRIB_ARRAY_TYPE), f.type);
            EXPECT_EQ(attrib(f.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), f.normalized);
            EXPECT_EQ(attrib(f.index, GL_VERTEX_ATTRIB_ARRAY_INTEGER), f.integer);
            EXPECT_EQ(attrib(f.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 48);
            EXPECT_EQ(GLuint(attrib(f.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)), model.buffers[p * 2]->id);
            void* offset = nullptr;
            glGetVertexAttribPointerv(f.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(offset), uintptr_t(f.offset));
        }
        // Together with the table these make up locations 0 to 15. A stream the primitive lacks
        // must stay disabled, or a draw would fetch from an array that was never set up.
        for (GLuint unused : {5u, 6u, 7u, 8u, 9u, 10u, 13u, 14u, 15u}) {
            EXPECT_EQ(attrib(unused, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0) << unused;
        }
    }
    glBindVertexArray(0);
    // The array buffer binding is not part of a vertex array, so unbinding the array above does
    // not reset it; prepareDraw has to leave it at 0 itself.
    GLint arrayBinding = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBinding);
    EXPECT_EQ(arrayBinding, 0);
}

TEST_F(ModelGpu, CorrectiveStreamsGoToLocations13To15) {
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(test::packModel("characters/biped.glb"), staging));
    size_t withExtra = 0;
    size_t withCorrective = 0;
    for (const PrimitiveStaging& p : staging.primitives) {
        withExtra += p.extra.empty() ? 0 : 1;
        withCorrective += p.corrective.empty() ? 0 : 1;
    }
    ASSERT_EQ(withCorrective, 1u);  // the knee pad
    // Remembers for each primitive whether it has the extra and the corrective stream, because
    // prepareDraw clears the list they are read from.
    std::vector<std::pair<bool, bool>> streams;
    for (const PrimitiveStaging& p : staging.primitives) {
        streams.emplace_back(!p.extra.empty(), !p.corrective.empty());
    }
    model.prepareDraw(staging, *textures);
    // Each primitive has a vertex and an index buffer, plus one buffer for each optional stream it
    // carries; one with both streams has four.
    EXPECT_EQ(model.buffers.size(), streams.size() * 2 + withExtra + withCorrective);
    for (size_t p = 0; p < streams.size(); ++p) {
        glBindVertexArray(model.vertexArrays[p]->id);
        EXPECT_EQ(attrib(13, GL_VERTEX_ATTRIB_ARRAY_ENABLED), streams[p].first ? 1 : 0);
        EXPECT_EQ(attrib(14, GL_VERTEX_ATTRIB_ARRAY_ENABLED), streams[p].second ? 1 : 0);
        EXPECT_EQ(attrib(15, GL_VERTEX_ATTRIB_ARRAY_ENABLED), streams[p].second ? 1 : 0);
        // Locations 14 and 15 share one buffer with 32 bytes per vertex, the second starting 16
        // bytes in. Location 13 has a buffer of its own with a stride of 16.
        if (streams[p].second) {
            EXPECT_EQ(attrib(14, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 32);
            void* offset = nullptr;
            glGetVertexAttribPointerv(15, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(offset), 16u);
        }
        if (streams[p].first) {
            EXPECT_EQ(attrib(13, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 16);
        }
    }
    glBindVertexArray(0);
}

TEST_F(ModelGpu, BuffersMadeOnAnotherContextAreReusedAndASecondCallOnlyResolvesTextures) {
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(test::packAssets() / "models/x/sign.glb", staging));
    // Contexts that share objects share buffers but not vertex arrays, so only the buffers can be
    // made over there; the arrays are left to prepareDraw on the window's context.
    ASSERT_TRUE(test::runOnSharedContext(window(), [&] { staging.uploadBuffers(); }));
    ASSERT_TRUE(staging.buffersMade);
    std::set<GLuint> made;
    for (const PrimitiveStaging& p : staging.primitives) {
        // A capacity of 0 shows that the upload gave the memory back, where clear() alone would
        // normally keep it.
        EXPECT_TRUE(p.vertices.empty() && p.vertices.capacity() == 0);
        EXPECT_TRUE(p.indices.empty() && p.indices.capacity() == 0);
        made.insert(p.vertexBuffer->id);
        made.insert(p.indexBuffer->id);
    }
    model.prepareDraw(staging, *textures);
    EXPECT_EQ(bufferIds(model.buffers), made);
    const size_t arrays = model.vertexArrays.size();
    ASSERT_EQ(arrays, 3u);
    gl::Texture* stone = textures->get("stone.png");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(model.materials[0]->texture, stone);

    // Cleared so that the second call has something to restore. With the staging's primitives
    // already used up, that call must add no arrays or buffers.
    model.materials[0]->texture = nullptr;
    model.prepareDraw(staging, *textures);
    EXPECT_EQ(model.vertexArrays.size(), arrays);
    EXPECT_EQ(bufferIds(model.buffers), made);
    EXPECT_EQ(model.materials[0]->texture, stone);
}

TEST_F(ModelGpu, TexturesPairNamesWithMaterialsUpToTheSmallerCount) {
    gl::Texture* keep = textures->white();
    const struct {
        size_t materials;
        // With two materials and three names, the empty name leaves the second material alone and
        // "rgb.png" has no material to go to. With three materials and two names, the third keeps
        // its texture. A name the cache cannot find replaces the texture with null instead of
        // keeping it.
        std::vector<std::string> names;
    } cases[] = {{2, {"grey.png", "", "rgb.png"}}, {3, {"grey.png", ""}}, {2, {"grey.png", "no such.png"}}};
    for (const auto& c : cases) {
        Model model;
        for (size_t i = 0; i < c.materials; ++i) {
            model.materials.push_back(std::make_unique<Material>());
            model.materials.back()->texture = keep;
        }
        ModelStaging staging;
        staging.textureNames = c.names;
        model.prepareDraw(staging, *textures);
        EXPECT_TRUE(model.vertexArrays.empty());
        EXPECT_TRUE(model.buffers.empty());
        for (size_t i = 0; i < c.materials; ++i) {
            SCOPED_TRACE(i);
            const bool named = i < c.names.size() && !c.names[i].empty();
            EXPECT_EQ(model.materials[i]->texture, named ? textures->get(c.names[i]) : keep);
        }
    }
    EXPECT_EQ(textures->get("no such.png"), nullptr);
}

TEST_F(ModelGpu, LoadWithoutALoaderParsesHere) {
    ASSERT_EQ(gl::Loader::instance(), nullptr);
    // Without a loader there is nothing to wait for, so prefetch answers true at once, even for a
    // file that does not exist; the failure only shows in load.
    EXPECT_TRUE(Model::prefetch("no/such/model.glb", *textures));
    test::LogCapture log;
    EXPECT_TRUE(Model::prefetch(test::packModel("props/big_crate.glb"), *textures));
    Model model;
    ASSERT_TRUE(model.load(test::packModel("props/big_crate.glb"), *textures));
    EXPECT_EQ(model.vertexArrays.size(), 2u);
    EXPECT_NE(model.meshes[0].primitives[1].vertexArray, nullptr);
    EXPECT_FALSE(log.contains("made ahead"));
    Model missing;
    EXPECT_FALSE(missing.load("no/such/model.glb", *textures));
}

}  // namespace
}  // namespace vexa::scene

namespace vexa::scene {
namespace {

// Copies a whole GL buffer back as values of T. Binding to GL_ELEMENT_ARRAY_BUFFER changes the
// vertex array bound at the time, so callers must have none bound or it would lose its index
// buffer.
template <typename T>
std::vector<T> readBuffer(GLenum target, const gl::Buffer& buffer) {
    std::vector<T> values(size_t(buffer.size) / sizeof(T));
    glBindBuffer(target, buffer.id);
    glGetBufferSubData(target, 0, buffer.size, values.data());
    glBindBuffer(target, 0);
    return values;
}

// On llvmpipe every primitive also gets its index runs, made on the context that makes the
// buffers, in a buffer list of the model's own; its vertex array keeps the 32-bit index buffer.
TEST_F(ModelGpu, OnASoftwareRendererEachPrimitiveGetsItsIndexRunsInABufferOfItsOwn) {
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(test::packAssets() / "models/x/sign.glb", staging));
    ASSERT_TRUE(test::runOnSharedContext(window(), [&] { staging.uploadBuffers(); }));
    model.prepareDraw(staging, *textures);
    // Taken from the ordinary buffer list, to show below that the run buffers are kept out of it
    // while the 32-bit index buffers are in it.
    const std::set<GLuint> plain = bufferIds(model.buffers);
    ASSERT_EQ(model.runBuffers.size(), model.vertexArrays.size());
    for (const Mesh& mesh : model.meshes) {
        for (const Primitive& prim : mesh.primitives) {
            SCOPED_TRACE(prim.key);
            ASSERT_NE(prim.runBuffer, nullptr);
            ASSERT_NE(prim.indexBuffer, nullptr);
            EXPECT_EQ(plain.count(prim.runBuffer->id), 0u);
            EXPECT_EQ(plain.count(prim.indexBuffer->id), 1u);
            // The expected runs are computed from the indices as GL holds them, so this also
            // covers the upload made on the other context.
            const auto indices = readBuffer<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, *prim.indexBuffer);
            const IndexRuns expected = makeIndexRuns(indices);
            ASSERT_EQ(prim.runs.size(), expected.runs.size());
            uint32_t drawn = 0;
            for (const IndexRun& run : prim.runs) {
                drawn += run.count;
            }
            // The runs must cover the primitive's indices in full: the counts add up to
            // indexCount, with none dropped or drawn twice.
            EXPECT_EQ(drawn, prim.indexCount);
            EXPECT_EQ(readBuffer<uint16_t>(GL_ELEMENT_ARRAY_BUFFER, *prim.runBuffer), expected.indices);

            glBindVertexArray(prim.vertexArray->id);
            GLint elements = 0;
            glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
            // Unbound before the next round, whose readBuffer calls would otherwise change this
            // array's index buffer.
            glBindVertexArray(0);
            EXPECT_EQ(GLuint(elements), prim.indexBuffer->id);
        }
    }
}

}  // namespace
}  // namespace vexa::scene
