/*
 * Runs a stage as a game state. The factory functions only build the state; entering it creates
 * and loads the Stage, and each update then advances it by a number of steps, checks for due
 * screenshots and finally passes the result on. The simulated time summed over the steps drives
 * the progress shots, while the stage's own clock drives the event shots. One flag makes sure that
 * the end of the stage is handled once, whether by a failed load, a finished replay or a normal
 * result. Leaving the state destroys the stage and stops the music.
 */
#include "gameplay/stage/stage_state.h"

#include "core/base/log.h"
#include "gameplay/stage/stage.h"
#include "io/audio/audio.h"
#include "state/flow.h"
#include "state/game_context.h"
#include "state/shots_folder.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vexa {

StageStateSwitches StageStateSwitches::read() {
    StageStateSwitches s;
    if (const char* v = std::getenv("VEXA_SIMSTEPS")) {
        // atoi gives 0 for text that is not a number, and the lower bound turns that and negative
        // values into one step.
        s.simSteps = std::max(std::atoi(v), 1);
    }
    if (const char* v = std::getenv("VEXA_FIXEDDT")) {
        s.fixedDt = static_cast<float>(std::atof(v));
    }
    if (const char* v = std::getenv("VEXA_SHOT_ON")) {
        s.shotOn = true;
        s.shotOnText = v;
    }
    const char* at = std::getenv("VEXA_SHOT_AT");
    const std::string list = at ? at : "0";
    size_t begin = 0;
    // The loop runs once more after the last comma to take the final piece. For "0,0.5" the pieces
    // end at 1 and at the length 5; begin then becomes 6 and the loop stops. Empty pieces, as in
    // "1,,2", are skipped.
    while (begin <= list.size()) {
        const size_t comma = std::min(list.find(',', begin), list.size());
        const std::string piece = list.substr(begin, comma - begin);
        if (!piece.empty()) {
            s.shotDelays.push_back(static_cast<float>(std::atof(piece.c_str())));
        }
        begin = comma + 1;
    }
    // eventShots walks the delays by index and looks only at the next one, so they must be in
    // ascending order.
    std::sort(s.shotDelays.begin(), s.shotDelays.end());
    return s;
}

const StageStateSwitches& StageStateSwitches::run() {
    static const StageStateSwitches switches = read();
    return switches;
}

