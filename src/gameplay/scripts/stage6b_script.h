// Stage6bScript: the final stage. Reinforcements come every 20 s while the stage has a boss;
// the camera looks up for the first 3 s of the boss's checkpoint; once the boss has gone
// inactive, every other enemy takes a finishing blow and the stage ends when one enemy is left.
#pragma once

#include "gameplay/scripts/stage_script.h"

namespace vexa::gameplay {

class Stage6bScript : public StageScript {
public:
    ~Stage6bScript() override;

    void onCheckpointEnter(Stage& stage, int checkpoint) override;
    void adjustCameraTarget(Stage& stage, Vec3& target) override;
    void bossUpdate(Stage& stage, float dt, int phase) override;

    // Counts the reinforcement clock; every 20 s a wave of enemies from the current checkpoint's
    // spawn list (its first entry never), enough for two per count and one more.
    void reinforce(Stage& stage, float dt, int count);

    float reinforcementTimer = 0.0f;
    float liftTimer = 0.0f;

private:
    void finishFollowers(Stage& stage);
};

}  // namespace vexa::gameplay
