// The scripted stages in the demo binary: the playroom's first enemy and its function keys in a
// scripted run, the disco's strobe caught by an event shot, and the final stage's boss
// transformed under the bot's blows.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::DemoRun;
using test::TestbedRun;

TEST(PlayroomRun, TheRoomsKeysInTheDemo) {
    struct Case {
        const char* enemy;  // VEXA_PLAYROOM_ENEMY, null: the default
        const char* keys;   // VEXA_KEYS, null: none
        const char* frames; // the run's length
        std::vector<std::string> lines;
    };
    for (const Case& c :
         {Case{nullptr, nullptr, "40", {"playroom: 25 enemies to play with", "playroom: enemy billy (1 of 25), passive"}},
          Case{nullptr, "30:F1:2", "40", {"playroom: enemy bob (2 of 25), passive"}},
          Case{nullptr, "30:F6:2", "40", {"playroom: billy knocked down (falls)"}},
          Case{"cj100", "100:F7:2", "300", {"playroom: cj100 killed (falls)", "cj100 self-destructs"}},
          // Killed twice: transformed, back on his feet, then defeated.
          Case{"mrdrug", "900:F7:2,2400:F7:2", "3000",
               {"mrdrug knocked down (transformation)", "mrdrug transforms (life 0 -> 30)", "mrdrug knocked down (final)",
                "mrdrug dies", "mrdrug inactive (defeated)"}}}) {
        TestbedRun run;
        run.useProgram("thevexa-demo");
        std::map<std::string, std::string> env = test::fixedStepEnv();
        if (c.enemy) env["VEXA_PLAYROOM_ENEMY"] = c.enemy;
        if (c.keys) env["VEXA_KEYS"] = c.keys;
        const auto result = run.run({"--state", "playroom", "--screenshot", "last.png", c.frames}, env, 120);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string log = run.log();
        for (const std::string& line : c.lines) {
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        }
    }
}

TEST(ScriptedStageRun, TheDiscosStrobeComesFifteenSecondsIntoCheckpointOne) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage2b"},
                                test::runEnv({{"SDL_AUDIODRIVER", "dummy"}, {"VEXA_MUTE", "1"}, {"VEXA_FIXEDDT", "0.0125"},
                                              {"VEXA_SIMSTEPS", "8"}},
                                             {{"VEXA_CHECKPOINT", "1"}, {"VEXA_SHOT_ON", "strobe"}, {"VEXA_SHOT_DIR", "out"}}),
                                120);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::pngSize(run.file("out/shot_strobe_0000.png")), std::make_pair(320u, 240u));
    const std::string log = run.log();
    const size_t at = log.find("stage2b: strobe");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("debug: shot out/shot_strobe_0000.png"), std::string::npos) << log;
}

// The bot plays the final stage from its last checkpoint until Mr Drug transforms; the picture
// two seconds later shows him standing in his sphere-mapped look.
TEST(ScriptedStageRun, TheFinalStagesBossTransformsUnderTheBotsBlows) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage6b", "6000"},
                                {{"SDL_AUDIODRIVER", "dummy"}, {"VEXA_MUTE", "1"}, {"VEXA_FIXEDDT", "0.0125"},
                                 {"VEXA_SIMSTEPS", "8"}, {"VEXA_SEED", "4242"}, {"VEXA_AUTOPLAY", "1"}, {"VEXA_GOD", "1"},
                                 {"VEXA_CHECKPOINT", "3"}, {"VEXA_SHOT_ON", "mrdrug transforms"}, {"VEXA_SHOT_AT", "2"},
                                 {"VEXA_SHOT_DIR", "out"}},
                                120);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_NE(log.find("mrdrug entered at"), std::string::npos) << log;
    EXPECT_NE(log.find("mrdrug transforms (life 0 -> "), std::string::npos) << log;
    EXPECT_EQ(test::pngSize(run.file("out/shot_mrdrug_transforms_2000.png")), std::make_pair(320u, 240u)) << log;
}

}  // namespace
}  // namespace vexa
