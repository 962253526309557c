/*
 * Checks which pipeline choosePipeline returns for a name, and what it logs on the way. A name
 * that cannot be made or started gives way to the first one the config offers, and null comes back
 * when that fails too. A hook in the config, when set, takes the place of the built-in creation.
 * The captured log tells apart outcomes that return the same value.
 */
#include "render/pipeline/classic_pipeline.h"

#include "core/base/app_config.h"
#include "core/settings/settings.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::render {
namespace {

// A classic pipeline that fails to start, for the hook.
class FailingPipeline : public ClassicPipeline {
public:
    // Returns before the base's init() runs, so "ClassicPipeline ready" cannot come from this
    // class.
    bool init() override { return false; }
};

using PipelineChoice = test::GlTest;

TEST_F(PipelineChoice, ClassicByName) {
    test::LogCapture log;
    AppConfig config;
    Settings settings;
    settings.emulate16BitTextureAlpha = false;
    auto pipeline = choosePipeline(config, "classic", settings);
    ASSERT_TRUE(pipeline);
    EXPECT_STREQ(pipeline->name(), "classic");
    // The cast holds because the config has no hook and the name was just checked.
    EXPECT_FALSE(static_cast<ClassicPipeline*>(pipeline.get())->emulate16BitTextureAlpha);
    EXPECT_TRUE(log.contains("[info ] ClassicPipeline ready\n"));
    EXPECT_TRUE(log.contains("[info ] render pipeline: classic\n"));
    float progress = 0.0f;
    RenderWorld world;
    EXPECT_TRUE(pipeline->prepare(world, progress));
    EXPECT_EQ(progress, 1.0f);
    EXPECT_FALSE(pipeline->showsLoadingScreen());
    EXPECT_FALSE(pipeline->present(true));
}

TEST_F(PipelineChoice, UnknownNameFallsBackToTheFirstOffered) {
    test::LogCapture log;
    AppConfig config;
    Settings settings;
    auto pipeline = choosePipeline(config, "nosuch", settings);
    ASSERT_TRUE(pipeline);
    EXPECT_STREQ(pipeline->name(), "classic");
    EXPECT_TRUE(log.contains("[WARN ] render pipeline 'nosuch' unavailable, using 'classic'\n")) << log.text();
    EXPECT_TRUE(log.contains("render pipeline: classic"));
    // Calls createPipeline directly, since choosePipeline's fallback would hide the refusal.
    EXPECT_EQ(createPipeline(config, settings, "Classic"), nullptr) << "exactly the seven letters";
}

TEST_F(PipelineChoice, FailingFirstOfferedNameGivesNone) {
    test::LogCapture log;
    AppConfig config;
    // The name asked for is also the first offered, so there is nothing to fall back to and no
    // warning about a replacement.
    config.pipelines = {"nosuch"};
    Settings settings;
    EXPECT_EQ(choosePipeline(config, "nosuch", settings), nullptr);
    EXPECT_FALSE(log.contains("unavailable"));
    EXPECT_FALSE(log.contains("render pipeline:"));
}

TEST_F(PipelineChoice, HookMakesEveryPipelineClassicIncluded) {
    test::LogCapture log;
    AppConfig config;
    std::vector<std::string> asked;
    config.makePipeline = [&](const std::string& name, Settings&) -> std::unique_ptr<IRenderPipeline> {
        asked.push_back(name);
        if (name == "broken") {
            return std::make_unique<FailingPipeline>();
        }
        return nullptr;
    };
    Settings settings;
    EXPECT_EQ(choosePipeline(config, "broken", settings), nullptr);
    EXPECT_TRUE(log.contains("[ERROR] render pipeline 'broken' failed to initialise\n"));
    // The hook is asked twice: "broken" yields a pipeline whose init() fails, then the fallback
    // "classic" yields null, which ends the search.
    EXPECT_EQ(asked, (std::vector<std::string>{"broken", "classic"}));
    EXPECT_FALSE(log.contains("ClassicPipeline ready")) << "the built-in pipeline is not made";
}

}  // namespace
}  // namespace vexa::render
