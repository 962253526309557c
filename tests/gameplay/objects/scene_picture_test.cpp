// A picture of stage1's street through the classic pipeline: the houses, the props, the
// machinery, the lamp's ray and a puddle, with a broken crate fading.
#include "stage_picture.h"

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
        ASSERT_TRUE(stage->loadScene());
        stage->setupProps();
    }
    Image draw(const char* name, const Vec3& eye, const Vec3& at) {
        return picture(name, eye, at, {-0.3f, -1.0f, 0.4f}, [&](render::RenderWorld& world) { stage->drawScene(world); });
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
