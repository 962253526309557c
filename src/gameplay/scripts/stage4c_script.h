// Stage4cScript: stage 4c's bulldozer. It drives the ".x" scene's motion of its node back and
// forth through the first checkpoints, turns its two wheel sets, runs over whoever stands in
// its way, draws the camera while near, plays its engine with volume and pan following the
// heroes, and keeps checkpoint 4 closed until its motion has passed frame 260.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "gameplay/scripts/node_track.h"
#include "gameplay/scripts/stage_script.h"

#include <cstdint>

namespace vexa::gameplay {

class Stage4cScript : public StageScript {
public:
    ~Stage4cScript() override = default;
    void onLoad(Stage& stage) override;
    void onUnload(Stage& stage) override;
    void onCheckpointEnter(Stage& stage, int checkpoint) override;
    bool mayClearCheckpoint(Stage& stage, int checkpoint) override;
    void update(Stage& stage, float dt, int phase) override;
    void bossUpdate(Stage& stage, float dt, int phase) override;
    void cameraInterest(Stage& stage, Vec3& sum, int& count, int& weight) override;
    void render(Stage& stage, render::RenderWorld& world) override;

    int32_t bulldozerNode = -1;  // "bulldozer"; -1 also without its motion: the script is idle
    int32_t wheelsNode = -1;     // "ruotebulld", the front wheels
    int32_t wheels0Node = -1;    // "ruotebull0", the rear wheels
    NodeTrack track;
    float length = 0.0f;         // the track's last frame
    float frame = 0.0f;
    float speed = 10.0f;         // frames a second in the next step
    float wheelAngle = 0.0f;     // radians, within (-2 pi, 0]
    float traceTimer = 0.0f;     // seconds since the last trace line
    Mat4 parentWorld;            // the bulldozer node's parent in the rest pose
    Mat4 bulldozerWorld;         // drawn one step behind frame
    Mat4 wheelsWorld;
    Mat4 wheels0World;
    int32_t voice = -1;          // the engine's voice

private:
    Vec3 position() const;
    bool nearViewCentre(const Stage& stage) const;
    void placeWheels();
    void runOver(Stage& stage);
};

}  // namespace vexa::gameplay
