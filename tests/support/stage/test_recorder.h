// A recorder double for headless stages: it records, or replays, or has replayed to its end,
// with a step length, and counts the stage's calls.
#pragma once

#include "gameplay/stage/stage_recorder.h"

namespace vexa::test {

class TestRecorder : public gameplay::StageRecorder {
public:
    enum class Mode {
        Recording,
        Replaying,
        ReplayOver,  // a replay that has run out: syncInput says so
    };

    explicit TestRecorder(Mode mode, float stepSeconds = 1.0f / 60.0f) : mode_(mode), step_(stepSeconds) {}

    bool syncInput(gameplay::StageWorld& world, bool pauseEdge, PlayerInput inputs[4], bool& pause) override {
        (void)world, (void)pauseEdge, (void)inputs, (void)pause;
        ++inputSyncs;
        return mode_ != Mode::ReplayOver;
    }
    bool check(gameplay::StageWorld& world) override {
        (void)world;
        ++checks;
        return true;
    }
    bool recording() const override { return mode_ == Mode::Recording; }
    bool replaying() const override { return mode_ != Mode::Recording; }
    bool over() const override { return mode_ == Mode::ReplayOver; }
    float stepLength() const override { return step_; }

    int inputSyncs = 0;
    int checks = 0;

private:
    Mode mode_;
    float step_;
};

}  // namespace vexa::test