std::string shotNamePart(const std::string& event) {
    std::string part = event;
    for (char& c : part) {
        // The cast matters because isalnum is undefined for negative char values. "boss dead!"
        // becomes "boss_dead_".
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return part;
}

namespace {

using gameplay::Stage;

// stage_ exists from enter to exit, and the update helpers and replaying() dereference it without
// a test, so they may run only between the two. The switches are copied in and stay fixed for the
// life of the state.
class StageState : public GameState {
public:
    StageState(std::string stage, gameplay::StageRecorderMaker recorders, const StageStateSwitches& switches)
        : stageName_(std::move(stage)), recorders_(std::move(recorders)), switches_(switches) {}

    const char* name() const override { return "stage"; }
    void enter(GameContext& context) override;
    void exit(GameContext& context) override;
    void update(GameContext& context, float dt, float k) override;
    void render(GameContext& context) override;

    Stage* stage() { return stage_.get(); }

private:
    int stepsThisFrame(float& dt) const;
    void progressShots(GameContext& context);
    void eventShots(GameContext& context);
    void handOff(GameContext& context);
    bool replaying() const { return stage_->recorder && stage_->recorder->replaying(); }

    std::string stageName_;
    gameplay::StageRecorderMaker recorders_;
    StageStateSwitches switches_;
    std::unique_ptr<Stage> stage_;
    bool loadFailed_ = false;
    bool finished_ = false;               // the result went on, or the run was told to close
    std::chrono::steady_clock::time_point start_;
    float simSeconds_ = 0.0f;             // the dt of every step run
    float checkpointShotAt_ = -1.0f;      // below 0: no checkpoint shot pending
    float periodicShotAt_ = 60.0f;
    size_t eventShotIndex_ = 0;
    bool eventShotsDone_ = false;
    // Starts at -1 so that checkpoint 0 already counts as a change and gets its shot.
    int32_t lastCheckpoint_ = -1;
    int32_t gameOverFrames_ = 0;
    bool introShotTaken_ = false;
    bool endShotTaken_ = false;
    bool gameOverShotTaken_ = false;
};

void StageState::enter(GameContext& context) {
    start_ = std::chrono::steady_clock::now();
    if (context.audio) {
        context.audio->holdSounds();  // the load's loops and music start after the first frame
    }
    auto stage = std::make_unique<Stage>(context, stageName_);
    stage->recorderMaker = recorders_;
    // The stage is stored before it loads, so playingStage can already find it during the load.
    stage_ = std::move(stage);
    if (!stage_->load()) {
        logError("stage {}: load failed", stageName_);
        // A failed load does not leave the state from here. The next update sends the flow to the
        // menu, and render draws nothing meanwhile.
        loadFailed_ = true;
    }
}

// Picks the step length by rank: a recorder's positive length beats the fixed dt, which beats the
// frame's dt. Recording forces one step a frame, while a replay keeps simSteps: 4 steps of 1/60 s
// advance it by about 0.067 s a frame.
int StageState::stepsThisFrame(float& dt) const {
    int n = switches_.simSteps;
    if (switches_.fixedDt > 0.0f) {
        dt = switches_.fixedDt;
    }
    const gameplay::StageRecorder* recorder = stage_->recorder.get();
    if (recorder && recorder->stepLength() > 0.0f) {
        dt = recorder->stepLength();
        if (recorder->recording()) {
            n = 1;
        }
    }
    return n;
}

void StageState::update(GameContext& context, float dt, float) {
    if (loadFailed_) {
        if (!finished_) {
            finished_ = true;
            flow::afterStage(context, gameplay::StageToMenu);
        }
        return;
    }
    const int n = stepsThisFrame(dt);
    float frameSeconds = 0.0f;
    for (int i = 0; i < n; ++i) {
        // Tested before each step, so a stage that ends on the second of four steps is not stepped
        // again in that frame.
        if (stage_->ended || (replaying() && stage_->recorder->over())) {
            break;
        }
        stage_->update(dt);
        simSeconds_ += dt;
        frameSeconds += dt;
        // Once the event has happened, each frame runs a single step, which lets eventShots look
        // at the clock after every one.
        if (stage_->world.shotTime >= 0.0f) {
            break;  // event shots fall on exact steps
        }
    }
    if (frameSeconds > 0.0f && replaying()) {
        context.replayPlaying = true;
    }
    progressShots(context);
    eventShots(context);
    // A finished replay closes the run here and returns, so its result does not reach handOff.
    if (replaying() && stage_->recorder->over() && !finished_) {
        finished_ = true;
        context.quit = true;
        return;
    }
    if (stage_->ended && !finished_) {
        handOff(context);
    }
}

void StageState::progressShots(GameContext& context) {
    if (!shotsEnabled()) {
        return;
    }
    const int phase = stage_->phase;
    const int c = stage_->checkpoint;
    const auto shot = [&](const std::string& label) { context.requestShot(stageName_ + "_" + label); };
    if (phase == gameplay::PhaseStart && !introShotTaken_ && simSeconds_ > 3.0f) {
        introShotTaken_ = true;
        shot("intro");
    }
    if (c != lastCheckpoint_) {
        lastCheckpoint_ = c;
        // The shot waits 4 s of simulated time, and another change restarts the wait: a change at
        // 20 s is due at 24 s, but a second one at 22 s moves it to 26 s.
        checkpointShotAt_ = simSeconds_ + 4.0f;
    }
    if (checkpointShotAt_ >= 0.0f && checkpointShotAt_ <= simSeconds_) {
        // A shot that falls due outside the play phase stays pending and is taken on the first
        // update back in play. Until then control goes on to the end and game over checks below.
        if (phase == gameplay::PhasePlay) {
            checkpointShotAt_ = -1.0f;
            shot(fmt::format("ck{}", c));
            periodicShotAt_ = simSeconds_ + 60.0f;
            return;
        }
    } else if (phase == gameplay::PhasePlay) {
        if (simSeconds_ >= periodicShotAt_) {
            // The next shot is counted from now, not from the missed mark. At checkpoint 2 after
            // 60 s the label is "ck2_t0060".
            periodicShotAt_ = simSeconds_ + 60.0f;
            shot(fmt::format("ck{}_t{:04.0f}", c, simSeconds_));
        }
        return;
    }
    if (phase == gameplay::PhaseEnd && !endShotTaken_) {
        endShotTaken_ = true;
        shot("end");
    } else if (phase == gameplay::PhaseGameOver && !gameOverShotTaken_ && ++gameOverFrames_ > 30) {
        // The counter must pass 30, so the shot is requested on the 31st update counted in the
        // game over phase.
        gameOverShotTaken_ = true;
        shot("gameover");
    }
}

void StageState::eventShots(GameContext& context) {
    const float t0 = stage_->world.shotTime;
    if (!switches_.shotOn || eventShotsDone_ || t0 < 0.0f) {
        return;
    }
    const std::vector<float>& delays = switches_.shotDelays;
    const float since = stage_->world.stageClock - t0;
    // The small tolerance absorbs rounding in the summed clock: a delay of 0.5 is accepted at
    // 0.49995 s. One call takes one shot at most, so two delays due together use two frames.
    if (eventShotIndex_ >= delays.size() || delays[eventShotIndex_] > since + 0.0001f) {
        return;
    }
    const float delay = delays[eventShotIndex_];
    // Adding 0.5 rounds to the nearest millisecond, so 0.25 s gives 0250 in the file name.
    const int ms = static_cast<int>(delay * 1000.0f + 0.5f);
    const std::string file = fmt::format("shot_{}_{:04d}.png", shotNamePart(switches_.shotOnText), ms);
    const char* dir = std::getenv("VEXA_SHOT_DIR");
    const std::filesystem::path path = std::filesystem::path(dir ? dir : ".") / file;
    std::error_code ignored;
    // The error code overload keeps a folder that cannot be created from throwing.
    std::filesystem::create_directories(path.parent_path(), ignored);
    context.screenshotRequest = path.string();
    logInfo("debug: shot {} at {:.3f} s after '{}'", path.string(), since, switches_.shotOnText);
    // After the last delay the run is told to quit.
    if (++eventShotIndex_ == delays.size()) {
        eventShotsDone_ = true;
        context.quit = true;
    }
}

void StageState::handOff(GameContext& context) {
    finished_ = true;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    logInfo("stage {}: finished, result {} -> flow::afterStage (summary: sim {:.1f} s, wall {:.1f} s, checkpoint {})",
            stageName_, stage_->result, simSeconds_, wall, stage_->checkpoint);
    // With a recorder present the function returns before flow::afterStage, so a recorded or
    // replayed stage leads to no next state.
    if (const gameplay::StageRecorder* recorder = stage_->recorder.get()) {
        if (recorder->recording()) {
            logInfo("record: stage {} over - the game closes (VEXA_RECORD records one stage)", stageName_);
        } else if (recorder->replaying()) {
            logInfo("replay: stage {} over - the game closes (a replay plays its one stage)", stageName_);
        }
        context.quit = true;
        return;
    }
    flow::afterStage(context, stage_->result);
    const char* quitAfter = std::getenv("VEXA_QUIT_AFTER");
    // Compared after the flow has received the result, so the named stage is still handed on
    // before the run closes.
    if (quitAfter && stageName_ == quitAfter) {
        context.quit = true;
    }
}

void StageState::render(GameContext& context) {
    if (stage_ && !loadFailed_ && context.renderWorld) {
        stage_->render(*context.renderWorld);
    }
}

void StageState::exit(GameContext& context) {
    // The stage goes first, while the audio object is still available. The music position is then
    // logged before stopMusic, so it shows how far the track had played.
    stage_.reset();
    Audio* audio = context.audio;
    logDebug("audio: music at frame {} when stage {} ended", audio ? audio->musicCursor() : 0, stageName_);
    if (audio) {
        audio->stopMusic();
    }
}

}  // namespace

std::unique_ptr<GameState> makeStageState(GameContext& context, const std::string& stage) {
    return makeStageState(context, stage, {});
}

std::unique_ptr<GameState> makeStageState(GameContext& context, const std::string& stage,
                                          gameplay::StageRecorderMaker recorders) {
    // The shorter overloads end up here, where the environment's switches are added; passing
    // switches to the last overload avoids reading the environment.
    return makeStageState(context, stage, std::move(recorders), StageStateSwitches::run());
}

std::unique_ptr<GameState> makeStageState(GameContext&, const std::string& stage,
                                          gameplay::StageRecorderMaker recorders, const StageStateSwitches& switches) {
    return std::make_unique<StageState>(stage, std::move(recorders), switches);
}

gameplay::Stage* playingStage(GameState& state) {
    // A pointer dynamic_cast gives null for another kind of state instead of throwing. The class
    // is local to this source, so other code reaches the stage through this function.
    auto* stageState = dynamic_cast<StageState*>(&state);
    return stageState ? stageState->stage() : nullptr;
}

}  // namespace vexa
