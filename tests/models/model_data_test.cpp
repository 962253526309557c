/*
 * Pins down the starting values of the model's data types and what copying and moving do to them.
 * The tests of plain data need no GL; the last one runs in a GL context because it moves a model
 * that owns real buffers and must see the old ones deleted.
 */
#include "models/model_data.h"

#include "gl/buffer.h"
#include "support/gl/gl_context.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vexa::scene {
namespace {

TEST(ModelDataTest, DefaultModelHasNothingAndNoBounds) {
    Model m;
    EXPECT_TRUE(m.nodes.empty());
    // A minimum above the maximum marks bounds that hold no point yet.
    EXPECT_GT(m.boundsMin.x, m.boundsMax.x);
    EXPECT_EQ(m.material(-1), nullptr);
    EXPECT_EQ(m.material(0), nullptr);
    m.materials.push_back(std::make_unique<Material>());
    EXPECT_EQ(m.material(0), m.materials[0].get());
    EXPECT_EQ(m.material(1), nullptr);
}

TEST(ModelDataTest, MaterialDefaultsCopyAndMove) {
    Material a;
    EXPECT_EQ(a.textureFactor, 0xFFFFFFFFu);
    EXPECT_EQ(a.diffuse[3], 1.0f);
    EXPECT_EQ(a.specular[0], 0.0f);
    EXPECT_TRUE(a.lighting);
    EXPECT_TRUE(a.fog);
    EXPECT_TRUE(a.depthWrite);
    EXPECT_EQ(a.alphaSource, 1);
    EXPECT_EQ(a.alphaRef, 8.0f / 255.0f);
    EXPECT_EQ(a.spare2, 1.0f);

    int dummy = 0;
    a.name = "skin";
    a.technique = "additive";
    // The address only stands for a texture and is never followed. Copies and moved materials
    // carry it to the end of their lives, which works because a material does not own its texture.
    a.texture = reinterpret_cast<gl::Texture*>(&dummy);
    a.source = &a;
    a.blend = 3;
    Material copy(a);
    EXPECT_EQ(copy.texture, a.texture);
    // The pointer is copied as it is: the copy still refers to a, not to itself.
    EXPECT_EQ(copy.source, &a);
    copy.technique = "other";
    EXPECT_EQ(a.technique, "additive");
    copy = copy;
    EXPECT_EQ(copy.technique, "other");

    Material moved(std::move(a));
    EXPECT_EQ(moved.name, "skin");
    // A move empties the strings but leaves plain fields such as blend and the texture pointer as
    // they were.
    EXPECT_TRUE(a.name.empty());
    EXPECT_TRUE(a.technique.empty());
    EXPECT_EQ(a.blend, 3);
    Material target;
    target = std::move(moved);
    EXPECT_EQ(target.technique, "additive");
    EXPECT_TRUE(moved.technique.empty());
    EXPECT_EQ(moved.texture, target.texture);
}

TEST(ModelDataTest, VertexDefaults) {
    const Vertex v;
    EXPECT_EQ(v.joint, 0u);
    EXPECT_EQ(v.color[0], 255);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.joints[i], 0);
        EXPECT_EQ(v.weights[i], 0);
    }
}

class ModelGlTest : public test::GlTest {};

TEST_F(ModelGlTest, MoveReleasesTheTargetsGlObjects) {
    Model target;
    target.buffers.push_back(std::make_unique<gl::Buffer>());
    const float data[4] = {1, 2, 3, 4};
    // glIsBuffer is true only once a generated name has been bound, so the buffer is filled before
    // it is checked.
    target.buffers[0]->data(GL_ARRAY_BUFFER, data, sizeof(data), GL_STATIC_DRAW);
    target.vertexArrays.push_back(std::make_unique<gl::VertexArray>());
    target.vertexArrays[0]->bind();
    const GLuint oldBuffer = target.buffers[0]->id;
    ASSERT_TRUE(glIsBuffer(oldBuffer));

    Model source;
    source.name = "crate";
    source.nodes.resize(2);
    source.boundsMin = {0, 0, 0};
    source.boundsMax = {1, 1, 1};
    // Made while the target's buffer still exists, so the two ids differ and the old id cannot
    // pass for the new one after the move.
    source.buffers.push_back(std::make_unique<gl::Buffer>());
    source.buffers[0]->data(GL_ARRAY_BUFFER, data, sizeof(data), GL_STATIC_DRAW);
    target = std::move(source);
    EXPECT_FALSE(glIsBuffer(oldBuffer));
    EXPECT_EQ(target.name, "crate");
    EXPECT_EQ(target.nodes.size(), 2u);
    EXPECT_EQ(target.buffers.size(), 1u);
    // The source had no vertex array, so the target's own must be gone: a move replaces the lists
    // and does not merge them.
    EXPECT_TRUE(target.vertexArrays.empty());
    EXPECT_EQ(target.boundsMax.x, 1.0f);
    EXPECT_TRUE(source.buffers.empty());
    EXPECT_TRUE(source.nodes.empty());
}

}  // namespace
}  // namespace vexa::scene
