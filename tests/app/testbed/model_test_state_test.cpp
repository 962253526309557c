/*
 * Tests the state that shows one model, first by making it in-process from its name, then by
 * running the testbed and reading back its log and screenshot. The picture tests tell model from
 * background by the state's clear colour, which is written out both in the crate test and in
 * silhouettePieces, so a change of that colour has to reach both. silhouettePieces turns a
 * fighter's screenshot into a list of piece sizes, and the last test expects exactly one.
 */
#include "app/run/run_fixture.h"
#include "state/game_context.h"
#include "app/testbed/test_states.h"
#include "gl/image_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <vector>

namespace vexa {
namespace {

// A name needs a group and a model with a slash between them, and each bad one lacks at least one
// of these. The state's own name leaves the model out.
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
    // The log line proves which way the model was loaded, since the picture alone would look the
    // same. The times vary from run to run, so the pattern takes any digits.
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
        // A null case leaves the variable out of the environment altogether.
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
        // Four bytes a pixel, row after row: in a 320 by 240 picture the centre is pixel 120 * 320
        // + 160 = 38560, at byte 154240.
        const uint8_t* centre = image.pixels.get() + 4 * ((image.height / 2) * image.width + image.width / 2);
        const int clear[3] = {26, 26, 38};  // the state's clear colour
        int difference = 0;
        for (int k = 0; k < 3; ++k) {
            difference = std::max(difference, std::abs(int(centre[k]) - clear[k]));
        }
        // One channel that is far enough off is enough: (40, 50, 38) differs by 14, 24 and 0, so
        // it passes with 24.
        EXPECT_GT(difference, 20) << "centre " << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    }
}

// The figure's pixels (any pixel not exactly the clear colour: dark cloth in shade comes near
// it) in 8-connected pieces: the size of each.
std::vector<int> silhouettePieces(const gl::ImageData& image) {
    const int w = image.width, h = image.height;
    const int clear[3] = {26, 26, 38};
    // 0 means not reached yet; any other value is the piece's number counted from 1, one more than
    // its index in pieces.
    std::vector<int> label(size_t(w) * size_t(h), 0);
    auto figure = [&](int x, int y) {
        const uint8_t* p = image.pixels.get() + 4 * (size_t(y) * size_t(w) + size_t(x));
        return p[0] != clear[0] || p[1] != clear[1] || p[2] != clear[2];
    };
    std::vector<int> pieces;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (label[size_t(y * w + x)] != 0 || !figure(x, y)) {
                continue;
            }
            pieces.push_back(0);
            // An explicit stack instead of recursion, since a piece can hold tens of thousands of
            // pixels. A pixel is labelled when it is pushed, not when it is popped, so it can't be
            // pushed twice and counted twice.
            std::vector<std::pair<int, int>> open = {{x, y}};
            label[size_t(y * w + x)] = int(pieces.size());
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                ++pieces.back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        // The bounds come first, because the label and pixel reads after them
                        // would otherwise go outside the image. The pixel itself is among the nine
                        // but already has its label, so it is skipped.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || label[size_t(ny * w + nx)] != 0 || !figure(nx, ny)) {
                            continue;
                        }
                        label[size_t(ny * w + nx)] = int(pieces.size());
                        open.push_back({nx, ny});
                    }
                }
            }
        }
    }
    return pieces;
}

// Every fighter kind of the pack, walking and kicking, is one figure: its limbs meet at the
// knees, ankles, elbows and waist, so its silhouette is one piece.
TEST(ModelTestState, EachFighterWalkingAndKickingIsInOnePiece) {
    // Each fighter and pose is a run of its own, thirty in all, and the trace names the one that
    // failed.
    for (const char* fighter : {"max", "alfred", "bruce", "lisa", "thug", "brute", "roger", "cj100", "mrdrug", "gunner"}) {
        for (const char* pose : {"walk:0.25", "kick1:0.3", "jumpkick1:0.5"}) {
            const std::string state = std::string("test:model:characters/") + fighter + ":" + pose;
            SCOPED_TRACE(state);
            test::TestbedRun run;
            // The window size set here is the one the area check below counts with.
            run.writeSettings(R"({"windowWidth": 240, "windowHeight": 320, "vsync": false})");
            const auto result = run.run({"--state", state, "--screenshot", "f.png", "3"});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            gl::ImageData image;
            ASSERT_TRUE(image.load(run.file("f.png")));
            const std::vector<int> pieces = silhouettePieces(image);
            // Stops here on an empty picture, as max_element would give the end iterator, which
            // must not be read.
            ASSERT_FALSE(pieces.empty());
            const int figure = *std::max_element(pieces.begin(), pieces.end());
            // 240 * 320 / 40 is 1920 pixels.
            EXPECT_GT(figure, 240 * 320 / 40);  // a figure, not a speck
            // Even one stray pixel off the clear colour makes a second piece; the size of the
            // largest helps to tell a speck from a lost limb.
            EXPECT_EQ(pieces.size(), 1u) << "the figure has " << pieces.size() << " pieces, the largest "
                                         << figure << " pixels";
        }
    }
}

}  // namespace
}  // namespace vexa
