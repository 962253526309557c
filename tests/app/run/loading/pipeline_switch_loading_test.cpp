// The pipeline switch ends the loading screen first, and only when there is a pipeline to
// switch to: with a single offered pipeline nothing happens at all.
#include "core/base/app_config.h"
#include "app/run/loading_screen.h"
#include "app/run/pipeline_switch.h"
#include "core/settings/settings.h"
#include "render/render_world.h"
#include "app/run/run_fixture.h"
#include "support/test_support.h"
#include "app/run/loading/loading_pipeline.h"
#include "app/run/loading/loading_test_support.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

class LoadingSwitchTest : public test::GlTest {
protected:
    void SetUp() override {
        test::GlTest::SetUp();
        // The screen is built on the window, so the GL setup has to come before it. No screenshot
        // writer is given, as these tests take no shots.
        screen = std::make_unique<LoadingScreen>(&window(), nullptr);
    }
    void TearDown() override {
        // Reset by hand because members are destroyed only after TearDown, when the base class has
        // already taken down what the screen draws with.
        screen.reset();
        test::GlTest::TearDown();
    }
    // The screen runs on the current pipeline, as during a load.
    void startOn(render::IRenderPipeline& pipeline) {
        LoadingPage page;
        page.pipeline = &pipeline;
        page.vsync = false;
        page.delayMs = 0.0f;
        screen->start(page);
    }
    void switchNow(const AppConfig& config) {
        // The callback is how the switch ends the screen: whether and when it runs is the switch's
        // decision, which is what both tests look at.
        switchToNextPipeline(config, settings, pipeline, world, [this] { screen->end(); });
    }

    Settings settings;
    render::RenderWorld world;
    std::unique_ptr<render::IRenderPipeline> pipeline = std::make_unique<test::LoadingPipeline>();
    std::unique_ptr<LoadingScreen> screen;
};

TEST_F(LoadingSwitchTest, OneOfferedPipelineLeavesEverythingAlone) {
    AppConfig config;
    config.pipelines = {"classic"};
    startOn(*pipeline);
    // Capturing starts after the screen does, so the log holds only what the switch and the
    // screen's end write.
    test::LogCapture log;
    render::IRenderPipeline* before = pipeline.get();
    switchNow(config);
    EXPECT_TRUE(screen->running());
    EXPECT_EQ(pipeline.get(), before);
    // Destroying the screen here brings any line of its ending into the log before the search.
    screen.reset();
    EXPECT_EQ(log.text().find("render pipeline"), std::string::npos) << log.text();
}

TEST_F(LoadingSwitchTest, TwoOfferedPipelinesEndTheScreenAndSwitch) {
    AppConfig config;
    config.pipelines = {"loading", "second"};
    config.makePipeline = [](const std::string& name, Settings&) -> std::unique_ptr<render::IRenderPipeline> {
        return name == "second" || name == "loading" ? std::make_unique<test::LoadingPipeline>() : nullptr;
    };
    // The current name is the first offered one, so the next is second. Both names yield the same
    // test pipeline class, which is why the settings hold loading again afterwards.
    settings.renderPipeline = "loading";
    startOn(*pipeline);
    // Kept to read the frame count before the switch. Afterwards the pointer is only compared,
    // never followed, as the switch replaces the object that owned it.
    auto* first = static_cast<test::LoadingPipeline*>(pipeline.get());
    // One drawn frame makes sure that the switch meets a screen at work.
    ASSERT_TRUE(test::waitFor([&] { return first->frames >= 1; }, 20));
    test::LogCapture log;
    switchNow(config);
    EXPECT_FALSE(screen->running());
    EXPECT_NE(pipeline.get(), first);
    EXPECT_EQ(settings.renderPipeline, "loading");  // the test pipeline's name
    const std::string text = log.text();
    // The order is the point: the screen's closing line must stand before the new pipeline's line,
    // so the old pipeline is not replaced under a screen still drawing on it.
    EXPECT_EQ(test::missingInOrder(text, {"loading screen: ", " frames drawn", "render pipeline: loading"}), "")
        << text;
}

}  // namespace
}  // namespace vexa
