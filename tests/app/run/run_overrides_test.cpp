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

struct EditionCase {
    bool fullscreenRule, widescreenRule, pictureRule, settingsGiven, hadWidth;
    bool fullscreen, widescreen;
    float brightness;
};

// The edition's rules: full screen at a first run unless the file had a full-screen width or
// "--settings" is given, wide screen unless "--settings" is given, the picture always reset.
TEST(RunOverrides, TheEditionsFirstRunAndPictureRules) {
    const std::vector<EditionCase> cases = {
        {true, false, false, false, false, true, false, 2000},
        {true, false, false, false, true, false, false, 2000},
        {true, false, false, true, false, false, false, 2000},
        {false, true, false, false, false, false, true, 2000},
        {false, true, false, true, false, false, false, 2000},
        {false, false, true, true, false, false, false, 0},
        {true, true, true, false, false, true, true, 0},
    };
    for (const EditionCase& c : cases) {
        AppConfig config;
        config.fullscreenFirstRun = c.fullscreenRule;
        config.forceWidescreen = c.widescreenRule;
        config.fixedPicture = c.pictureRule;
        Settings s;
        s.widescreen = false;
        s.brightness = 2000;
        s.contrast = 1.5f;
        s.hadFullscreenWidth = c.hadWidth;
        LaunchOptions options;
        if (c.settingsGiven) {
            options.settings = "given.json";
        }
        const RunOverrides overrides = applyRunOverrides(s, options, config);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(overrides.fullscreenFromFile, c.fullscreen);
        EXPECT_EQ(s.widescreen, c.widescreen);
        EXPECT_EQ(s.brightness, c.brightness);
        EXPECT_EQ(s.contrast, c.pictureRule ? 1.0f : 1.5f);
    }
}

}  // namespace
}  // namespace vexa
