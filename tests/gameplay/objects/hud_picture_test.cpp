// The drop-in display through the classic pipeline: a selecting player's overlay portrait,
// blended over the backdrop, with the hero's name, and a CONTINUE countdown beside it.
#include "render/render_world.h"
#include "stage_picture.h"
#include "support/gl/pixels.h"
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

struct HudPicture : StagePicture {
    void SetUp() override {
        StagePicture::SetUp();
        if (!HasFatalFailure()) {
            assets.setOverlay(packOverlay());
            stage->hud.load(context);
        }
    }
    Image draw(const char* name) {
        render::RenderWorld world;
        world.clearColor[0] = 0.1f, world.clearColor[1] = 0.5f, world.clearColor[2] = 0.2f;
        gl::Texture* portraits[4] = {};
        for (int i = 0; i < 4; ++i) {
            portraits[i] = textures->get(std::string(heroName(i)) + ".bmp");
        }
        stage->playerJoin.draw(world, stage->world, stage->hud, portraits);
        pipeline->render(world, 640, 480);
        Image image = readPixels(640, 480);
        writePng(imageOutputDir() / name, image);
        return image;
    }
};

TEST_F(HudPicture, ASelectingPlayersPortraitAndACountdown) {
    stage->world.playerCount = 2;
    stage->world.players[0].lives = 0;
    stage->world.players[0].credits = 1;
    stage->playerJoin.countdown[0] = 3.5f;
    stage->playerJoin.selecting[1] = true;
    stage->playerJoin.heroChoice[1] = 0;  // max: the overlay's portrait_max.png
    const Image image = draw("hud_drop_in.png");
    // The portrait over (158.85, -2.67) to (199.15, 37.63): hair at its top, the shirt's blue at
    // the bottom, the backdrop through its clear corners.
    const Rgba hair = image.at(179, 4);
    EXPECT_NEAR(hair.r, 60, 20);
    EXPECT_NEAR(hair.b, 20, 20);
    const Rgba shirt = image.at(179, 35);
    EXPECT_GT(shirt.b, shirt.r + 60);
    EXPECT_TRUE(pixelNear(image, 160, 36, {25, 128, 51, 255}, 3, "hud_drop_in"));
    // The name and the countdown's white ink on the line ending at y 50.
    const auto ink = [&](int x0, int x1) {
        int n = 0;
        for (int y = 39; y < 51; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgba p = image.at(x, y);
                n += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(ink(170, 200), 30);  // "MAX"
    EXPECT_GT(ink(10, 100), 60);   // "CONTINUE? 5"
    EXPECT_EQ(ink(330, 640), 0);
}

}  // namespace
}  // namespace vexa::test
