#include "render/pipeline/classic_pipeline.h"

#include "pipeline_fixture.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"
#include "test_geometry.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vexa::render {
namespace {

using test::kFull;
using test::kTolerance;
using test::kWhite;
using test::Rect;
using test::Rgba;

constexpr int kPipelineWidth = 70;
constexpr int kPipelineHeight = 20;

class ClassicPipelineTest : public test::PipelineFixture<kPipelineWidth, kPipelineHeight> {
protected:
    Rgba centre() { return draw().at(kPipelineWidth / 2, kPipelineHeight / 2); }
    // Red fog from start to end eye depth.
    void redFog(float start, float end) {
        world.fogEnabled = true;
        world.fogColor = {1.0f, 0.0f, 0.0f};
        world.fogStart = start;
        world.fogEnd = end;
    }
};

// A lit white material facing the viewer: only the lights (and the global ambient) colour it.
scene::Material litWhiteMaterial() {
    scene::Material material;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = 1.0f;
    return material;
}

Light greyDirectional(float level) {
    Light light;
    light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = level;
    light.specular[0] = light.specular[1] = light.specular[2] = 0.0f;
    return light;
}

TEST_F(ClassicPipelineTest, EmptyWorldDrawsTheClearColour) {
    const RenderWorld fresh;
    test::Image frame = draw();
    EXPECT_TRUE(test::imageNear(frame, test::Image::filled(kPipelineWidth, kPipelineHeight, {0, 0, 0, 255}), 0,
                                "empty_world_black"));

    world.clearColor[0] = 0.0f;
    world.clearColor[1] = 0.5f;
    world.clearColor[2] = 1.0f;
    frame = draw();
    EXPECT_TRUE(test::imageNear(frame, test::Image::filled(kPipelineWidth, kPipelineHeight, {0, 128, 255, 255}), 1,
                                "empty_world"));

    // Without the colour clear the previous frame's pixels stay.
    world.clearColor[0] = 1.0f;
    world.clearColorEnabled = false;
    frame = draw();
    EXPECT_TRUE(test::imageNear(frame, test::Image::filled(kPipelineWidth, kPipelineHeight, {0, 128, 255, 255}), 1,
                                "no_colour_clear"));
}

TEST_F(ClassicPipelineTest, OnlyTheFirstEightEnabledLightsCount) {
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    const scene::Material material = litWhiteMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    Light off = greyDirectional(1.0f);
    off.enabled = 0;
    world.lights = {off, off};
    for (int i = 0; i < 9; ++i) {
        world.lights.push_back(greyDirectional(0.1f));
    }
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {204, 204, 204, 255}, kTolerance, "eight_lights"));

    world.lights.resize(2 + 3);
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {77, 77, 77, 255}, kTolerance, "three_lights"));
}

TEST_F(ClassicPipelineTest, PointLightBeyondItsRangeAddsNothing) {
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    const scene::Material material = litWhiteMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    Light point = greyDirectional(0.5f);
    point.type = 1;
    point.position = {0.0f, 0.0f, -10.0f};
    point.ambient[0] = point.ambient[1] = point.ambient[2] = 0.25f;
    point.range = 5.0f;
    world.lights = {point};
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 0, 255}, kTolerance, "point_out_of_range"));

    world.lights[0].range = 20.0f;
    // Ambient 0.25, and diffuse 0.5 at n.l close to 1 at the centre.
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {191, 191, 191, 255}, kTolerance, "point_in_range"));
}

