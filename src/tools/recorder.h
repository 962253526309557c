// Recorder: makes a stage repeatable. Under VEXA_RECORD it records one stage (seed, players, the
// packed input of every step, a state digest every 60 steps) and writes the replay file when it
// is destroyed; with VEXA_REPLAY naming a file it hands the stage the recorded seed and players,
// feeds the recorded input step by step and stops at the first digest that differs.
#pragma once

#include "gameplay/stage/stage_recorder.h"
#include "tools/replay_file.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexa {
struct GameContext;
}

namespace vexa::gameplay {

class Recorder : public StageRecorder {
public:
    using InputRun = gameplay::InputRun;
    using DigestCheck = gameplay::DigestCheck;

    Recorder() = default;
    ~Recorder() override;  // a recording writes its file
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // VEXA_RECORD is set and not empty (read once, kept for the run).
    static bool recordingOn();
    // A replay when VEXA_REPLAY (read at each call) names a file the stage accepts, else a
    // recording when recordingOn, else null. A refused file gives null: the stage plays live.
    static std::unique_ptr<Recorder> open(GameContext& context, const std::string& stage);
    // The set switches of the recorded switch table, name to value.
    static nlohmann::json recordedSwitches();
    static uint64_t stateDigest(const StageWorld& world);

    void syncSeed(uint32_t& seed) override;
    void syncPlayers(StageWorld& world) override;
    bool syncInput(StageWorld& world, bool pauseEdge, PlayerInput out[4], bool& outPause) override;
    bool check(StageWorld& world) override;
    bool recording() const override { return !replaying_; }
    bool replaying() const override { return replaying_; }
    bool over() const override { return over_; }
    float stepLength() const override { return stepSeconds; }

    // Writes the replay file; nothing before the first recorded step or while replaying.
    void write() const;

    GameContext* context = nullptr;  // not owned
    bool replaying_ = false;         // true: plays a file back
    bool over_ = false;              // replay used up or diverged: no further step
    float stepSeconds = 1.0f / 60.0f;
    std::string stage;
    std::string stamp;               // recording: start time for the name; replaying: the path
    std::string headerText;          // recording: format, date, stage, dt, settings, env
    uint32_t seed = 0;
    int32_t steps = 0;               // recorded or played
    std::vector<InputRun> runs;
    size_t runIndex = 0;             // replaying: the run now played
    int32_t runStep = 0;             // replaying: steps taken from it
    std::vector<DigestCheck> checks;
    size_t checkIndex = 0;           // replaying: the next check to compare
    int32_t matched = 0;
    std::string playersText;         // compact "players" object

private:
    static std::unique_ptr<Recorder> openReplay(GameContext& context, const std::string& stage, const std::string& path);
    static std::unique_ptr<Recorder> openRecording(GameContext& context, const std::string& stage);
};

}  // namespace vexa::gameplay
