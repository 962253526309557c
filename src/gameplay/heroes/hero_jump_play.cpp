// The jump-play analysis: for each jump kick that plays its own clip, when its clip comes down to
// the jump clip's landing height and when its body meets the floor, measured on the model's
// animations at 1/60 s.
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Samples one animation into a scratch pose under the identity root.
class ClipProbe {
public:
    ClipProbe(const scene::Model& model, int anim) : model_(model), anim_(anim), pose_(model.restPose()) {}

    float height(int node, float t) {
        pose(t);
        return nodeY(node);
    }
    // The lowest of the given nodes at t; nodes of -1 are skipped.
    float lowest(const int (&nodes)[6], float t) {
        pose(t);
        float low = 1e9f;
        for (int node : nodes) {
            if (node >= 0) {
                low = std::min(low, nodeY(node));
            }
        }
        return low;
    }

private:
    void pose(float t) {
        model_.sample(model_.animations[size_t(anim_)], t, pose_);
        model_.worldMatrices(pose_, Mat4());
    }
    float nodeY(int node) const { return node >= 0 ? pose_.world[size_t(node)].m[13] : 0.0f; }

    const scene::Model& model_;
    int anim_;
    scene::Pose pose_;
};

}  // namespace

void Hero::analyseJumpPlay() {
    if (!world || !world->context || !world->context->gameplayChanges.jumpBlowPlay) {
        return;
    }
    const ClipInfo& j = clipInfo(clipIds[ClipJump]);
    if (clipIds[ClipJump] < 0 || j.animIndex < 0) {
        return;
    }
    const float jumpEnd = j.end;
    const float jumpEndHit = j.endHit;
    const int anim = j.animIndex;
    const int bones[6] = {lFootBone, rFootBone, pelvisBone, rHandBone, lHandBone, headBone};
    ClipProbe jumpClip(model(), anim);
    const float refY = jumpClip.height(pelvisBone, jumpEndHit);
    for (int i = 0; i < 3; ++i) {
        JumpPlay& p = jumpPlay[i];
        const int clip = clipIds[ClipJumpKick1 + i];
        if (!p.playsClip || clip < 0 || clipInfo(clip).animIndex < 0) {
            continue;
        }
        ClipProbe kick(model(), clipInfo(clip).animIndex);
        float t = p.exit;
        while (t < jumpEnd && kick.height(pelvisBone, t) > refY) {
            t += kStep;
        }
        p.handOverAt = t;
        p.handOverPelvisY = kick.height(pelvisBone, t);
        p.handOverFallSpeed = (p.handOverPelvisY - kick.height(pelvisBone, t + kStep)) * 60.0f;
        p.floorAt = jumpEnd;
        for (float u = p.exit; u <= jumpEnd; u += kStep) {
            if (kick.lowest(bones, u) <= jumpClip.lowest(bones, u) + 0.05f) {
                p.floorAt = u;
                break;
            }
        }
        logInfo("hero {}: {} played as its clip: entry {:.3f} s, exit {:.3f} s (frames {:.1f}, {:.1f}), blends "
                "{:.3f} / {:.3f} s, pace x{:.2f}, on the floor at frame {:.1f}, landing x{:.2f} (the fall handed "
                "over at frame {:.1f}, its pelvis {:.3f} m)",
                def().id, clipInfo(clip).motion, p.entry, p.exit, p.entry * 30.0f, p.exit * 30.0f, p.blendIn,
                p.blendOut, p.pace, p.floorAt * 30.0f, p.landPace, p.handOverAt * 30.0f, p.handOverPelvisY);
    }
}

}  // namespace vexa::gameplay