TEST_F(ClassicPipelineTest, SpotLightConeAndFalloff) {
    // Lighting is per vertex: every corner of the rectangle sees the spot 54.7 degrees off its
    // axis (rho = 0.577) with n.l = 0.577, so the whole rectangle takes one value.
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    const scene::Material material = litWhiteMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    struct Case {
        float theta;
        float phi;
        uint8_t level;
    };
    const Case cases[] = {
        {2.2f, 2.4f, 147},  // inside the inner cone: n.l alone
        {1.6f, 1.8f, 0},    // outside the outer cone
        {1.6f, 2.2f, 75},   // between: (0.577 - cos 1.1) / (cos 0.8 - cos 1.1) = 0.509 of it
    };
    for (const Case& c : cases) {
        Light spot = greyDirectional(1.0f);
        spot.type = 2;
        spot.position = {0.0f, 0.0f, -1.0f};
        spot.theta = c.theta;
        spot.phi = c.phi;
        world.lights = {spot};
        EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {c.level, c.level, c.level, 255}, kTolerance, "spot"))
            << c.theta << " " << c.phi;
    }
}

TEST_F(ClassicPipelineTest, AlphaReferenceIsRaisedToSixteen) {
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    scene::Material material = litWhiteMaterial();
    material.blend = 1;
    material.diffuse[3] = 12.0f / 255.0f;  // between the material's 8/255 and 16/255
    material.alphaRef = 8.0f / 255.0f;
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    world.lights = {greyDirectional(1.0f)};
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 0, 255}, kTolerance, "alpha_ref_raised"));

    pipeline->emulate16BitTextureAlpha = false;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {255, 255, 255, 255}, kTolerance, "alpha_ref_as_given"));
}

TEST_F(ClassicPipelineTest, LinearFog) {
    const uint8_t blue[4] = {0, 0, 255, 255};
    const auto mesh = test::makeRectMesh({-1, -1, 1, 1, 0.5f}, blue);
    scene::Material material = test::unlitMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    redFog(0.0f, 2.0f);
    // Eye depth 0.5: f = (2 - 0.5) / 2 = 0.75 of the surface, a quarter of fog.
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {64, 0, 191, 255}, kTolerance, "fog"));

    material.fog = false;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 255, 255}, kTolerance, "fog_off_material"));
    material.fog = true;
    world.fogEnabled = false;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 255, 255}, kTolerance, "fog_off_world"));
}

// One surface from before the fog's start (eye depth 0.1 on its left edge) to past its end (0.9
// on its right): the fog is clamped pixel by pixel, so a quarter of the way across (depth 0.3) is
// half fog and three quarters across (depth 0.7) all fog. Clamped at the corners instead, the two
// would be a quarter and three quarters fogged.
TEST_F(ClassicPipelineTest, FogIsClampedPerPixelAcrossALongSurface) {
    const uint8_t blue[4] = {0, 0, 255, 255};
    std::vector<scene::Vertex> vertices = test::rectVertices({-1, -1, 1, 1, 0.0f}, blue, 0);
    const float depths[4] = {0.1f, 0.1f, 0.9f, 0.9f};  // bottom-left, top-left, top-right, bottom-right
    for (int i = 0; i < 4; ++i) {
        vertices[size_t(i)].position[2] = depths[i];
    }
    const auto mesh = test::makeMesh(vertices, {0, 1, 2, 0, 2, 3}, false, true, false);
    scene::Material material = test::unlitMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    redFog(0.2f, 0.4f);
    const auto image = draw();
    EXPECT_TRUE(test::pixelNear(image, 17, 10, {128, 0, 128, 255}, 12, "fog_long_half"));
    EXPECT_TRUE(test::pixelNear(image, 52, 10, {255, 0, 0, 255}, kTolerance, "fog_long_full"));
}

TEST_F(ClassicPipelineTest, FrontFacesAreClockwiseAndTwoSidedDrawsBoth) {
    // The same rectangle wound counter-clockwise: a back face.
    std::vector<scene::Vertex> vertices = test::rectVertices(kFull, kWhite);
    const auto back = test::makeMesh(vertices, {0, 2, 1, 0, 3, 2}, false, true, false);
    const auto front = test::makeMesh(vertices, {0, 1, 2, 0, 2, 3}, false, true, false);
    scene::Material material = test::unlitMaterial();
    world.meshInstances.push_back(test::instanceOf(*back, &material));
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 0, 255}, 0, "back_face_culled"));

    material.twoSided = true;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {255, 255, 255, 255}, 0, "two_sided"));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling is on again after the instances";

    material.twoSided = false;
    world.meshInstances = {test::instanceOf(*front, &material)};
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {255, 255, 255, 255}, 0, "front_face"));
}

