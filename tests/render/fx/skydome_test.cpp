/*
 * Checks the sky dome, a cap of a sphere built as rings of vertices below an apex. build turns the
 * parameters into vertices and indices, and draw adds a single record that carries the placement
 * matrix. The expected counts follow from n rings having 4n columns each, plus one that repeats
 * the first.
 */
#include "render/fx/skydome.h"

#include "gl/texture.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::fx {
namespace {

SkydomeParams shape(int rings, float sweep) {
    SkydomeParams p;
    p.numSubdiv = rings;
    p.vertSweep = sweep;
    p.radius = 1.0f;
    p.heightScale = 1.0f;
    p.textureScaleU = 2.0f;
    p.textureScaleV = 3.0f;
    return p;
}

TEST(Skydome, OneRingIsAFan) {
    // Ring counts below one are raised to one: an apex and 4 + 1 rim vertices.
    for (int rings : {0, 1, -5}) {
        SCOPED_TRACE(rings);
        Skydome::Handle dome = Skydome::create();
        Skydome::build(dome.get(), nullptr, Mat4(), shape(rings, 45.0f));
        EXPECT_EQ(dome->vertices.size(), 6u);
        const std::vector<uint16_t> fan = {0, 5, 4, 0, 4, 3, 0, 3, 2, 0, 2, 1};
        EXPECT_EQ(dome->indices, fan);
    }
}

TEST(Skydome, ThreeRingsAtSeventyDegrees) {
    gl::Texture sky;
    Mat4 placed;
    // The matrix goes into the record only; the vertices are moved by origin alone.
    placed[13] = 4.0f;
    SkydomeParams p = shape(3, 70.0f);
    p.origin = Vec3(1.0f, 2.0f, 3.0f);
    Skydome::Handle dome = Skydome::create();
    Skydome::build(dome.get(), &sky, placed, p);
    ASSERT_EQ(dome->vertices.size(), 40u);
    const render::DrawVertex& apex = dome->vertices[0];
    // A rim radius of 1 at 70 degrees gives a sphere of radius 1 / sin 70 = 1.0642, and the cap's
    // height is 1.0642 x (1 - cos 70) = 0.7002.
    EXPECT_NEAR(apex.y - 2.0f, 0.7002f, 1e-4f);
    EXPECT_EQ(apex.x, 1.0f);
    EXPECT_EQ(apex.u, 0.5f);
    EXPECT_EQ(apex.v, 0.0f);
    // The rim ring (j = 3) lies at the rim height with radius 1; its last column repeats the first.
    const render::DrawVertex* rim = &dome->vertices[1 + 2 * 13];
    for (int c = 0; c <= 12; ++c) {
        EXPECT_NEAR(rim[c].y, 2.0f, 1e-5f);
        EXPECT_NEAR(std::hypot(rim[c].x - 1.0f, rim[c].z - 3.0f), 1.0f, 1e-5f);
        EXPECT_NEAR(rim[c].u, float(c) * 2.0f / 12.0f, 1e-6f);
        EXPECT_EQ(rim[c].v, 3.0f);
    }
    // Exact equality matters: a difference in rounding could leave a crack at the seam.
    EXPECT_EQ(rim[12].x, rim[0].x);
    EXPECT_EQ(rim[12].z, rim[0].z);
    EXPECT_NEAR(rim[3].x, 2.0f, 1e-5f);  // a quarter round: +x
    EXPECT_NEAR(rim[0].z, 4.0f, 1e-5f);  // column 0 at +z
    // A fan of 12 triangles, then two bands between rings with 24 each: 180 indices in all.
    EXPECT_EQ(dome->indices.size(), 12u * 3 + 12u * (6 - 2) * 3);
    EXPECT_EQ(dome->indices[36], 1);  // the first strip: 1, 2, 14 ...
    EXPECT_EQ(dome->indices[37], 2);
    EXPECT_EQ(dome->indices[38], 14);

    render::RenderWorld world;
    Skydome::draw(dome.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 1u);
    const render::DrawRecord& r = world.drawRecords[0];
    EXPECT_EQ(r.pass, 1);
    EXPECT_EQ(r.order, 2);
    EXPECT_EQ(r.world[13], 4.0f);
    EXPECT_EQ(r.material->texture, &sky);
    EXPECT_EQ(r.material->name, "fx.skydome");
    EXPECT_EQ(r.vertexCount, 40);
    EXPECT_EQ(r.indexCount, int(dome->indices.size()));
}

TEST(Skydome, NinetyDegreesIsAHemisphere) {
    SkydomeParams p = shape(4, 120.0f);  // clamped to 90
    p.radius = 5.0f;
    Skydome::Handle dome = Skydome::create();
    Skydome::build(dome.get(), nullptr, Mat4(), p);
    // At 90 degrees the sphere's radius equals the rim's, so the apex stands 5 up.
    EXPECT_NEAR(dome->vertices[0].y, 5.0f, 1e-5f);
}

TEST(Skydome, NoSweepIsANearlyFlatCap) {
    Skydome::Handle dome = Skydome::create();
    Skydome::build(dome.get(), nullptr, Mat4(), shape(2, 0.0f));
    EXPECT_GE(dome->vertices[0].y, 0.0f);
    EXPECT_LT(dome->vertices[0].y, 1e-4f);
    const render::DrawVertex& rim = dome->vertices[1 + 9];  // ring 2, column 0
    EXPECT_NEAR(rim.z, 1.0f, 1e-2f);  // float precision on a sphere of radius 57296
    EXPECT_NEAR(rim.y, 0.0f, 1e-4f);
}

TEST(Skydome, RingsPastSixteenBitIndicesAreCut) {
    test::LogCapture log;
    Skydome::Handle dome = Skydome::create();
    Skydome::build(dome.get(), nullptr, Mat4(), shape(200, 60.0f));
    // 127 rings need 1 + 127 x 509 = 64644 vertices; 128 would need 1 + 128 x 513 = 65665, past 16
    // bits.
    EXPECT_EQ(dome->vertices.size(), 64644u);
    EXPECT_EQ(*std::max_element(dome->indices.begin(), dome->indices.end()), 64643);
    EXPECT_EQ(log.count("skydome: 200 rings pass 16-bit indices, drawing 127"), 1u);
}

TEST(Skydome, EmptyDrawsNothing) {
    Skydome::Handle dome = Skydome::create();
    render::RenderWorld world;
    Skydome::draw(dome.get(), world);
    EXPECT_TRUE(world.drawRecords.empty());
    Skydome::destroy(nullptr);
}

}  // namespace
}  // namespace vexa::fx
