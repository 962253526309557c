// The full edition played by the bot, one chapter a run: a new game at the chapter's first stage
// plays every stage of the chapter in the list's order, then the chapter's story, then the next
// chapter's first stage begins; after the last chapter its pictures and credits roll, then the
// menu comes. Together the runs play every stage and every story of the edition, each chapter in a
// process of its own so that a parallel suite plays them side by side.
#include "app/run/run_fixture.h"
#include "state/flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::missingInOrder;
using test::TestbedRun;

// The stages of one story chapter in play order, the chapter-ending one last.
struct Chapter {
    int number = 0;
    int firstStage = 0;  // its index in the stage list
    std::vector<std::string> stages;
};

// What gtest prints for a chapter's run.
void PrintTo(const Chapter& chapter, std::ostream* out) {
    *out << "chapter " << chapter.number << " from stage " << chapter.firstStage;
}

// The stage list cut after each chapter-ending stage.
std::vector<Chapter> chapters() {
    std::vector<Chapter> list;
    Chapter next;
    const auto& stages = flow::stageList();
    for (size_t i = 0; i < stages.size(); ++i) {
        next.stages.push_back(stages[i]);
        const int chapter = flow::chapterOfStage(stages[i]);
        if (chapter >= 0) {
            next.number = chapter;
            list.push_back(next);
            next = Chapter{};
            next.firstStage = int(i) + 1;
        }
    }
    return list;
}

bool isLastChapter(const Chapter& chapter) {
    return chapter.firstStage + int(chapter.stages.size()) == int(flow::stageList().size());
}

// The story screen's shots ending in suffix (VEXA_SHOTS numbers them "NNN_<name>.png").
bool shotTaken(const std::filesystem::path& folder, const std::string& suffix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

// What the log says, in order, when the chapter's stages are cleared: each stage's seed, its end,
// the flow's result (4 where the chapter ends, else 1), the chapter's story, then the state that
// follows it (the next stage, or the menu after the last chapter).
std::vector<std::string> chapterLines(const Chapter& chapter) {
    std::vector<std::string> lines = {"flow: new game (1 players) at " + chapter.stages.front()};
    for (const std::string& stage : chapter.stages) {
        const bool ends = flow::chapterOfStage(stage) >= 0;
        lines.push_back("stage " + stage + ": seed 4242 (autoplay)");
        lines.push_back("stage " + stage + ": finished (" + (ends ? "chapterEnd" : "next") + ")");
        lines.push_back("flow: " + stage + " ended with result " + (ends ? "4" : "1"));
    }
    lines.push_back("story: chapter " + std::to_string(chapter.number) + " (");
    lines.push_back(isLastChapter(chapter) ? "state -> menu" : "state -> stage");
    return lines;
}

// The state the run ends on: the stage after the story (the chapter's stages and that one), or
// the menu after the last chapter.
std::string quitOn(const Chapter& chapter) {
    if (isLastChapter(chapter)) {
        return "menu";
    }
    return "stage@" + std::to_string(chapter.stages.size() + 1);
}

class FullEditionRun : public ::testing::TestWithParam<Chapter> {};

// Steps of 12.5 ms, 32 a frame, at a cap of 240 frames a second: a chapter's stages and its story
// screens (whose step is the frame's time times 32, at most 0.1 s) take 700 to 1500 frames
// whatever the machine's load, the last chapter's credits the most. The run ends when the state
// after the story comes, or at the frame bound of twice that.
TEST_P(FullEditionRun, ANewGameAtTheChaptersFirstStagePlaysItAndItsStory) {
    const Chapter& chapter = GetParam();
    TestbedRun run;
    run.writeSettings(R"({"windowWidth": 320, "windowHeight": 240, "vsync": false, "frameRateCap": 240})");
    const std::filesystem::path shots = run.file("shots");
    const auto env = test::runEnv({{"SDL_AUDIODRIVER", "dummy"},
                                   {"VEXA_MUTE", "1"},
                                   {"VEXA_AUTOPLAY", "1"},
                                   {"VEXA_SEED", "4242"},
                                   {"VEXA_FIXEDDT", "0.0125"},
                                   {"VEXA_SIMSTEPS", "32"},
                                   {"VEXA_TESTBED_EDITION", "nodemo"},
                                   {"VEXA_QUIT_ON", quitOn(chapter)},
                                   {"VEXA_SHOTS", shots.string()}},
                                  {});
    const std::string state = "test:new-game:" + std::to_string(chapter.firstStage);
    const auto result = run.run({"--state", state, "--screenshot", "bound.png", "3000"}, env);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, chapterLines(chapter)), "") << log;
    EXPECT_NE(log.find("VEXA_QUIT_ON: quitting on state"), std::string::npos) << "the frame bound came first";
    if (isLastChapter(chapter)) {
        // The last chapter's pictures, then its credits roll through to the logo.
        EXPECT_TRUE(shotTaken(shots, "story5_image4.png"));
        EXPECT_TRUE(shotTaken(shots, "story5_credits.png"));
        EXPECT_TRUE(shotTaken(shots, "story5_logo.png"));
    }
    for (const char* fault : {"autoplay FAILED", "no StageDef", "cannot load", "cannot stream", "[ERROR]"}) {
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    }
}

TEST(FullEditionChapters, EveryStageOfTheListIsInOneChapterAndTheLastEndsTheList) {
    std::vector<std::string> played;
    for (const Chapter& chapter : chapters()) {
        played.insert(played.end(), chapter.stages.begin(), chapter.stages.end());
    }
    EXPECT_EQ(played, flow::stageList());
    ASSERT_EQ(chapters().size(), 6u);
    EXPECT_TRUE(isLastChapter(chapters().back()));
}

INSTANTIATE_TEST_SUITE_P(EveryChapter, FullEditionRun, ::testing::ValuesIn(chapters()),
                         [](const ::testing::TestParamInfo<Chapter>& info) {
                             return "chapter" + std::to_string(info.param.number);
                         });

}  // namespace
}  // namespace vexa
