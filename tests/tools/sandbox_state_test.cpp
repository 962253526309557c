// The sandbox screen headless on the pack's stage1 and max, and the testbed running it.
#include "tools/sandbox_state.h"

#include "app/run/run_fixture.h"
#include "core/math/mat4.h"
#include "core/window/window.h"
#include "support/stage/headless_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexa {
namespace {

constexpr float kStep = 0.0125f;

// gtest builds a new fixture for each TEST_F, so position, heading and clip time start again from
// what enter() sets and no test depends on another.
class Sandbox : public ::testing::Test {
protected:
    void SetUp() override {
        // Recording has to be on before enter(), because enter() starts the music and the first
        // test expects that call as the only one in the list.
        services.audio.recordCalls();
        sandbox.enter(services.context);
    }

    // One frame of one 0.0125 s step with these keys held.
    void step(const PlayerInput& keys) {
        // The whole key set is replaced, not merged, so a key left out here is released: step({})
        // lets go of everything held before.
        services.input.playerInputs[0] = keys;
        sandbox.update(services.context, kStep, 1.0f);
    }

    test::HeadlessServices services;
    SandboxState sandbox;
};

void expectMatrix(const Mat4& got, const Mat4& expected) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
    }
}

TEST_F(Sandbox, WithNoKeyTheHeroStandsInGuardSeenFromBehind) {
    // An ASSERT, since the lines below index the first call and must not run on an empty list.
    ASSERT_EQ(services.audio.calls().size(), 1u);
    EXPECT_EQ(services.audio.calls()[0].what, "playMusic");
    EXPECT_EQ(services.audio.calls()[0].sound, "waiting.mp3");
    EXPECT_TRUE(services.audio.calls()[0].loop);

    step({});
    EXPECT_EQ(sandbox.animationName(), "guard");
    EXPECT_FLOAT_EQ(sandbox.position().x, 0.0f);
    EXPECT_FLOAT_EQ(sandbox.position().z, -8.0f);
    EXPECT_FLOAT_EQ(sandbox.heading(), 0.0f);
    sandbox.render(services.context);
    const render::RenderWorld& world = services.renderWorld;
    EXPECT_FLOAT_EQ(world.cameraPos.y, 4.5f);
    EXPECT_FLOAT_EQ(world.cameraPos.z, -15.0f);
    // The camera stands 7 behind the hero (-15 against -8) and 4.5 up, and looks at a point 1
    // above his feet.
    expectMatrix(world.view, Mat4::lookAt({0, 4.5f, -15.0f}, {0, 1.0f, -8.0f}, {0, 1, 0}));
    ASSERT_EQ(world.lights.size(), 1u);
    EXPECT_NEAR(world.lights[0].direction.z, -1.0f / std::sqrt(1.1f), 1e-6f);
    EXPECT_TRUE(world.fogEnabled);
    EXPECT_FALSE(world.meshInstances.empty());
    EXPECT_FALSE(world.quads.empty());  // the title and the clip name
}

TEST_F(Sandbox, RightAndDiagonalMoveAtOneSpeed) {
    step({.right = true});
    EXPECT_EQ(sandbox.animationName(), "walk");
    // One step moves x by 0.026, and z must stay at the start value of -8.
    EXPECT_NEAR(sandbox.position().x, 0.026f, 1e-6f);
    EXPECT_NEAR(sandbox.position().z, -8.0f, 1e-6f);
    // Heading 0 faces +z, and it grows towards +x: right is a quarter turn, up with right an
    // eighth, down a half turn.
    EXPECT_NEAR(sandbox.heading(), std::numbers::pi_v<float> / 2, 1e-6f);

    const Vec3 before = sandbox.position();
    step({.right = true, .up = true});
    // The distance is taken from the position before this step. If both axes moved at full speed
    // it would be 0.026 x 1.414 = 0.0368, so this fails unless the diagonal is brought back to one
    // step's length.
    const float moved = std::hypot(sandbox.position().x - before.x, sandbox.position().z - before.z);
    EXPECT_NEAR(moved, 0.026f, 1e-6f);
    EXPECT_NEAR(sandbox.heading(), std::numbers::pi_v<float> / 4, 1e-6f);
    EXPECT_FLOAT_EQ(sandbox.position().y, 0.0f);
}