TEST_F(ClassicPipelineTest, PassOrderAndTheSecondPass) {
    // Seven strips; item i covers strips i and i + 1 at the same depth, so each strip shows the
    // later of its two items. The second-pass item lies behind the scene: only the depth clear
    // lets it show.
    auto strip = [](int first, float z) {
        const float w = 2.0f / 7.0f;
        return Rect{-1.0f + w * first, -1.0f, -1.0f + w * (first + 2), 1.0f, z};
    };
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    const uint8_t grey[4] = {128, 128, 128, 255};
    const auto mesh0 = test::makeRectMesh(strip(0, 0.0f), red);
    const auto mesh1 = test::makeRectMesh(strip(3, 0.0f), green);
    const auto second = test::makeRectMesh(strip(5, 0.9f), grey);
    const test::TestRecord record0 = test::makeRectRecord(strip(1, 0.0f), 0xFF0000FF);  // blue
    const test::TestRecord record1 = test::makeRectRecord(strip(2, 0.0f), 0xFFFFFF00);  // yellow
    const test::TestRecord record2 = test::makeRectRecord(strip(4, 0.0f), 0xFFFF00FF);  // magenta
    const scene::Material material = test::unlitMaterial();
    // Appended out of order: the pipeline's passes decide.
    world.drawRecords = {test::recordOf(record2, &material, 2), test::recordOf(record1, &material, 1),
                         test::recordOf(record0, &material, 0)};
    world.meshInstances = {test::instanceOf(*mesh1, &material, 1), test::instanceOf(*mesh0, &material, 0)};
    world.secondMeshInstances = {test::instanceOf(*second, &material, 0)};

    const test::Image frame = draw();
    const Rgba expected[7] = {{255, 0, 0, 255},   {0, 0, 255, 255},     {255, 255, 0, 255}, {0, 255, 0, 255},
                              {255, 0, 255, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(test::pixelNear(frame, i * 10 + 5, 10, expected[i], kTolerance, "pass_order")) << "strip " << i;
    }
    EXPECT_EQ(pipeline->drawCalls, 6);
    EXPECT_EQ(pipeline->triangles, 12);
    EXPECT_TRUE(pipeline->softwareFlush) << "llvmpipe is a software renderer";
}

// Records in a row with one material are drawn in one call, each still placed by its own world
// matrix; a record with another material between ends the run, and the order holds: every record
// covers its strip and the next at one depth, so each strip shows the later of its two records.
TEST_F(ClassicPipelineTest, RecordsInARowShareADrawAndKeepTheirOrder) {
    const float w = 2.0f / 7.0f;
    const test::TestRecord blue = test::makeRectRecord({-1.0f, -1.0f, -1.0f + 2 * w, 1.0f, 0.0f}, 0xFF0000FF);
    const test::TestRecord yellow = test::makeRectRecord({-1.0f, -1.0f, -1.0f + 2 * w, 1.0f, 0.0f}, 0xFFFFFF00);
    const scene::Material material = test::unlitMaterial();
    const scene::Material other = test::unlitMaterial();
    const auto at = [&](const test::TestRecord& geometry, const scene::Material* m, int strip) {
        render::DrawRecord record = test::recordOf(geometry, m, 0);
        record.world[12] = w * float(strip);  // moved right by whole strips
        return record;
    };
    // Strips 0-5: blue, yellow, blue, yellow (the other material), blue, blue.
    world.drawRecords = {at(blue, &material, 0), at(yellow, &material, 1), at(blue, &material, 2),
                         at(yellow, &other, 3), at(blue, &material, 4), at(blue, &material, 5)};
    const test::Image frame = draw();
    const Rgba blueRgba{0, 0, 255, 255};
    const Rgba yellowRgba{255, 255, 0, 255};
    const Rgba expected[6] = {blueRgba, yellowRgba, blueRgba, yellowRgba, blueRgba, blueRgba};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(test::pixelNear(frame, i * 10 + 5, 10, expected[i], kTolerance, "record_batch")) << "strip " << i;
    }
    EXPECT_EQ(pipeline->drawCalls, 3);
    EXPECT_EQ(pipeline->triangles, 12);
}

