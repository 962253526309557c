// Pictures of stage1's frame through the classic pipeline: guide arrows and signs in the street
// with the GO sign on the screen, the title half faded in, and the game-over screen with its
// prompt.
#include "core/settings/localization.h"
#include "render/render_world.h"
#include "stage_picture.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

struct HintsPicture : StagePicture {
    void SetUp() override {
        StagePicture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(texts.load(packAssets() / "lang", "en"));
        context.localization = &texts;
        stage->description =
            readStageDef(nlohmann::json::parse(readFile(packAssets() / "gamedata" / "stages" / "stage1.json")));
        stage->checkpoints = stage->description->checkpoints;
        ASSERT_TRUE(stage->loadScene());
        stage->setupProps();
        stage->setupLights();
        stage->camera.eye = {12, 3.5f, 8};
        stage->camera.target = {14, 1, -2};
    }
    Image draw(const char* name, int phase) {
        render::RenderWorld world;
        stage->phase = phase;
        stage->render(world);
        pipeline->render(world, 640, 480);
        Image image = readPixels(640, 480);
        writePng(imageOutputDir() / name, image);
        return image;
    }
    Localization texts;
};

// Pixels within the box whose red and green stand well over their blue (red at least minRed):
// the warm GO, arrows and gold letters.
int warm(const Image& image, int x0, int y0, int x1, int y1, int minRed = 180) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgba p = image.at(x, y);
            n += p.r >= minRed && p.g * 10 > p.r * 6 && p.b * 3 < p.g ? 1 : 0;
        }
    }
    return n;
}

TEST_F(HintsPicture, ArrowsAndSignsInTheStreetWithTheGoSignOnTheScreen) {
    context.gameplayChanges.goOnScreen = true;
    ASSERT_TRUE(stage->hints.load(context));
    stage->hints.addArrow(0, {13, 0.02f, 3}, -1.5708f, 10.0f, 0.0f, 0.0f);
    stage->hints.addArrow(1, {16, 0.02f, 0.5f}, -1.5708f, 10.0f, 0.0f, 0.0f);
    stage->hints.addArrow(2, {11.5f, 0.0f, -0.5f}, 0.0f, 10.0f, 0.0f, 0.0f);
    stage->hints.addSign(1, {17, 2.4f, -1}, 5.0f);
    stage->hints.addSign(3, {12.5f, 2.2f, 2}, 5.0f);
    stage->hints.addSign(0, {0, 0, 0}, 5.0f);
    stage->hints.goClock = 0.3f;
    stage->endClock = 0.0f;  // the end phase before its fade: no HUD over the hints
    const Image image = draw("hints_street.png", PhaseEnd);
    EXPECT_GT(warm(image, 240, 50, 400, 140), 1500);  // GO! at the top
    EXPECT_GT(warm(image, 230, 400, 460, 480), 2000);  // the floor arrow in front
}

TEST_F(HintsPicture, TheTitleHalfFadedIn) {
    stage->titleModel = std::make_unique<scene::Model>();
    ASSERT_TRUE(stage->titleModel->load(assets.modelPath("x", "stage1text.x"), *textures));
    stage->titlePose = stage->titleModel->restPose();
    stage->startClock = 20.0f;
    const Image half = draw("hints_title_half.png", PhaseStart);
    stage->startClock = 40.0f;
    const Image full = draw("hints_title_full.png", PhaseStart);
    EXPECT_GT(warm(half, 180, 200, 460, 280, 120), 1500);  // the gold "STAGE 1"
    EXPECT_GT(warm(full, 180, 220, 460, 300, 120), 400);  // tipped back, less lit
    // The street half faded in, then whole.
    const Rgba dim = half.at(300, 100);
    const Rgba lit = full.at(300, 100);
    EXPECT_NEAR(dim.r, lit.r / 2, 6);
}

TEST_F(HintsPicture, TheGameOverScreenWithItsPrompt) {
    context.gameplayChanges.continuePrompt = true;
    stage->gameOverModel = std::make_unique<scene::Model>();
    ASSERT_TRUE(stage->gameOverModel->load(assets.modelPath("x", "gameover.x"), *textures));
    stage->gameOverCounter = 150.0f;
    stage->gameOverSeconds = 4.0f;
    const Image image = draw("hints_game_over.png", PhaseGameOver);
    EXPECT_TRUE(pixelNear(image, 20, 20, {0, 0, 0, 255}, 3, "game_over"));  // faded to black
}

}  // namespace
}  // namespace vexa::test
