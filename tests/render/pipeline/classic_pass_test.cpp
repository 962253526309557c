// The classic scene pass's roads beyond the basic pixel tests: where the overlay falls among the
// passes, the second pass's lights, specular highlights, sphere-mapped texture coordinates and
// skinned instances of more than 64 bones.
#include "render/pipeline/classic_pipeline.h"

#include "pipeline_fixture.h"
#include "support/gl/pixels.h"
#include "test_geometry.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa::render {
namespace {

using test::kFull;
using test::kTolerance;
using test::kWhite;
using test::Rect;
using test::Rgba;

// 4:3, so the overlay's 640 x 480 screen covers the frame exactly: 10 virtual units a pixel.
constexpr int kPassWidth = 64;
constexpr int kPassHeight = 48;

class ClassicPassTest : public test::PipelineFixture<kPassWidth, kPassHeight> {};

// A lit material that shows only what the lights give (no ambient).
scene::Material lightsOnlyMaterial() {
    scene::Material material;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = 0.0f;
    return material;
}

Light directional(float diffuse, float specular) {
    Light light;
    for (int c = 0; c < 3; ++c) {
        light.diffuse[c] = diffuse;
        light.specular[c] = specular;
    }
    return light;
}

// The overlay is drawn after record pass 2 and before the second pass: it hides the scene and
// is hidden by the second pass's meshes.
TEST_F(ClassicPassTest, TheOverlayFallsBetweenTheLastRecordPassAndTheSecondPass) {
    const scene::Material material = test::unlitMaterial();
    const test::TestRecord lastRecord = test::makeRectRecord(kFull, 0xFFFF00FF);  // magenta, pass 2
    const uint8_t grey[4] = {128, 128, 128, 255};
    const auto second = test::makeRectMesh({0.0f, -1.0f, 1.0f, 1.0f, 0.9f}, grey);  // the right half
    world.drawRecords = {test::recordOf(lastRecord, &material, 2)};
    world.secondMeshInstances = {test::instanceOf(*second, &material)};
    world.addQuad(nullptr, 0.0f, 0.0f, 480.0f, 480.0f, 0, 0, 1, 1);  // opaque white, the left 3/4

    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 8, 24, {255, 255, 255, 255}, kTolerance, "overlay_over_records"));
    EXPECT_TRUE(test::pixelNear(frame, 40, 24, {128, 128, 128, 255}, kTolerance, "second_pass_over_overlay"));
    EXPECT_TRUE(test::pixelNear(frame, 60, 24, {128, 128, 128, 255}, kTolerance, "second_pass_over_records"));
    world.secondMeshInstances.clear();
    EXPECT_TRUE(test::pixelNear(draw(), 60, 24, {255, 0, 255, 255}, kTolerance, "records_alone"));
}

// The second pass lights with the scene's lights followed by its own; without its own it keeps
// the scene's.
TEST_F(ClassicPassTest, TheSecondPassAddsItsLightsToTheScenes) {
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    const scene::Material material = lightsOnlyMaterial();
    world.secondMeshInstances = {test::instanceOf(*mesh, &material)};
    world.lights = {directional(0.25f, 0.0f)};
    EXPECT_TRUE(test::pixelNear(draw(), 32, 24, {64, 64, 64, 255}, kTolerance, "scene_lights"));
    world.secondLights = {directional(0.5f, 0.0f)};
    EXPECT_TRUE(test::pixelNear(draw(), 32, 24, {191, 191, 191, 255}, kTolerance, "scene_and_second_lights"));
    // The scene pass itself keeps only the scene's lights.
    world.meshInstances = world.secondMeshInstances;
    world.secondMeshInstances.clear();
    EXPECT_TRUE(test::pixelNear(draw(), 32, 24, {64, 64, 64, 255}, kTolerance, "scene_pass_lights"));
}

