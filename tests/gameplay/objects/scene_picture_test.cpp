// A picture of stage1's street through the classic pipeline: the houses, the props, the
// machinery, the lamp's ray and a puddle, with a broken crate fading.
#include "render/render_world.h"
#include "stage_picture.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

struct ScenePicture : StagePicture {
    void SetUp() override {
        StagePicture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        stage->description =
            readStageDef(nlohmann::json::parse(readFile(packAssets() / "gamedata" / "stages" / "stage1.json")));
        stage->checkpoints = stage->description->checkpoints;
        ASSERT_TRUE(stage->loadScene());
        stage->setupProps();
    }
    Image draw(const char* name, const Vec3& eye, const Vec3& at) {
        render::RenderWorld world;
        world.view = Mat4::lookAt(eye, at, {0, 1, 0});
        world.projection = Mat4::perspective(0.9f, 0.75f, 0.1f, 200.0f);
        world.cameraPos = eye;
        world.ambient = {0.45f, 0.45f, 0.5f};
        world.clearColor[0] = 0.2f, world.clearColor[1] = 0.25f, world.clearColor[2] = 0.4f;
        render::Light sun;
        sun.direction = Vec3{-0.3f, -1.0f, 0.4f}.normalized();
        sun.diffuse[0] = 1.0f, sun.diffuse[1] = 0.95f, sun.diffuse[2] = 0.85f;
        world.lights.push_back(sun);
        stage->drawScene(world);
        pipeline->render(world, 640, 480);
        Image image = readPixels(640, 480);
        writePng(imageOutputDir() / name, image);
        return image;
    }
    static int differing(const Image& a, const Image& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) {
                if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 8) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }
    static size_t colours(const Image& image) {
        std::set<uint32_t> seen;
        for (int y = 0; y < image.height; y += 4) {
            for (int x = 0; x < image.width; x += 4) {
                const Rgba p = image.at(x, y);
                seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        }
        return seen.size();
    }
};

TEST_F(ScenePicture, TheStreetWithItsProps) {
    const Image street = draw("stage1_street.png", {12, 3.5f, 8}, {14, 1, -2});
    EXPECT_GT(colours(street), 200u);  // textured and lit, not flat
    stage->props[0].broken = true;
    stage->props[0].alpha = 0.3f;
    stage->props[0].anim = PropBreakRange;
    stage->props[0].frame = 30.0f;
    stage->meshAnims[0].frame = 30.0f;
    const Image later = draw("stage1_street_broken.png", {12, 3.5f, 8}, {14, 1, -2});
    EXPECT_GT(differing(street, later), 500);
    draw("stage1_car.png", {26, 2.5f, 8}, {31, 1, 0});
}

}  // namespace
}  // namespace vexa::test
