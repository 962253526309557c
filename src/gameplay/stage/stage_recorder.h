// StageRecorder: the stage's side of replay recording and playback. The default records and
// replays nothing; the replay tool implements it.
#pragma once

#include "io/input/player_input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexa {
struct GameContext;
}

namespace vexa::gameplay {

struct StageWorld;

class StageRecorder {
public:
    virtual ~StageRecorder() = default;
    // A replay replaces the seed with the recorded one; a recording stores it.
    virtual void syncSeed(uint32_t& seed) { (void)seed; }
    // A replay replaces the player count and slots; a recording stores them.
    virtual void syncPlayers(StageWorld& world) { (void)world; }
    // A replay fills this step's inputs and pause bit; false once the recording is over.
    virtual bool syncInput(StageWorld& world, bool pauseEdge, PlayerInput inputs[4], bool& pause) {
        (void)world;
        (void)pauseEdge;
        (void)inputs;
        (void)pause;
        return true;
    }
    // The state check after each recorded or replayed step.
    virtual bool check(StageWorld& world) {
        (void)world;
        return true;
    }
    virtual bool recording() const { return false; }
    virtual bool replaying() const { return false; }
    virtual bool over() const { return false; }
    virtual float stepLength() const { return 1.0f / 60.0f; }
};

// Opens the recorder of a stage (replay, recording or none: null).
using StageRecorderMaker = std::function<std::unique_ptr<StageRecorder>(GameContext&, const std::string&)>;

}  // namespace vexa::gameplay