TEST_F(Sandbox, TheBlowsChooseTheirClipsAndKickWins) {
    struct Case {
        PlayerInput keys;
        const char* clip;
    };
    // All four cases run on one sandbox. The empty step after each blow shows that its clip ends
    // with the key, and it gives the next case a fresh start from guard. The last case shows that
    // a punch also wins over a walk.
    for (const Case& c : {Case{{.punch = true}, "combo1"}, Case{{.kick = true}, "runkick"},
                          Case{{.punch = true, .kick = true}, "runkick"}, Case{{.left = true, .punch = true}, "combo1"}}) {
        step(c.keys);
        EXPECT_EQ(sandbox.animationName(), c.clip);
        step({});
        EXPECT_EQ(sandbox.animationName(), "guard");
    }
}

TEST_F(Sandbox, ReleasingRestartsGuardAndAHeldWalkRunsOn) {
    step({.down = true});
    for (int i = 0; i < 10; ++i) {
        step({.down = true});
    }
    EXPECT_EQ(sandbox.animationName(), "walk");
    // Eleven steps have run, the one before the loop and ten in it, so the time is 11 x 0.0125 =
    // 0.1375 s. If a held key restarted its clip each frame, it would stay at 0.0125.
    EXPECT_NEAR(sandbox.animationTime(), 11 * kStep, 1e-5f);
    EXPECT_NEAR(sandbox.heading(), std::numbers::pi_v<float>, 1e-6f);
    step({});
    EXPECT_EQ(sandbox.animationName(), "guard");
    EXPECT_NEAR(sandbox.animationTime(), kStep, 1e-6f);  // from 0, then this frame's step
}

TEST_F(Sandbox, TheClipLoops) {
    for (int i = 0; i < 100; ++i) {  // 1.25 s of a 1 s guard
        step({});
    }
    // 100 x 0.0125 = 1.25 s, less one full round of 1 s, leaves 0.25. The tolerance is wider than
    // elsewhere because a hundred float additions gather rounding error.
    EXPECT_NEAR(sandbox.animationTime(), 0.25f, 1e-4f);
}

TEST_F(Sandbox, WithoutWidescreenTheProjectionIsFourByThree) {
    Window wide;
    wide.drawableWidth = 1000;
    wide.drawableHeight = 300;
    // The context keeps a bare pointer to this local window, so it is set back to null before the
    // window goes out of scope.
    services.context.window = &wide;
    for (const bool widescreen : {false, true}) {
        services.settings.widescreen = widescreen;
        services.renderWorld.clear();
        sandbox.render(services.context);
        // The second argument is height over width. With widescreen it follows the window, 300 /
        // 1000 = 0.3; without it the value is 3 / 4 = 0.75 whatever the window's shape.
        expectMatrix(services.renderWorld.projection, Mat4::perspective(0.785f, widescreen ? 0.3f : 0.75f, 0.5f, 200.0f));
    }
    services.context.window = nullptr;
}

TEST_F(Sandbox, EscapeQuitsAndExitStopsTheMusic) {
    services.input.keysNow[41] = 1;
    step({});
    EXPECT_TRUE(services.context.quit);
    // The update only raises the quit flag. The music stops in exit(), which the owner of the
    // state has to call, here the test itself.
    sandbox.exit(services.context);
    EXPECT_EQ(services.audio.calls().back().what, "stopMusic");
}

TEST(SandboxRun, WalksAndQuitsOnEscape) {
    test::TestbedRun run;
    // The testbed runs as a process of its own with scripted keys. The first number of an entry is
    // the frame it starts at: Right at 30, Escape at 200.
    const test::ProcessResult result =
        run.run({"--state", "sandbox"}, {{"VEXA_KEYS", "30:Right:120,200:Escape:2"}}, 120);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Escape at frame 200 ends the run there.
    EXPECT_NE(run.log().find("[info ] frame time: 200 frames,"), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vexa
