#include "app/run/run_fixture.h"
#include "state/game_context.h"
#include "app/testbed/test_states.h"
#include "gl/image_data.h"

#include <gtest/gtest.h>

#include <regex>

namespace vexa {
namespace {

TEST(ModelTestState, NamesAGroupAndAModel) {
    GameContext context;
    for (const char* bad : {"test:model:", "test:model:big_crate", "test:model:/big_crate", "test:model:props/"}) {
        EXPECT_FALSE(testbed::makeTestState(context, bad)) << bad;
    }
    const auto state = testbed::makeTestState(context, "test:model:props/big_crate");
    ASSERT_TRUE(state);
    EXPECT_STREQ(state->name(), "test:model");
}

// The crate in the middle of the picture, not the clear colour; loaded on the main thread or
// taken from the loader after the state's prefetch.
TEST(ModelTestState, AScreenshotShowsTheModelInTheCentre) {
    const struct {
        const char* loaderOff;
        std::regex line;
    } cases[] = {
        {"1", std::regex(R"(\[info \] model big_crate: 1 nodes, 1 meshes, 0 skins, 0 animations)")},
        {nullptr,
         std::regex(R"(\[info \] model big_crate: made ahead \(parse \d+ ms, buffers \d+ ms on the loader's threads; )")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaderOff ? "loader off" : "loader on");
        test::TestbedRun run;
        std::map<std::string, std::string> env;
        if (c.loaderOff) {
            env["VEXA_LOADER_OFF"] = c.loaderOff;
        }
        const auto result =
            run.run({"--state", "test:model:props/big_crate", "--screenshot", "m.png", "5"}, env);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string log = run.log();
        EXPECT_TRUE(std::regex_search(log, c.line)) << log;
        gl::ImageData image;
        ASSERT_TRUE(image.load(run.file("m.png")));
        const uint8_t* centre = image.pixels.get() + 4 * ((image.height / 2) * image.width + image.width / 2);
        const int clear[3] = {26, 26, 38};  // the state's clear colour
        int difference = 0;
        for (int k = 0; k < 3; ++k) {
            difference = std::max(difference, std::abs(int(centre[k]) - clear[k]));
        }
        EXPECT_GT(difference, 20) << "centre " << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    }
}

}  // namespace
}  // namespace vexa