// A 2x1 texture: transparent red, opaque blue.
std::unique_ptr<gl::Texture> redBlueTexture(bool mipmaps) {
    const uint8_t pixels[8] = {255, 0, 0, 0, 0, 0, 255, 255};
    auto texture = std::make_unique<gl::Texture>();
    texture->create(2, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels, gl::TextureDesc{mipmaps, true, true});
    return texture;
}

// init proves the program with its fullest case only; prepare builds the cases the frame's items
// draw with under its lights before the frame, on this thread, and each case once; a frame drawn
// without prepare builds the case it meets and draws as the prepared one does.
TEST_F(ClassicPipelineTest, CasesAreBuiltForTheItemsAndLightsAFrameUsesOnce) {
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 1);
    float progress = 0.0f;
    world.lights = {greyDirectional(0.3f), greyDirectional(0.2f)};
    EXPECT_TRUE(pipeline->prepare(world, progress));
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 1) << "a frame without a 3D item needs no case";
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    const scene::Material material = litWhiteMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    const int threadBuilds = gl::programsBuiltOnThisThread();
    EXPECT_TRUE(pipeline->prepare(world, progress));
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 2);
    EXPECT_EQ(gl::programsBuiltOnThisThread(), threadBuilds + 1);
    const test::Image prepared = draw();
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 2) << "the frame drew with the prepared case";
    EXPECT_TRUE(pipeline->prepare(world, progress));
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 2) << "a built case is not built again";

    // Each case an item draws with: a record with the same lights and material shares the mesh's
    // case; a blended texture without mipmaps takes the alpha-weighted filter's; a sphere map its
    // own.
    const test::TestRecord record = test::makeRectRecord(kFull, 0xFFFFFFFF);
    world.drawRecords = {test::recordOf(record, &material, 0)};
    EXPECT_TRUE(pipeline->prepare(world, progress));
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 2);
    const auto texture = redBlueTexture(false);
    scene::Material weighted = material;
    weighted.texture = texture.get();
    weighted.blend = 2;
    weighted.alphaSource = 0;
    scene::Material sphere = material;
    sphere.sphereMap = true;
    world.meshInstances.push_back(test::instanceOf(*mesh, &weighted));
    world.meshInstances.push_back(test::instanceOf(*mesh, &sphere));
    EXPECT_TRUE(pipeline->prepare(world, progress));
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 4);
    draw();
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 4) << "the frame drew with the prepared cases";

    // The second pass's lights follow the scene's: its items' cases are prepared with them.
    world.meshInstances.resize(1);
    world.drawRecords.clear();
    world.secondMeshInstances.push_back(test::instanceOf(*mesh, &material));
    world.secondLights = {greyDirectional(0.1f)};
    EXPECT_TRUE(pipeline->prepare(world, progress));
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 5);
    draw();
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 5);

    // A fresh pipeline drawing the first frame without prepare builds the one case it draws with.
    world.secondMeshInstances.clear();
    world.secondLights.clear();
    pipeline = std::make_unique<ClassicPipeline>();
    ASSERT_TRUE(pipeline->init());
    const test::Image unprepared = draw();
    EXPECT_EQ(pipeline->meshPrograms.builtCount(), 2);
    EXPECT_TRUE(test::imageNear(unprepared, prepared, 0, "unprepared_case"));
    EXPECT_TRUE(test::pixelNear(prepared, 35, 10, {128, 128, 128, 255}, kTolerance, "two_lights"));
}

