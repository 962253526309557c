#include "app/run/run_overrides.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(RunOverrides, ThePipelineOptionIsTakenBackUnlessThePlayerSwitched) {
    Settings settings;
    settings.renderPipeline = "other";
    LaunchOptions options;
    options.pipeline = "nosuch";
    const RunOverrides overrides = applyRunOverrides(settings, options, AppConfig{});
    EXPECT_EQ(overrides.pipelineFromFile, "other");
    EXPECT_EQ(settings.renderPipeline, "nosuch");

    settings.renderPipeline = "classic";  // what was made
    takeBackOverrides(settings, options, overrides, "classic");
    EXPECT_EQ(settings.renderPipeline, "other");

    settings.renderPipeline = "modern";  // switched to during the run
    takeBackOverrides(settings, options, overrides, "classic");
    EXPECT_EQ(settings.renderPipeline, "modern");
}

TEST(RunOverrides, WindowModes) {
    struct Case {
        bool fileFullscreen;
        bool fullscreenOption;
        bool windowedOption;
        bool duringRun;   // "fullscreen" when the run ends (before the take-back)
        bool forRun;      // expected "fullscreen" for the run
        bool saved;       // expected "fullscreen" saved
    };
    const Case cases[] = {
        {false, true, false, true, true, false},    // --fullscreen for this run only
        {false, true, false, false, true, false},   // the player went windowed: kept
        {true, false, true, false, false, true},    // --windowed for this run only
        {true, true, true, false, false, true},     // --windowed wins over --fullscreen
        {false, false, true, true, false, true},    // the player went full screen: kept
        {true, false, false, false, true, false},   // no options: the player's change stays
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.fullscreen = c.fileFullscreen;
        settings.hadFullscreenWidth = true;
        LaunchOptions options;
        options.settings = "given.json";
        options.fullscreen = c.fullscreenOption;
        options.windowed = c.windowedOption;
        const RunOverrides overrides = applyRunOverrides(settings, options, demoConfig());
        EXPECT_EQ(settings.fullscreen, c.forRun) << c.fileFullscreen << c.fullscreenOption << c.windowedOption;
        settings.fullscreen = c.duringRun;
        takeBackOverrides(settings, options, overrides, "classic");
        EXPECT_EQ(settings.fullscreen, c.saved) << c.fileFullscreen << c.fullscreenOption << c.windowedOption;
    }
}

TEST(RunOverrides, AWindowedStateSaysSo) {
    test::LogCapture log;
    AppConfig config;
    config.windowedStates = {"", "test:"};
    Settings settings;
    settings.fullscreen = true;
    LaunchOptions options;
    options.state = "test:clear";
    const RunOverrides overrides = applyRunOverrides(settings, options, config);
    EXPECT_TRUE(overrides.windowed);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_TRUE(log.contains("[info ] window: test:clear runs in a window (AppConfig::windowedStates)"));
    takeBackOverrides(settings, options, overrides, "classic");
    EXPECT_TRUE(settings.fullscreen);

    Settings other;
    options.state = "menu";  // the empty prefix matches nothing
    EXPECT_FALSE(applyRunOverrides(other, options, config).windowed);
    EXPECT_EQ(log.count("runs in a window"), 1u);
}

TEST(RunOverrides, TheEditionsFirstRunAndPictureRules) {
    AppConfig config = demoConfig();  // full screen at a first run
    config.forceWidescreen = true;
    config.fixedPicture = true;
    Settings settings;
    settings.widescreen = false;
    settings.brightness = 4000.0f;
    settings.contrast = 1.5f;
    applyRunOverrides(settings, LaunchOptions{}, config);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_TRUE(settings.widescreen);
    EXPECT_FLOAT_EQ(settings.brightness, 0.0f);
    EXPECT_FLOAT_EQ(settings.contrast, 1.0f);

    Settings sized;  // a file with "fullscreenWidth" keeps its mode
    sized.hadFullscreenWidth = true;
    applyRunOverrides(sized, LaunchOptions{}, config);
    EXPECT_FALSE(sized.fullscreen);

    Settings given;  // "--settings" keeps the file's own
    given.widescreen = false;
    LaunchOptions options;
    options.settings = "given.json";
    applyRunOverrides(given, options, config);
    EXPECT_FALSE(given.fullscreen);
    EXPECT_FALSE(given.widescreen);
}

}  // namespace
}  // namespace vexa
