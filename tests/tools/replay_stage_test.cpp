// A recorded play of stage1, replayed by the stage state: recordings under several steps a frame
// agree, and replays at 1 and 4 steps a frame, drawn or not, walk through one sequence of states.
#include "support/stage/state_run.h"
#include "support/test_support.h"

#include "tools/recorder.h"
#include "tools/replay_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The recorder is opened when the stage asks for it, and open reads the environment then.
// VEXA_RECORD or VEXA_REPLAY must therefore be set before the StateRun is built.
gameplay::StageRecorderMaker replayTool() {
    return [](GameContext& context, const std::string& stage) {
        return std::unique_ptr<gameplay::StageRecorder>(gameplay::Recorder::open(context, stage));
    };
}

StageStateSwitches steps(int n) {
    StageStateSwitches s;
    s.simSteps = n;
    return s;
}

// The play of stage1 recorded into folder; the recording file.
fs::path record(const fs::path& folder, int simSteps) {
    ScopedEnv into("VEXA_RECORD", folder.c_str());
    {
        // The block ends the run before the folder is read, because the recorder writes its file
        // on destruction.
        StateRun run(steps(simSteps), "stage1", replayTool());
        run.services.input.addScriptedEvent("key:Right:90");
        // The stage should close the game by itself; 2000 frames is the bound that turns a play
        // without an end into a failure.
        for (int i = 0; i < 2000 && !run.services.context.quit; ++i) {
            run.frames(1);
        }
        EXPECT_TRUE(run.services.context.quit);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        return entry.path();
    }
    return {};
}

// The digests of a replay, one after each frame.
std::vector<uint64_t> replay(const fs::path& file, int simSteps, bool draw) {
    ScopedEnv from("VEXA_REPLAY", file.c_str());
    StateRun run(steps(simSteps), "stage1", replayTool());
    std::vector<uint64_t> digests;
    for (int i = 0; i < 2000 && !run.services.context.quit; ++i) {
        run.frames(1, 0.02f, draw);
        // Taken after the frame, so with several steps a frame the states in between are not seen.
        // The frame in which the game quits is included.
        digests.push_back(gameplay::stateDigest(run.stage().world));
    }
    return digests;
}

// Holds the environment for the whole test, so that recording and replay run under the same seed,
// start and empty stage.
class ReplayedStage : public ::testing::Test {
protected:
    ScopedEnv seed{"VEXA_SEED", "777"};
    ScopedEnv start{"VEXA_HERO_START", "-19,0"};  // the play reaches its end (see the stage run tests)
    ScopedEnv empty{"VEXA_NO_ENEMIES", "1"};
    TempDir dir;
};

TEST_F(ReplayedStage, RecordingsAndReplaysAgree) {
    LogCapture log;
    const fs::path one = record(dir / "one", 1);
    const fs::path four = record(dir / "four", 4);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(four.empty());
    EXPECT_EQ(log.count("record: stage stage1 over - the game closes (VEXA_RECORD records one stage)"), 2u);
    const json a = json::parse(readFile(one));
    const json b = json::parse(readFile(four));
    // The files as a whole may differ, for instance in their date, so just the parts that describe
    // the play are compared.
    for (const char* key : {"seed", "players", "inputs", "checks", "steps"}) {
        EXPECT_EQ(a[key], b[key]) << key;
    }
    // More than 400 steps make sure that the play passes at least six checks.
    EXPECT_GT(a["steps"].get<int>(), 400);
    EXPECT_FALSE(a["checks"].empty());

    const std::vector<uint64_t> plain = replay(one, 1, false);
    const std::vector<uint64_t> drawn = replay(one, 1, true);
    const std::vector<uint64_t> fast = replay(one, 4, true);
    EXPECT_EQ(plain, drawn);
    // The last fast frame is left out, since the game may end before its fourth step. This bound
    // also keeps the index below inside plain.
    ASSERT_GE(plain.size(), 4 * (fast.size() - 1));
    for (size_t i = 0; i + 1 < fast.size(); ++i) {
        // Frame 0 at 4 steps ends where plain frame 3 does, and frame 1 where plain frame 7 does.
        EXPECT_EQ(fast[i], plain[4 * i + 3]) << "frame " << i;
    }
    EXPECT_FALSE(log.contains("replay: diverged"));
    EXPECT_EQ(log.count("replay: stage stage1 over - the game closes (a replay plays its one stage)"), 3u);
}

TEST_F(ReplayedStage, AFlippedDigestDivergesAtItsStep) {
    const fs::path file = record(dir / "rec", 1);
    json recording = json::parse(readFile(file));
    ASSERT_GE(recording["checks"].size(), 2u);
    json& second = recording["checks"][1];
    std::string digest = second[1].get<std::string>();
    // Changes the last of the 16 digits to another valid one, so the file still reads and fails
    // just in the comparison.
    digest[15] = digest[15] == '0' ? '1' : '0';
    second[1] = digest;
    const fs::path flipped = dir / "flipped.vexarec.json";
    writeFile(flipped, gameplay::replayText(recording));
    LogCapture log;
    replay(flipped, 1, false);
    // The first check is untouched and still matches, so the divergence must be reported at the
    // step of the second.
    EXPECT_TRUE(log.contains("replay: diverged at step " + std::to_string(second[0].get<int>()) + ", "));
}

}  // namespace
}  // namespace vexa::test
