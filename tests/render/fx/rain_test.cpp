/*
 * Checks the rain, a set of nested textured cylinders with a flat ground quad for the splashes.
 * build lays out base vertices and indices; update takes an absolute time and a position, scrolls
 * the texture coordinates in vertices, moves the transform and picks the splash frame; draw then
 * adds a record for the cylinders, if there are any, and one for the ground. Both records share
 * one vertex buffer, so 16-bit indices limit the cylinders and the ground together.
 */
#include "render/fx/rain.h"

#include "gl/texture.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

namespace vexa::fx {
namespace {

TEST(Rain, CreatedEmptyDrawsNothing) {
    Rain::Handle rain = Rain::create();
    EXPECT_EQ(rain->speed, 2.0f);
    EXPECT_EQ(rain->splashFrame, 1);
    EXPECT_EQ(rain->materials[0].name, "fx.rain");
    Rain::update(rain.get(), 1.0f, Vec3(3, 4, 5));  // works before build
    // x and z follow the given position, but its height of 4 is left out, so the rain keeps its
    // own level.
    EXPECT_EQ(rain->transform[12], 3.0f);
    EXPECT_EQ(rain->transform[13], 0.0f);
    render::RenderWorld world;
    Rain::draw(rain.get(), world);
    EXPECT_TRUE(world.drawRecords.empty());
    Rain::destroy(nullptr);
}

TEST(Rain, NoCylindersLeaveOnlyTheGround) {
    gl::Texture splash;
    Rain::Handle rain = Rain::create();
    Rain::build(rain.get(), 0.0f, 10.0f, 2.0f, 1.0f, 0, 8, nullptr, &splash);
    // Without cylinders the ground's four corners stand at the front of the buffer, and no empty
    // cylinder record is drawn.
    EXPECT_EQ(rain->vertices.size(), 4u);
    render::RenderWorld world;
    Rain::draw(rain.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 1u);
    EXPECT_EQ(world.drawRecords[0].indexCount, 6);
    EXPECT_EQ(world.drawRecords[0].material, &rain->materials[1]);
    EXPECT_EQ(world.drawRecords[0].material->texture, &splash);
    const uint16_t ground[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(world.drawRecords[0].indices[i], ground[i]);
    }
}

TEST(Rain, NestedCylinders) {
    gl::Texture drops;
    Rain::Handle rain = Rain::create();
    Rain::build(rain.get(), -1.0f, 20.0f, 3.0f, 4.0f, 3, 12, &drops, nullptr);
    // Twelve segments need 13 pairs of bottom and top vertices, because the last pair repeats the
    // first place with u = 100 instead of 0.
    EXPECT_EQ(rain->verticesPerCylinder, 26);
    ASSERT_EQ(rain->baseVertices.size(), 3u * 26 + 4);
    const float radii[3] = {3.0f, 7.0f, 11.0f};
    for (int i = 0; i < 3; ++i) {
        const render::DrawVertex* c = &rain->baseVertices[26 * i];
        EXPECT_EQ(c[0].x, radii[i]);
        EXPECT_EQ(c[0].z, 0.0f);
        EXPECT_EQ(c[0].y, -1.0f);
        EXPECT_EQ(c[1].y, 19.0f);
        EXPECT_EQ(c[0].v, 15.0f);
        EXPECT_EQ(c[1].v, 0.0f);
        // A quarter round: the pair j = 3 stands at -z (cos 90 = 0, -sin 90 = -1).
        EXPECT_NEAR(c[6].x, 0.0f, 1e-5f);
        EXPECT_NEAR(c[6].z, -radii[i], 1e-5f);
        EXPECT_NEAR(c[6].u, 25.0f, 1e-5f);
        EXPECT_NEAR(c[24].x, radii[i], 1e-5f);  // the last pair closes the round
        EXPECT_NEAR(c[24].u, 100.0f, 1e-4f);
        for (int k = 0; k < 26; ++k) {
            EXPECT_EQ(c[k].color, 0xFFFFFFFFu);
        }
    }
    const render::DrawVertex* g = &rain->baseVertices[78];
    EXPECT_EQ(g[0].x, -7.5f);
    EXPECT_EQ(g[3].x, 7.5f);  // 15 wide
    EXPECT_EQ(g[3].z, 7.5f);
    EXPECT_EQ(g[2].u, 15.0f);
    // Two triangles for each of 12 segments make 72 indices per cylinder.
    EXPECT_EQ(rain->cylinderIndices.size(), 3u * 24 * 3);
    EXPECT_EQ(rain->cylinderIndices[0], 0);
    EXPECT_EQ(rain->cylinderIndices[24 * 3], 26);  // the second cylinder's first triangle
    EXPECT_EQ(rain->groundIndices[0], 78);

    render::RenderWorld world;
    Rain::update(rain.get(), 0.0f, Vec3());
    Rain::draw(rain.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 2u);
    const render::DrawRecord& cylinders = world.drawRecords[0];
    EXPECT_EQ(cylinders.material->texture, &drops);
    // All 3 x 26 + 4 vertices are counted, as the buffer is shared with the ground.
    EXPECT_EQ(cylinders.vertexCount, 82);
    EXPECT_EQ(cylinders.indexCount, 216);
    EXPECT_EQ(cylinders.pass, 2);
    EXPECT_EQ(cylinders.order, 3);
    EXPECT_EQ(world.drawRecords[1].vertices, cylinders.vertices);
}

TEST(Rain, SegmentsBelowOneCountAsOne) {
    Rain::Handle rain = Rain::create();
    // Zero segments become one: two pairs, at 0 and 2 pi, in the same place.
    Rain::build(rain.get(), 0.0f, 1.0f, 1.0f, 0.0f, 1, 0, nullptr, nullptr);
    EXPECT_EQ(rain->verticesPerCylinder, 4);
    EXPECT_EQ(rain->cylinderIndices.size(), 6u);
    EXPECT_NEAR(rain->baseVertices[2].x, 1.0f, 1e-6f);  // the pair at 2 pi
    EXPECT_EQ(rain->baseVertices[2].u, 100.0f);
}

TEST(Rain, SplashFramesCycleAtTheSpeed) {
    gl::Texture a, b, c;
    Rain::Handle rain = Rain::create();
    Rain::build(rain.get(), 0.0f, 5.0f, 1.0f, 1.0f, 1, 4, nullptr, nullptr);
    Rain::setSplashTextures(rain.get(), &a, &b, &c);
    // At speed 2 a round of three frames lasts half a second, so the frame is the whole part of
    // time x 6, modulo 3, plus 1: 0.3 gives 1.8 and frame 2, 0.5 gives 3 and frame 1 again.
    const struct {
        float time;
        int frame;
        gl::Texture* texture;
    } cases[] = {{0.0f, 1, &a}, {0.1f, 1, &a}, {0.2f, 2, &b}, {0.3f, 2, &b}, {0.4f, 3, &c}, {0.5f, 1, &a}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.time);
        Rain::update(rain.get(), k.time, Vec3());
        EXPECT_EQ(rain->splashFrame, k.frame);
        render::RenderWorld world;
        Rain::draw(rain.get(), world);
        EXPECT_EQ(world.drawRecords.back().material->texture, k.texture);
    }
}

TEST(Rain, TextureScrollsAndTheGroundStaysInTheWorld) {
    Rain::Handle rain = Rain::create();
    Rain::build(rain.get(), 0.0f, 5.0f, 3.0f, 1.0f, 1, 4, nullptr, nullptr);
    Rain::setSpeed(rain.get(), 0.5f);
    // 0.5 s at speed 0.5 scrolls by -0.25, which looks the same as +0.75 on a repeating texture.
    Rain::update(rain.get(), 0.5f, Vec3());
    EXPECT_EQ(rain->scroll, -0.25f);
    EXPECT_EQ(rain->vertices[0].v, 15.75f);  // wrapped: + 0.75
    EXPECT_EQ(rain->vertices[1].v, 0.75f);
    // Moving by a fifteenth of the ground's width of 15 shifts its texture by exactly one repeat.
    Rain::update(rain.get(), 0.5f, Vec3(1.0f, 0.0f, 0.5f));
    EXPECT_NEAR(rain->groundU, 1.0f, 1e-6f);
    EXPECT_NEAR(rain->groundV, 0.5f, 1e-6f);
    // One cylinder of 4 segments takes 2 x 5 = 10 vertices, so the ground starts here. Its u has
    // moved by a full repeat and wraps to 0.
    const render::DrawVertex& g = rain->vertices[10];
    EXPECT_NEAR(g.u, 0.0f, 1e-5f);
    EXPECT_NEAR(g.v, 0.5f, 1e-5f);
    EXPECT_EQ(rain->transform[12], 1.0f);
    EXPECT_EQ(rain->transform[14], 0.5f);
}

TEST(Rain, CountsPastSixteenBitIndicesAreCut) {
    test::LogCapture log;
    Rain::Handle rain = Rain::create();
    Rain::build(rain.get(), 0.0f, 5.0f, 1.0f, 0.1f, 3000, 12, nullptr, nullptr);
    // One more cylinder would bring the total to 65550, past the 65536 vertices that 16 bits can
    // number.
    EXPECT_EQ(rain->count, 2520);  // 2520 x 26 + 4 = 65524
    EXPECT_EQ(rain->vertices.size(), 65524u);
    EXPECT_EQ(rain->groundIndices[0], 65520);
    EXPECT_EQ(log.count("rain: 3000 cylinders of 12 segments pass 16-bit indices, drawing 2520"), 1u);
    // A count exactly at the limit is not cut, so the log gains no line.
    Rain::build(rain.get(), 0.0f, 5.0f, 1.0f, 0.1f, 2520, 12, nullptr, nullptr);
    EXPECT_EQ(log.count("rain:"), 1u);
}

// A stage file's segment count is bounded before the vertices per cylinder are worked out: a
// cylinder too big for 16-bit indices draws none, whatever the count.
TEST(Rain, SegmentsPastSixteenBitIndicesDrawNoCylinder) {
    test::LogCapture log;
    Rain::Handle rain = Rain::create();
    // 32766 segments need 65534 vertices, and the ground's four no longer fit. For the two larger
    // counts 2 x (segments + 1) would overflow an int.
    for (const int segments : {32766, 1 << 30, 2147483647}) {
        Rain::build(rain.get(), 0.0f, 5.0f, 1.0f, 0.1f, 2, segments, nullptr, nullptr);
        EXPECT_EQ(rain->count, 0) << segments;
        EXPECT_EQ(rain->vertices.size(), 4u) << segments;
        EXPECT_EQ(log.count(fmt::format("rain: 2 cylinders of {} segments pass 16-bit indices, drawing 0", segments)),
                  1u)
            << log.text();
    }
    Rain::build(rain.get(), 0.0f, 5.0f, 1.0f, 0.1f, 1, 32765, nullptr, nullptr);  // 65532 + 4 vertices fit
    EXPECT_EQ(rain->count, 1);
    EXPECT_EQ(rain->vertices.size(), 65536u);
}

}  // namespace
}  // namespace vexa::fx
