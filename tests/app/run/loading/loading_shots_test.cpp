// Loading shots: the marks read from VEXA_LOADING_SHOT's value, when each is due and the files'
// names; and the shots the loading screen writes of its own frames.
#include "app/run/loading_screen.h"
#include "app/run/loading_shots.h"
#include "app/run/screenshot.h"
#include "render/font.h"
#include "gl/texture.h"
#include "support/test_support.h"
#include "app/run/loading/loading_pipeline.h"
#include "app/run/loading/loading_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa {
namespace {

TEST(LoadingShots, UnsetTakesNoShots) {
    // Declared before shots, so the variable is already unset when the object is built without a
    // value.
    const test::ScopedEnv switchOff("VEXA_LOADING_SHOT", nullptr);
    const LoadingShots shots;
    EXPECT_FALSE(shots.value);
    // All three times lie far past common marks, so the empty path here can only mean that no mark
    // exists. Callers test for empty to learn that no shot is due.
    EXPECT_TRUE(shots.nameFor(1.0f, 100.0f, 100.0f).empty());
}

TEST(LoadingShots, TheMarksOfAValue) {
    // The expected marks share one float scale: a bar mark is the progress itself, a prompt mark
    // is 2 plus its seconds and a page mark 1000 plus its seconds. So prompt1 gives 3 and page2.5
    // gives 1002.5, while a bare prompt or page counts as zero seconds. Text that can't be read
    // (pag, x, nothing after the @) becomes mark 0 and is not dropped.
    const struct {
        const char* value;
        std::vector<float> marks;
        const char* base;
    } cases[] = {
        {"load.png", {0.5f}, "load.png"},
        {"shots/l.png@0.25,0.75,prompt1", {0.25f, 0.75f, 3.0f}, "shots/l.png"},
        {"a.png@0.8,0.2", {0.8f, 0.2f}, "a.png"},
        {"x.png@", {0.0f}, "x.png"},
        {"p.png@prompt,page,page2.5,pag,x", {2.0f, 1000.0f, 1002.5f, 0.0f, 0.0f}, "p.png"},
        {"a@b/c.png@0.3", {0.3f}, "a@b/c.png"},
    };
    for (const auto& c : cases) {
        const LoadingShots shots(c.value);
        // Whole vectors are compared, so 0.8,0.2 must keep its order and not come out sorted.
        EXPECT_EQ(shots.marks, c.marks) << c.value;
        EXPECT_EQ(shots.basePath, std::filesystem::path(c.base)) << c.value;
    }
}

TEST(LoadingShots, AFileNameAloneIsWrittenOnceAtHalfway) {
    LoadingShots shots("load.png");
    EXPECT_TRUE(shots.nameFor(0.49f, -1.0f, -1.0f).empty());
    // A mark is due from its exact value on: 0.49 is too early, 0.5 is enough. The name stays
    // without a number because the value has no @, not because there is a single mark; page0.5
    // below is a single mark too and gives m_0.png.
    EXPECT_EQ(shots.nameFor(0.5f, -1.0f, -1.0f), std::filesystem::path("load.png"));
    // nameFor only answers what is due. The caller counts the shot once it is taken, and that
    // count picks both the next mark and the next number.
    ++shots.shotsTaken;
    EXPECT_TRUE(shots.nameFor(1.0f, 5.0f, -1.0f).empty());
}

TEST(LoadingShots, MarksAreTakenInOrderAndNumbered) {
    LoadingShots shots("shots/l.png@0.25,0.75,prompt1");
    EXPECT_TRUE(shots.nameFor(0.2f, -1.0f, -1.0f).empty());
    EXPECT_EQ(shots.nameFor(0.3f, -1.0f, -1.0f), std::filesystem::path("shots/l_0.png"));
    ++shots.shotsTaken;
    EXPECT_TRUE(shots.nameFor(0.7f, -1.0f, -1.0f).empty());
    EXPECT_EQ(shots.nameFor(0.8f, -1.0f, -1.0f), std::filesystem::path("shots/l_1.png"));
    ++shots.shotsTaken;
    // Negative seconds mean that the prompt or the page is not up. The mark prompt1 is stored as
    // 3, and even a full bar must not reach it.
    EXPECT_TRUE(shots.nameFor(1.0f, -1.0f, -1.0f).empty()) << "a prompt mark needs the prompt";
    EXPECT_TRUE(shots.nameFor(1.0f, 0.9f, -1.0f).empty());
    EXPECT_EQ(shots.nameFor(1.0f, 1.0f, -1.0f), std::filesystem::path("shots/l_2.png"));
    ++shots.shotsTaken;
    // Three shots for three marks: once the count passes the last mark, no time brings another.
    EXPECT_TRUE(shots.nameFor(1.0f, 9.0f, 9.0f).empty());
}

TEST(LoadingShots, AnEarlierMarkAfterALaterOneIsDueAtOnce) {
    LoadingShots shots("a.png@0.8,0.2");
    // 0.5 is past the second mark, 0.2, but the list is not searched: the mark in turn is 0.8 and
    // holds back those after it.
    EXPECT_TRUE(shots.nameFor(0.5f, -1.0f, -1.0f).empty());
    EXPECT_EQ(shots.nameFor(0.8f, -1.0f, -1.0f), std::filesystem::path("a_0.png"));
    ++shots.shotsTaken;
    EXPECT_EQ(shots.nameFor(0.8f, -1.0f, -1.0f), std::filesystem::path("a_1.png"));
}

TEST(LoadingShots, PageMarksCountTheCustomPagesSeconds) {
    LoadingShots shots("m.png@page0.5");
    EXPECT_TRUE(shots.nameFor(1.0f, -1.0f, -1.0f).empty());
    // The third argument alone decides here: a full bar leaves the mark waiting, 0.4 seconds are
    // too few and 0.5 are enough.
    EXPECT_TRUE(shots.nameFor(1.0f, -1.0f, 0.4f).empty());
    EXPECT_EQ(shots.nameFor(1.0f, -1.0f, 0.5f), std::filesystem::path("m_0.png"));
}

// The screen's own shots: l_0 and l_1 on the bar, l_2 one second into the prompt, and the
// numbering starts again with the next load.
class LoadingShotFrames : public test::GlTest {};

TEST_F(LoadingShotFrames, TheScreenWritesItsFrames) {
    const test::TempDir dir;
    const std::string base = (dir.path() / "l.png").string();
    // Set before the screen is built and kept until after it is gone, so both loads below run with
    // the same marks.
    const test::ScopedEnv switchOn("VEXA_LOADING_SHOT", (base + "@0.25,0.75,prompt1").c_str());
    test::LogCapture log;
    test::LoadingPipeline pipeline;
    // The page holds plain pointers to the pipeline, the atlas and the font, so all three are
    // declared outside the screen's block and outlive it.
    std::unique_ptr<gl::Texture> atlas = gl::createWhiteTexture();
    render::Font font;
    font.init(atlas.get(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1, 1, 1, 25, 8, 12, 256, 256);
    LoadingPage page;
    page.pipeline = &pipeline;
    page.fontTexture = atlas.get();
    page.font = &font;
    page.vsync = false;
    page.prompt = "PRESS";
    page.delayMs = 0.0f;
    const auto shot = [&](int n) { return dir.path() / ("l_" + std::to_string(n) + ".png"); };
    {
        LoadingScreen screen(&window(), [](const std::string& path) { writeScreenshot(path); });
        // With the bar full before the start, 0.25 and 0.75 are both due from the outset. Marks go
        // in order, so waiting for shot 1 covers shot 0 as well.
        screen.setProgress(1.0f, 0);
        screen.start(page);
        ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(shot(1)); }, 20)) << log.text();
        // The screen goes on drawing while this thread sleeps, which gives a prompt shot taken too
        // early the time to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(std::filesystem::exists(shot(2))) << "the prompt mark waits for the prompt";
        screen.showPrompt();
        ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(shot(2)); }, 20)) << log.text();
        screen.end();
        // Read after end(), when no further frames add to the log.
        EXPECT_TRUE(log.contains("loading shot 0: " + shot(0).string() + " at ")) << log.text();
        EXPECT_TRUE(log.contains("loading shot 2: " + shot(2).string() + " at 100 %, chapter 0, map time "));
        EXPECT_TRUE(log.contains("screenshot " + shot(1).string()));
        // A second load numbers from 0 again.
        std::filesystem::remove(shot(0));
        // Half progress makes 0.25 due but not 0.75. Shot 0 was removed, so its return proves the
        // restart of the count: carried over, it would stand at 3, past the last mark, and the
        // wait would run out.
        screen.setProgress(0.5f, 0);
        screen.start(page);
        ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(shot(0)); }, 20)) << log.text();
        screen.end();
    }
    // A PNG file starts with one byte outside ASCII and then these three letters, hence the offset
    // of 1.
    EXPECT_TRUE(test::readFile(shot(0)).compare(1, 3, "PNG") == 0);
}

TEST_F(LoadingShotFrames, APromptMarkInALoadWithoutPromptWritesNothingMore) {
    const test::TempDir dir;
    // The second mark, 0, would be due at once, but it stands behind prompt0, which never comes
    // due because showPrompt() is not called.
    const test::ScopedEnv switchOn("VEXA_LOADING_SHOT", ((dir.path() / "q.png").string() + "@prompt0,0").c_str());
    test::LoadingPipeline pipeline;
    LoadingPage page;
    page.pipeline = &pipeline;
    page.vsync = false;
    page.delayMs = 0.0f;
    LoadingScreen screen(&window(), [](const std::string& path) { writeScreenshot(path); });
    screen.setProgress(1.0f, -1);
    screen.start(page);
    // Five drawn frames make the missing files mean something: the screen had its chances to write
    // them.
    ASSERT_TRUE(test::waitFor([&] { return pipeline.frames >= 5; }, 20));
    screen.end();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "q_0.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "q_1.png"));
}

}  // namespace
}  // namespace vexa
