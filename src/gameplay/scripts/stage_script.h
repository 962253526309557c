// StageScript: a stage's own code, called by the stage at its hooks. The base script does
// nothing (and lets every checkpoint clear).
#pragma once

#include "core/math/vec3.h"

#include <memory>
#include <string>

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::gameplay {

class Stage;

class StageScript {
public:
    virtual ~StageScript() = default;
    virtual void onLoad(Stage& stage) { (void)stage; }
    virtual void onUnload(Stage& stage) { (void)stage; }
    virtual void update(Stage& stage, float dt, int phase) { (void)stage, (void)dt, (void)phase; }
    virtual void bossUpdate(Stage& stage, float dt, int phase) { (void)stage, (void)dt, (void)phase; }
    virtual void onCheckpointEnter(Stage& stage, int checkpoint) { (void)stage, (void)checkpoint; }
    virtual bool mayClearCheckpoint(Stage& stage, int checkpoint) {
        (void)stage, (void)checkpoint;
        return true;
    }
    // May add weighted points to the camera's enemy framing.
    virtual void cameraInterest(Stage& stage, Vec3& sums, int& count, int& weight) {
        (void)stage, (void)sums, (void)count, (void)weight;
    }
    // May move the camera's focus.
    virtual void adjustCameraTarget(Stage& stage, Vec3& focus) { (void)stage, (void)focus; }
    // A car prop exploded.
    virtual void onPropDestroyed(Stage& stage, int prop) { (void)stage, (void)prop; }
    // Draws after the stage's scene and props.
    virtual void render(Stage& stage, render::RenderWorld& world) { (void)stage, (void)world; }
    // Draws before anything of the stage.
    virtual void preRender(Stage& stage, render::RenderWorld& world) { (void)stage, (void)world; }
};

// The script of that name: "" the base script; an unknown name logs "stage script '{}' unknown"
// and gives the base script.
std::unique_ptr<StageScript> makeStageScript(const std::string& name);

}  // namespace vexa::gameplay
