/*
 * Checks the callables that makeLoadingDraw, makeApplySettings and makePreload build around the
 * unique_ptr that owns the render pipeline. They look through that pointer at each call, so it may
 * be null or be given another pipeline after they are built, and it has to outlive them. A
 * counting NamedPipeline shows which calls arrive. The last test uses the real classic pipeline on
 * a GL context and reads a pixel back to show that its loading draw leaves the framebuffer alone.
 */
#include "app/run/context_hooks.h"
#include "app/run/loading_draw.h"
#include "app/run/loading_screen.h"

#include "app/run/test_pipeline.h"
#include "support/gl/gl_context.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

// The loading page's hook with a screen that is never started unless the pipeline offers a page.
struct LoadingHook {
    GameContext::LoadingDraw make(const std::unique_ptr<render::IRenderPipeline>& pipeline) {
        return makeLoadingDraw(pipeline, screen, font, context);
    }
    LoadingScreen screen{nullptr, nullptr};
    LoadingFont font;
    GameContext context;
};

TEST(ContextHooks, APipelineWithoutLoadingPageIsOnlyAsked) {
    std::unique_ptr<render::IRenderPipeline> pipeline = std::make_unique<test::NamedPipeline>("a", nullptr);
    auto* named = static_cast<test::NamedPipeline*>(pipeline.get());
    LoadingHook hook;
    const GameContext::LoadingDraw draw = hook.make(pipeline);
    draw(0.0f);
    draw(0.7f);
    draw(1.0f);
    // Three draws make three questions: the answer is not remembered from the first call, so a
    // pipeline that comes later is asked afresh.
    EXPECT_EQ(named->loadingScreenAsked, 3);
    EXPECT_EQ(named->calls, 0);
}

TEST(ContextHooks, WithoutAPipelineTheHooksStandIn) {
    const std::unique_ptr<render::IRenderPipeline> none;
    LoadingHook hook;
    hook.make(none)(0.5f);
    EXPECT_FALSE(hook.font.made);
    Settings settings;
    makeApplySettings(none, settings)();
    float progress = 0.0f;
    // Without a pipeline there is nothing to preload, so the hook reports done and fills progress
    // to 1, and a caller that waits for it can go on.
    EXPECT_TRUE(makePreload(none, 6.0f)(render::RenderWorld::Preload{}, progress));
    EXPECT_FLOAT_EQ(progress, 1.0f);
}

TEST(ContextHooks, TheHooksReachTheCurrentPipelineWithTheRunsBudget) {
    std::unique_ptr<render::IRenderPipeline> pipeline = std::make_unique<test::NamedPipeline>("a", nullptr);
    Settings settings;
    const auto apply = makeApplySettings(pipeline, settings);
    const auto preload = makePreload(pipeline, 250.0f);
    pipeline = std::make_unique<test::NamedPipeline>("b", nullptr);  // as a switch replaces it
    auto* current = static_cast<test::NamedPipeline*>(pipeline.get());
    apply();
    float progress = 0.0f;
    EXPECT_TRUE(preload(render::RenderWorld::Preload{}, progress));
    EXPECT_FLOAT_EQ(current->lastBudgetMs, 250.0f);
    // One call from apply and one from preload. Both hooks were built over "a", which the
    // assignment destroyed, so a hook that had kept the raw pointer would miss "b".
    EXPECT_EQ(current->calls, 2);
}

class ClassicHooks : public test::GlTest {};

TEST_F(ClassicHooks, TheClassicPipelinesLoadingDrawDoesNothing) {
    AppConfig config;
    Settings settings;
    std::unique_ptr<render::IRenderPipeline> pipeline = render::choosePipeline(config, "classic", settings);
    ASSERT_TRUE(pipeline);
    EXPECT_FALSE(pipeline->showsLoadingScreen());
    // Nothing is drawn: the framebuffer keeps the colour it was cleared to.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    LoadingHook hook;
    hook.make(pipeline)(0.5f);
    EXPECT_FALSE(hook.screen.running());
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
}

}  // namespace
}  // namespace vexa
