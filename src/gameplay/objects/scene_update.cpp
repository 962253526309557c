// The scene's per-step work: extern meshes loop, mesh animations run and fire their sound cues.
#include "gameplay/stage/stage.h"

#include "gameplay/stage/stage_json.h"

namespace vexa::gameplay {

void Stage::updateExternMeshes() {
    const float frames = world.worldDt * 30.0f;
    for (ExternMesh& mesh : externMeshes) {
        mesh.frame += frames;
        // A loop length of 0 holds the mesh at frame 0, as each step meets this test.
        if (mesh.loopFrames <= mesh.frame) {
            mesh.frame = 0.0f;  // the overshoot is dropped
        }
    }
}

void Stage::updateMeshAnimCues() {
    const float frames = world.worldDt * 30.0f;
    for (MeshAnim& anim : meshAnims) {
        // Skips animations not started, removed or already at their end.
        if (anim.frame < 0.0f || anim.done || anim.frame >= anim.frames) {
            continue;
        }
        anim.frame += frames;
        // Marked before the cues, which still run in this last step.
        if (anim.frame >= anim.frames && anim.removeAtEnd) {
            anim.done = true;
        }
        for (size_t i = 0; i < anim.cues.size() && i < anim.cueFired.size(); ++i) {
            // The test is strict: a cue at frame 10 waits until the frame passes 10, and the flag
            // then stops it repeating.
            if (anim.cueFired[i] || anim.frame <= floatOr(anim.cues[i], "frame", 0.0f)) {
                continue;
            }
            anim.cueFired[i] = true;
            if (stringOr(anim.cues[i], "sfx", "") == "Metal") {
                world.playSound(SoundMetal);
            }
        }
    }
}

}  // namespace vexa::gameplay
