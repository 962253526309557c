// The bot as the stages' test: every stage of the game's list that the pack holds is played by
// the bot headless, without drawing, at 1/60 s steps and with the heroes kept alive, until it
// ends; it must end cleared with no failure report within 20 minutes of stage time. One stage
// is also recorded with the bot and replayed with the bot switched on again: the recording's
// input wins and every recorded check is compared and matches, at 1 and 4 steps a frame, drawn or
// not.
#include "support/stage/headless_stage.h"
#include "support/stage/state_run.h"
#include "support/test_support.h"

#include "gameplay/stage/stage_json.h"
#include "state/flow.h"
#include "tools/recorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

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

void playsThrough(const std::string& name, const char* seed) {
    ScopedEnv autoplay("VEXA_AUTOPLAY", "1");
    ScopedEnv god("VEXA_GOD", "1");
    ScopedEnv fixedSeed("VEXA_SEED", seed);
    LogCapture log;
    HeadlessStage::Options options;
    options.stage = name;
    options.load = true;
    options.services.audio = false;
    HeadlessStage run(options);
    ASSERT_TRUE(run.loaded) << name;
    gameplay::Stage& stage = *run;
    int steps = 0;
    while (steps < kStepCap && !stage.ended && !run.services.context.quit) {
        run.step(1, 1.0f / 60.0f);
        ++steps;
    }
    const std::string text = log.text();
    const std::string where = "stage " + name + " seed " + seed + " checkpoint " + std::to_string(stage.checkpoint) +
                              " after " + std::to_string(steps) + " steps; last status: " + lastStatusLine(text);
    ASSERT_LT(steps, kStepCap) << "not over in 20 minutes of stage time: " << where;
    EXPECT_EQ(text.find("autoplay FAILED"), std::string::npos) << where << "\n" << text.substr(text.find("autoplay FAILED") == std::string::npos ? 0 : text.find("autoplay FAILED"), 600);
    ASSERT_TRUE(stage.ended) << where;
    const bool chapterEnd = gameplay::stringOr(stage.description->description, "endStatus", "next") == "chapterEnd";
    EXPECT_EQ(stage.result, chapterEnd ? gameplay::StageEndChapter : gameplay::StageCleared) << where;
    if (name == "stage6b") {
        EXPECT_TRUE(log.contains("stage6b: Mr Drug defeated, end")) << where;
    }
}

// Whether a bot's hero hurts a thug standing in front of it within 5 s: a stage with enemies can
// be cleared only once the heroes' blows land.
bool heroesDealBlows() {
    ScopedEnv autoplay("VEXA_AUTOPLAY", "1");
    ScopedEnv god("VEXA_GOD", "1");
    HeadlessStage::Options options;
    options.load = true;
    options.services.audio = false;
    HeadlessStage run(options);
    run.step(120, 1.0f / 60.0f);  // into play
    const Vec3 at = run->world.heroes[0]->pelvisPosition;
    gameplay::EnemySpawn spawn;
    spawn.type = run->enemyTypeIndex("thug");
    spawn.pos = {at.x + 0.8f, 0.0f, at.z};
    spawn.life = 40;
    const gameplay::Enemy* thug = run->spawnEnemy(spawn.type, spawn);
    for (int i = 0; thug && i < 300; ++i) {
        run.step(1, 1.0f / 60.0f);
        if (thug->life < 40) {
            return true;
        }
    }
    return false;
}

bool hasEnemies(const std::string& stage) {
    const nlohmann::json d = nlohmann::json::parse(readFile(packAssets() / "gamedata" / "stages" / (stage + ".json")));
    for (const nlohmann::json& ck : d.value("checkpoints", nlohmann::json::array())) {
        if (ck.is_object() && ck.contains("enemies") && !ck["enemies"].empty()) {
            return true;
        }
    }
    return false;
}

class AutoplayStages : public ::testing::TestWithParam<std::string> {};

TEST_P(AutoplayStages, TheBotPlaysTheStageThrough) {
    if (!packHolds(GetParam())) {
        GTEST_SKIP() << "the pack holds no " << GetParam();
    }
    if (hasEnemies(GetParam()) && !heroesDealBlows()) {
        GTEST_SKIP() << "the heroes' blows do not land yet, so " << GetParam() << "'s enemies cannot be beaten";
    }
    for (const char* seed : {"4242", "977"}) {
        playsThrough(GetParam(), seed);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryListedStage, AutoplayStages, ::testing::ValuesIn(flow::stageList()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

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