// A light straight behind the viewer gives the full highlight: light specular x material
// specular, added after the (black) diffuse; off without the material's switch or its power.
TEST_F(ClassicPassTest, SpecularHighlights) {
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    scene::Material material = lightsOnlyMaterial();
    material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = 0.0f;
    material.specular[0] = material.specular[1] = material.specular[2] = 0.5f;
    material.power = 8.0f;
    material.specularEnable = true;
    world.meshInstances = {test::instanceOf(*mesh, &material)};
    world.cameraPos = {0.0f, 0.0f, -1000.0f};  // far, so every vertex sees it straight ahead
    world.lights = {directional(0.0f, 1.0f)};
    EXPECT_TRUE(test::pixelNear(draw(), 32, 24, {128, 128, 128, 255}, kTolerance, "specular_on"));
    material.specularEnable = false;
    EXPECT_TRUE(test::pixelNear(draw(), 32, 24, {0, 0, 0, 255}, kTolerance, "specular_off"));
    material.specularEnable = true;
    material.power = 0.0f;
    EXPECT_TRUE(test::pixelNear(draw(), 32, 24, {0, 0, 0, 255}, kTolerance, "specular_without_power"));
}

// Sphere-mapped coordinates come from the view-space normal's x and y, used as they are: one
// normal gives one texel over the whole rectangle, and a negative x wraps round (repeat).
TEST_F(ClassicPassTest, SphereMappedCoordinatesFollowTheViewSpaceNormal) {
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // opaque red, opaque blue
    gl::Texture texture;
    texture.create(2, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels, gl::TextureDesc{false, false, true});  // repeat
    const auto mesh = test::makeRectMesh(kFull, kWhite, true);
    scene::Material material = test::unlitMaterial();
    material.texture = &texture;
    material.sphereMap = true;
    world.meshInstances = {test::instanceOf(*mesh, &material)};
    const Rgba red{255, 0, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    for (const float turn : {std::asin(0.25f), -std::asin(0.25f)}) {
        world.view = Mat4::rotation({0.0f, 1.0f, 0.0f}, turn);
        const float u = world.view.transformPoint({0.0f, 0.0f, -1.0f}).x;  // 0.25 or -0.25 (0.75 wrapped)
        const Rgba expected = u > 0.0f ? red : blue;
        const test::Image frame = draw();
        for (const int x : {20, 32, 44}) {
            EXPECT_TRUE(test::pixelNear(frame, x, 24, expected, kTolerance, "sphere_map")) << "u " << u << " x " << x;
        }
    }
    material.sphereMap = false;  // the vertices' own coordinates: red at the left, blue at the right
    world.view = Mat4();
    const test::Image plain = draw();
    EXPECT_TRUE(test::pixelNear(plain, 16, 24, red, 10, "vertex_uvs"));
    EXPECT_TRUE(test::pixelNear(plain, 47, 24, blue, 10, "vertex_uvs"));
}

// An instance with 70 bones sends the first 64: a joint past them takes bone 63, not its own.
TEST_F(ClassicPassTest, MoreThanSixtyFourBonesUseTheFirstSixtyFour) {
    const Rect left{-1.0f, -1.0f, -0.4f, 1.0f, 0.0f};
    std::vector<Mat4> bones(70);
    bones[63][12] = 0.7f;   // into the centre
    bones[65][12] = -5.0f;  // off the screen, were it sent
    const scene::Material material = test::unlitMaterial();
    struct Case {
        uint32_t joint;
        bool movedRight;
    };
    for (const Case& c : {Case{10, false}, Case{63, true}, Case{65, true}, Case{69, true}}) {
        const auto mesh = test::makeRectMesh(left, kWhite, false, c.joint, true);
        MeshInstance instance = test::instanceOf(*mesh, &material);
        instance.bones = bones.data();
        instance.boneCount = int(bones.size());
        world.meshInstances = {instance};
        const test::Image frame = draw();
        const Rgba white{255, 255, 255, 255};
        const Rgba black{0, 0, 0, 255};
        EXPECT_TRUE(test::pixelNear(frame, 32, 24, c.movedRight ? white : black, 0, "bones_64")) << c.joint;
        EXPECT_TRUE(test::pixelNear(frame, 4, 24, c.movedRight ? black : white, 0, "bones_64")) << c.joint;
    }
}

}  // namespace
}  // namespace vexa::render
