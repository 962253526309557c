// StageScript: a stage's own code for what its description cannot say, called by the
// stage at fixed points of its load, step, camera, drawing and teardown. The base script does
// nothing and lets every checkpoint clear, so a stage without a script plays as described.
//
// Call protocol (main thread only; every hook receives the stage, a script keeps no pointer to
// it between calls):
// - The script is made early in Stage::load, before the stage's sounds, scene and characters
//   exist: a constructor sets defaults only. The start checkpoint's onCheckpointEnter comes
//   next, then onLoad at the very end of the load; a script must bear the first before the second.
// - Each step of phases 1 and 2: the camera section asks cameraInterest, adjustCameraTarget and
//   mayClearCheckpoint (onCheckpointEnter on a change), the planes section calls update, the
//   actors section may call onPropDestroyed, the boss section bossUpdate. Phase 0 calls update
//   before its switch to play; a backdrop stage calls only update. Phases 3 and 4 and a frozen
//   simulation call none of the step's hooks.
// - Each drawn frame: preRender before the props and scene, render right after them.
// - Teardown: onUnload first, while the whole stage lives; the destructor last of all.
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
    // A checkpoint begins: its walls, floors, props, first enemies and "onEnter" actions are set.
    virtual void onCheckpointEnter(Stage& stage, int checkpoint) { (void)stage, (void)checkpoint; }
    // Asked once the checkpoint's own exit conditions allow clearing; false holds it this step.
    virtual bool mayClearCheckpoint(Stage& stage, int checkpoint) {
        (void)stage, (void)checkpoint;
        return true;
    }
    virtual void update(Stage& stage, float dt, int phase) { (void)stage, (void)dt, (void)phase; }
    virtual void bossUpdate(Stage& stage, float dt, int phase) { (void)stage, (void)dt, (void)phase; }
    // May move the camera's aim point for this step.
    virtual void adjustCameraTarget(Stage& stage, Vec3& target) { (void)stage, (void)target; }
    // May add a weighted point to the framed enemies: sum += w * point, count += 1, weight += w.
    virtual void cameraInterest(Stage& stage, Vec3& sum, int& count, int& weight) {
        (void)stage, (void)sum, (void)count, (void)weight;
    }
    // A blow destroyed one of the stage's exploding cars (its prop index).
    virtual void onPropDestroyed(Stage& stage, int prop) { (void)stage, (void)prop; }
    // Draws with the scene, right after the props and the scene.
    virtual void render(Stage& stage, render::RenderWorld& world) { (void)stage, (void)world; }
    // Runs before anything of the stage is submitted; may change the frame's settings.
    virtual void preRender(Stage& stage, render::RenderWorld& world) { (void)stage, (void)world; }
};

// The script of that name, compared whole and case-sensitively: "" gives the base script; a
// name of no scripted stage logs "stage script '{}' unknown" and gives the base script too.
std::unique_ptr<StageScript> makeStageScript(const std::string& name);

}  // namespace vexa::gameplay