TEST_F(ClassicPipelineTest, RecordColoursAreArgbAndModelColoursRgba) {
    const uint8_t rgbaRed[4] = {255, 0, 0, 255};
    const auto mesh = test::makeRectMesh({-1, -1, 0, 1, 0}, rgbaRed);
    // Red at half alpha, blended over the blue clear colour: the alpha byte is read too.
    const test::TestRecord record = test::makeRectRecord({0, -1, 1, 1, 0}, 0x80FF0000);
    const scene::Material material = test::unlitMaterial();
    scene::Material blended = test::unlitMaterial();
    blended.blend = 2;
    world.meshInstances = {test::instanceOf(*mesh, &material)};
    world.drawRecords = {test::recordOf(record, &blended, 0)};
    world.clearColor[2] = 1.0f;
    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 17, 10, {255, 0, 0, 255}, kTolerance, "model_rgba"));
    EXPECT_TRUE(test::pixelNear(frame, 52, 10, {128, 0, 127, 255}, kTolerance, "record_argb"));
}

TEST_F(ClassicPipelineTest, RecordBuffersGrowToTwiceTheNeed) {
    EXPECT_EQ(pipeline->vertexBuffer.size, ClassicPipeline::kInitialVertexBytes);
    EXPECT_EQ(pipeline->indexBuffer.size, ClassicPipeline::kInitialIndexBytes);
    // 3,000 vertices (a strip of 1,500 quads) and 4,497 x 2 indices.
    test::TestRecord big;
    for (int i = 0; i < 1500; ++i) {
        const float x0 = -1.0f + 2.0f * i / 1500.0f;
        const float x1 = -1.0f + 2.0f * (i + 1) / 1500.0f;
        big.vertices.push_back({x0, -1.0f, 0.0f, 0xFF00FF00, 0, 0});
        big.vertices.push_back({x0, 1.0f, 0.0f, 0xFF00FF00, 0, 0});
        if (i > 0) {
            const uint16_t a = uint16_t(2 * i - 2);
            big.indices.insert(big.indices.end(), {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3),
                                                   uint16_t(a + 2)});
        }
        (void)x1;
    }
    ASSERT_EQ(big.vertices.size(), 3000u);
    const scene::Material material = test::unlitMaterial();
    world.drawRecords = {test::recordOf(big, &material, 0)};
    const test::Image frame = draw();
    EXPECT_EQ(pipeline->vertexBuffer.size, 144000);
    EXPECT_EQ(pipeline->indexBuffer.size, int64_t(4 * big.indices.size()));
    EXPECT_TRUE(test::pixelNear(frame, 35, 10, {0, 255, 0, 255}, kTolerance, "big_record"));

    // A smaller record reuses the grown buffer.
    const test::TestRecord small = test::makeRectRecord(kFull, 0xFF0000FF);
    world.drawRecords = {test::recordOf(small, &material, 0)};
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 255, 255}, kTolerance, "small_record"));
    EXPECT_EQ(pipeline->vertexBuffer.size, 144000);
}

TEST_F(ClassicPipelineTest, IncompleteInstancesAndRecordsAreSkipped) {
    const auto mesh = test::makeRectMesh(kFull, kWhite);
    const scene::Material material = test::unlitMaterial();
    const test::TestRecord record = test::makeRectRecord(kFull, 0xFFFFFFFF);
    MeshInstance noMaterial = test::instanceOf(*mesh, nullptr);
    MeshInstance noPrimitive = test::instanceOf(*mesh, &material);
    noPrimitive.primitive = nullptr;
    world.meshInstances = {noMaterial, noPrimitive};
    DrawRecord noVertices = test::recordOf(record, &material, 0);
    noVertices.vertices = nullptr;
    DrawRecord noIndices = test::recordOf(record, &material, 0);
    noIndices.indexCount = 0;
    world.drawRecords = {test::recordOf(record, nullptr, 0), noVertices, noIndices};
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 0, 255}, 0, "skipped"));
    EXPECT_EQ(pipeline->drawCalls, 0);
}

