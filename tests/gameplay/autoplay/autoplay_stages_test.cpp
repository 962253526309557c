// The bot as the stages' test: every stage of the game's list that the pack holds is played by
// the bot headless, without drawing, at 1/60 s steps, until it ends; it must end cleared with no
// failure report within 20 minutes of stage time. Each hero plays each stage alone with two
// seeds; a pair of different heroes, changing from stage to stage so that every hero plays in a
// pair, plays each stage; the four heroes play stage1, stage1b and stage2b together. The heroes
// take their blows as in a game: a stage whose enemies beat the bot, or that the bot cannot
// beat, fails. One stage is also recorded with the bot and replayed with the bot switched on
// again: the recording's input wins and every recorded check is compared and matches, at 1 and 4
// steps a frame, drawn or not.
#include "support/stage/headless_stage.h"
#include "support/stage/state_run.h"
#include "support/test_support.h"

#include "gameplay/heroes/hero_names.h"
#include "gameplay/stage/stage_json.h"
#include "state/flow.h"
#include "tools/recorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStepCap = 72000;  // 20 minutes of 1/60 s steps

// The last status line of the bot in the log, or "".
std::string lastStatusLine(const std::string& log) {
    const size_t at = log.rfind("autoplay P1 ");
    return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

bool packHolds(const std::string& stage) {
    return fs::exists(packAssets() / "gamedata" / "stages" / (stage + ".json"));
}

// The bot plays the stage with these heroes ("max,alfred") and seed until it ends.
void playsThrough(const std::string& name, const std::string& heroes, const char* seed) {
    SCOPED_TRACE("stage " + name + " heroes " + heroes + " seed " + seed);
    ScopedEnv autoplay("VEXA_AUTOPLAY", "1");
    ScopedEnv mortal("VEXA_GOD", nullptr);
    ScopedEnv players("VEXA_PLAYERS", heroes.c_str());
    ScopedEnv fixedSeed("VEXA_SEED", seed);
    LogCapture log;
    HeadlessStage::Options options;
    options.stage = name;
    options.load = true;
    options.services.audio = false;
    HeadlessStage run(options);
    ASSERT_TRUE(run.loaded) << name;
    gameplay::Stage& stage = *run;
    ASSERT_EQ(stage.world.playerCount, int(std::count(heroes.begin(), heroes.end(), ',')) + 1);
    int steps = 0;
    while (steps < kStepCap && !stage.ended && !run.services.context.quit) {
        run.step(1, 1.0f / 60.0f);
        ++steps;
    }
    const std::string text = log.text();
    const size_t failed = text.find("autoplay FAILED");
    const std::string where = "checkpoint " + std::to_string(stage.checkpoint) + " after " + std::to_string(steps) +
                              " steps; last status: " + lastStatusLine(text);
    ASSERT_LT(steps, kStepCap) << "not over in 20 minutes of stage time: " << where;
    EXPECT_EQ(failed, std::string::npos) << where << "\n" << text.substr(failed == std::string::npos ? 0 : failed, 600);
    EXPECT_FALSE(log.contains("GAME OVER")) << where;
    ASSERT_TRUE(stage.ended) << where;
    const bool chapterEnd = gameplay::stringOr(stage.description->description, "endStatus", "next") == "chapterEnd";
    EXPECT_EQ(stage.result, chapterEnd ? gameplay::StageEndChapter : gameplay::StageCleared) << where;
    if (name == "stage6b") {
        EXPECT_TRUE(log.contains("stage6b: Mr Drug defeated, end")) << where;
    }
}

std::string caseName(std::string text) {
    for (char& c : text) {
        c = c == ',' ? '_' : c;
    }
    return text;
}

// Each hero alone, two seeds.
class AutoplayStages : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(AutoplayStages, TheBotPlaysTheStageThrough) {
    const auto& [stage, hero] = GetParam();
    if (!packHolds(stage)) {
        GTEST_SKIP() << "the pack holds no " << stage;
    }
    for (const char* seed : {"4242", "977"}) {
        playsThrough(stage, hero, seed);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryListedStage, AutoplayStages,
                         ::testing::Combine(::testing::ValuesIn(flow::stageList()),
                                            ::testing::ValuesIn(std::vector<std::string>(
                                                gameplay::heroNames, gameplay::heroNames + gameplay::kHeroNameCount))),
                         [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param); });

// The pair of stage i of the list: the six pairs of different heroes in turn.
std::string pairOf(size_t i) {
    static const char* const pairs[6] = {"max,alfred", "bruce,lisa", "alfred,bruce",
                                         "lisa,max",   "max,bruce",  "alfred,lisa"};
    return pairs[i % 6];
}

std::vector<std::tuple<std::string, std::string>> pairedStages() {
    std::vector<std::tuple<std::string, std::string>> cases;
    const std::vector<std::string>& stages = flow::stageList();
    for (size_t i = 0; i < stages.size(); ++i) {
        cases.emplace_back(stages[i], pairOf(i));
    }
    for (const char* stage : {"stage1", "stage1b", "stage2b"}) {
        cases.emplace_back(stage, "max,alfred,bruce,lisa");
    }
    return cases;
}

// Two heroes on every stage, four on three of them; one seed.
class AutoplayTeams : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(AutoplayTeams, TheBotPlaysTheStageThrough) {
    const auto& [stage, heroes] = GetParam();
    if (!packHolds(stage)) {
        GTEST_SKIP() << "the pack holds no " << stage;
    }
    playsThrough(stage, heroes, "4242");
}

INSTANTIATE_TEST_SUITE_P(EveryListedStage, AutoplayTeams, ::testing::ValuesIn(pairedStages()), [](const auto& info) {
    return std::get<0>(info.param) + "_" + caseName(std::get<1>(info.param));
});

gameplay::StageRecorderMaker replayTool() {
    return [](GameContext& context, const std::string& stage) {
        return std::unique_ptr<gameplay::StageRecorder>(gameplay::Recorder::open(context, stage));
    };
}

StageStateSwitches simSteps(int n) {
    StageStateSwitches s;
    s.simSteps = n;
    return s;
}

// Frames of the stage state until the game closes; false at the cap.
bool runToQuit(StateRun& run, bool draw) {
    for (int i = 0; i < kStepCap; ++i) {
        if (run.services.context.quit) {
            return true;
        }
        run.frames(1, 0.02f, draw);
    }
    return run.services.context.quit;
}

TEST(AutoplayReplay, ABotsRecordingReplaysWithTheBotOnAtEveryCheck) {
    ScopedEnv autoplay("VEXA_AUTOPLAY", "1");
    ScopedEnv god("VEXA_GOD", "1");
    ScopedEnv seed("VEXA_SEED", "4242");
    TempDir dir;
    {
        ScopedEnv into("VEXA_RECORD", (dir / "rec").c_str());
        LogCapture log;
        StateRun run(simSteps(1), "stage1", replayTool());
        ASSERT_TRUE(runToQuit(run, false));
        ASSERT_TRUE(log.contains("record: stage stage1 over - the game closes")) << lastStatusLine(log.text());
        EXPECT_FALSE(log.contains("autoplay FAILED"));
    }
    fs::path file;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "rec")) {
        file = entry.path();
    }
    ASSERT_FALSE(file.empty());
    const size_t recordedChecks = nlohmann::json::parse(readFile(file)).at("checks").size();
    ASSERT_GT(recordedChecks, 0u);
    ScopedEnv from("VEXA_REPLAY", file.c_str());
    struct Case {
        int steps;
        bool draw;
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{4, false}, Case{4, true}}) {
        LogCapture log;
        StateRun run(simSteps(c.steps), "stage1", replayTool());
        ASSERT_TRUE(runToQuit(run, c.draw));
        const std::string text = log.text();
        EXPECT_EQ(log.count("replay: VEXA_AUTOPLAY is set"), 1u) << c.steps << c.draw;
        EXPECT_EQ(text.find("replay: diverged"), std::string::npos) << c.steps << c.draw;
        EXPECT_TRUE(log.contains("replay: stage stage1 over - the game closes")) << c.steps << c.draw;
        EXPECT_FALSE(log.contains("autoplay FAILED")) << c.steps << c.draw;
        // Every recorded check was compared, and each matched.
        const auto* replay = dynamic_cast<const gameplay::Recorder*>(run.stage().recorder.get());
        ASSERT_NE(replay, nullptr) << c.steps << c.draw;
        EXPECT_TRUE(replay->replaying());
        EXPECT_EQ(replay->checks.size(), recordedChecks) << c.steps << c.draw;
        EXPECT_EQ(size_t(replay->matched), recordedChecks) << c.steps << c.draw;
        EXPECT_GE(replay->steps, replay->checks.back().step) << c.steps << c.draw;
    }
}

}  // namespace
}  // namespace vexa::test
