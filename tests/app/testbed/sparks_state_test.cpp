/*
 * Checks the sparks test state from two sides. The first test drives it inside this process
 * through enter, update, render and exit, then reads the draw records it left in the RenderWorld.
 * The second runs the testbed with the same frame time and looks for the colours in its
 * screenshot.
 */
#include "app/run/run_fixture.h"
#include "state/game_context.h"
#include "app/testbed/test_states.h"
#include "gl/image_data.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(SparksState, FillsTheWorldWithSparksAndAFlash) {
    GameContext context;
    render::RenderWorld world;
    context.renderWorld = &world;
    std::unique_ptr<GameState> state = testbed::makeTestState(context, "test:sparks");
    ASSERT_TRUE(state);
    EXPECT_STREQ(state->name(), "test:sparks");
    state->enter(context);
    // 40 steps of 0.0125 s bring the state to half a second before its single render.
    for (int i = 0; i < 40; ++i) {
        state->update(context, 0.0125f, 1.0f);
    }
    state->render(context);
    int sparkRecords = 0;
    int flashRecords = 0;
    for (const render::DrawRecord& record : world.drawRecords) {
        sparkRecords += record.order == 5 ? 1 : 0;
        flashRecords += record.order == 4 ? 1 : 0;
        EXPECT_EQ(record.pass, 2);
    }
    EXPECT_EQ(sparkRecords, 1);
    EXPECT_EQ(flashRecords, 1);
    state->exit(context);
}

// Bright warm spark pixels on the left of the picture, the flash's own colour on the right.
TEST(SparksState, AScreenshotShowsThem) {
    test::TestbedRun run;
    const auto result = run.run({"--state", "test:sparks", "--screenshot", "sparks.png", "60"},
                                {{"VEXA_FRAME_DT", "0.0125"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    gl::ImageData image;
    ASSERT_TRUE(image.load(run.file("sparks.png")));
    int sparks = 0;
    int flash = 0;
    const uint8_t* p = image.pixels.get();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* px = p + 4 * (y * image.width + x);
            // Green tells the two apart, above 150 for a spark and below 80 for the flash; the
            // column at exactly width / 2 counts for neither.
            if (x < image.width / 2 && px[0] > 200 && px[1] > 150) {
                ++sparks;
            }
            if (x > image.width / 2 && px[0] > 80 && px[1] < 80) {
                ++flash;
            }
        }
    }
    EXPECT_GT(sparks, 100);
    EXPECT_GT(flash, 100);
}

}  // namespace
}  // namespace vexa