TEST_F(ClassicPipelineTest, RigidSkinningFollowsTheDominantJointInsideTheInstancesBones) {
    // Vertices around the left third; bone 1 moves them right into the centre.
    const Rect left{-1.0f, -1.0f, -0.4f, 1.0f, 0.0f};
    Mat4 bones[2];
    bones[1][12] = 0.7f;
    const scene::Material material = test::unlitMaterial();
    struct Case {
        uint32_t joint;
        int boneCount;
        bool movedRight;
    };
    // Joints past the instance's bones, or past the 64 the shader holds, take its last bone.
    const Case cases[] = {{0, 2, false}, {1, 2, true}, {5, 2, true}, {200, 2, true}, {70, 1, false}};
    for (const Case& c : cases) {
        const auto mesh = test::makeRectMesh(left, kWhite, false, c.joint, true);
        MeshInstance instance = test::instanceOf(*mesh, &material);
        instance.bones = bones;
        instance.boneCount = c.boneCount;
        world.meshInstances = {instance};
        const test::Image frame = draw();
        const std::string name = "skinning_joint_" + std::to_string(c.joint);
        const Rgba white{255, 255, 255, 255};
        const Rgba black{0, 0, 0, 255};
        EXPECT_TRUE(test::pixelNear(frame, 35, 10, c.movedRight ? white : black, 0, name)) << c.joint;
        EXPECT_TRUE(test::pixelNear(frame, 5, 10, c.movedRight ? black : white, 0, name)) << c.joint;
    }
}

}  // namespace
}  // namespace vexa::render

namespace vexa::render {
namespace {

// A 2 x 1 texture: transparent red, opaque blue; sampled half-way between the two.
TEST_F(ClassicPipelineTest, AlphaWeightedFilteringOfBlendedTexturesWithoutMipmaps) {
    const auto mesh = test::makeRectMesh(kFull, kWhite);
    scene::Material material = test::unlitMaterial();
    material.blend = 2;
    material.alphaSource = 0;
    const auto plain = redBlueTexture(false);
    material.texture = plain.get();
    world.meshInstances = {test::instanceOf(*mesh, &material)};
    // Half alpha over black; the transparent red texel lends no colour.
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 128, 255}, 3, "alpha_weighted"));

    // With mipmaps the ordinary filter mixes the colours.
    const auto mipmapped = redBlueTexture(true);
    material.texture = mipmapped.get();
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {64, 0, 64, 255}, 3, "ordinary_filter"));
}

TEST_F(ClassicPipelineTest, TheVariant2001IsDrawnInsteadAndNoTexcoordsMeanNoTexture) {
    const auto mesh = test::makeRectMesh(kFull, kWhite);
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    gl::Texture original;
    original.create(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, red, gl::TextureDesc{});
    gl::Texture variant;
    variant.create(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, green, gl::TextureDesc{});
    scene::Material material = test::unlitMaterial();
    material.texture = &original;
    world.meshInstances = {test::instanceOf(*mesh, &material)};
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {255, 0, 0, 255}, 0, "texture"));
    original.variant2001 = &variant;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 255, 0, 255}, 0, "variant_2001"));
    mesh->primitive.hasTexcoords = false;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {255, 255, 255, 255}, 0, "no_texcoords"));
}

TEST_F(ClassicPipelineTest, ColourAndAlphaSources) {
    const uint8_t texel[4] = {0, 255, 0, 255};
    gl::Texture green;
    green.create(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, texel, gl::TextureDesc{});
    scene::Material material;
    material.lighting = true;  // no normals: the vertex colour (here red) is the diffuse colour
    const uint8_t red[4] = {255, 0, 0, 255};
    const auto redMesh = test::makeRectMesh(kFull, red);
    material.texture = &green;
    world.meshInstances = {test::instanceOf(*redMesh, &material)};
    material.colorOp = 0;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 0, 0, 255}, 0, "texture_times_diffuse"));
    material.colorOp = 1;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {0, 255, 0, 255}, 0, "texture_only"));
    material.colorOp = 2;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {255, 0, 0, 255}, 0, "diffuse_only"));
    material.colorOp = 5;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {255, 0, 0, 255}, 0, "past_2_diffuse_only"));

    // Alpha from the texture factor, blended over black.
    material.blend = 2;
    material.alphaSource = 2;
    material.textureFactor = 0x40FFFFFF;
    EXPECT_TRUE(test::pixelNear(draw(), 35, 10, {64, 0, 0, 255}, 2, "factor_alpha"));
}

// Each alpha source with and without a texture, scaled or not, blended over black: the pixel takes
// the texture's alpha only where the source reads it. Then the alpha test: a tested material's
// pixel below the reference is dropped, an untested one's is kept however low its alpha.
TEST_F(ClassicPipelineTest, AlphaSourcesScaleAndTestWithAndWithoutTexture) {
    const uint8_t texel[4] = {0, 255, 0, 64};
    gl::Texture green;
    green.create(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, texel, gl::TextureDesc{});
    const uint8_t halfRed[4] = {255, 0, 0, 128};
    const auto mesh = test::makeRectMesh(kFull, halfRed);
    scene::Material material = test::unlitMaterial();
    material.colorOp = 1;                  // the texture's colour alone: green, or white without one
    material.blend = 2;
    material.textureFactor = 0xC0FFFFFF;   // alpha 192
    render::MeshInstance instance = test::instanceOf(*mesh, &material);
    const struct {
        uint8_t source;
        bool textured;
        float scale;
        int alpha;  // expected, of 255
    } cases[] = {
        {0, true, 1.0f, 64},  {0, false, 1.0f, 255}, {1, true, 1.0f, 128},  {1, false, 1.0f, 128},
        {2, true, 1.0f, 192}, {2, false, 1.0f, 192}, {3, true, 1.0f, 48},   {3, false, 1.0f, 192},
        {0, true, 0.5f, 32},  {1, false, 0.5f, 64},  {2, true, 0.25f, 48},  {3, true, 0.5f, 24},
        {7, true, 1.0f, 48},  {7, false, 1.0f, 192},  // past 3: the texture's alpha times the factor's
    };
    for (const auto& c : cases) {
        material.alphaSource = c.source;
        material.texture = c.textured ? &green : nullptr;
        instance.alphaScale = c.scale;
        world.meshInstances = {instance};
        const std::string name = "alpha_source_" + std::to_string(c.source) + (c.textured ? "_textured" : "");
        const uint8_t shown = uint8_t(c.alpha);
        const Rgba expected = c.textured ? Rgba{0, shown, 0, 255} : Rgba{shown, shown, shown, 255};
        EXPECT_TRUE(test::pixelNear(draw(), 35, 10, expected, 2, name)) << name << " scale " << c.scale;
    }

    material.alphaSource = 0;
    material.texture = &green;
    instance.alphaScale = 1.0f;
    world.meshInstances = {instance};
    const struct {
        uint8_t blend;
        bool alphaTest;
        float alphaRef;
        Rgba expected;
    } tests[] = {
        {1, false, 0.5f, {0, 0, 0, 255}},    // alpha-tested by its blend mode: 64 < 128, dropped
        {1, false, 0.2f, {0, 255, 0, 255}},  // 64 passes 51; not blended
        {2, true, 0.5f, {0, 0, 0, 255}},     // blended and tested
        {2, false, 0.5f, {0, 64, 0, 255}},   // blended, untested: kept
        {0, false, 0.9f, {0, 255, 0, 255}},  // opaque, untested: kept
    };
    for (const auto& t : tests) {
        material.blend = t.blend;
        material.alphaTest = t.alphaTest;
        material.alphaRef = t.alphaRef;
        EXPECT_TRUE(test::pixelNear(draw(), 35, 10, t.expected, 2, "alpha_test"))
            << "blend " << int(t.blend) << " test " << t.alphaTest << " ref " << t.alphaRef;
    }
}

}  // namespace
}  // namespace vexa::render
