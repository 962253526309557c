// Character drawing: the drawn pose rebuilt from the animated one each frame (overrides, bend,
// limb targets, placement, floor clearance, jump fade, cross-fade), the corpse's freeze and its
// cross-fade to the legacy model, and the submission of mesh instances, shadow and blood.
#include "gameplay/characters/character.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/characters/character_switches.h"
#include "gameplay/characters/corpse_state.h"
#include "gameplay/characters/main_bones.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/stage/stage_world.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace vexa::gameplay {

namespace {

// Turns the animated pose into the drawn one and queues a mesh instance for each visible
// primitive, with shadow and blood beside it. draw first settles how far a corpse has faded to the
// legacy model, then lets poseStep rebuild drawPose, and hands the result to submitModel. A corpse
// goes through poseStep on its first drawn frame and keeps that pose afterwards. The pose fades
// reuse the matrices of the previous frame, so poseStep saves them before it overwrites drawPose.
constexpr uint32_t kShadowColour = 0xff070707;

bool noCorpse2001() {
    static EnvSwitch on("VEXA_NO_CORPSE_2001");
    return on.set();
}

bool tracePoseStepOn() {
    static EnvSwitch on("VEXA_TRACE_POSESTEP");
    return on.set();
}

// VEXA_CORPSE_SHADE clamped to 0..1; -1 when unset.
float corpseShadeSwitch() {
    static EnvSwitch shade("VEXA_CORPSE_SHADE");
    const std::optional<std::string> value = shade.value();
    return value ? std::clamp(float(std::atof(value->c_str())), 0.0f, 1.0f) : -1.0f;
}

bool classicPipeline(const GameContext& context) {
    return context.settings && context.settings->renderPipeline == "classic";
}

void offsetTranslations(std::vector<Mat4>& list, const Vec3& at) {
    for (Mat4& m : list) {
        m.m[12] += at.x;
        m.m[13] += at.y;
        m.m[14] += at.z;
    }
}

}  // namespace

// Blends in place: weight 1 keeps the target and weight 0 gives the source. Matrices beyond the
// shorter list stay as they are.
void lerpMatrices(float w, std::vector<Mat4>& to, const std::vector<Mat4>& from) {
    const size_t n = std::min(to.size(), from.size());
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 16; ++k) {
            to[i].m[k] = from[i].m[k] + (to[i].m[k] - from[i].m[k]) * w;
        }
    }
}

void Character::draw(render::RenderWorld& rw) {
    if (!assets || !assets->model) {
        return;
    }
    const scene::Model* legacy = assets->model2001.get();
    const bool classic = classicPipeline(*world->context);

    float a = 0.0f;
    if (legacy && isCorpse && !noCorpse2001()) {
        // Ramps from 5.0 to 5.4 seconds, so an age of 5.1 gives 0.25. The end is tested directly,
        // so rounding cannot leave the weight just under 1.
        a = corpseAge >= 5.4f ? 1.0f : std::clamp((corpseAge - 5.0f) / 0.4f, 0.0f, 1.0f);
        if (!rw.smoothCrossFades) {
            a = a >= 0.5f ? 1.0f : 0.0f;  // the switch at 5.2 s
        }
        // Must come before the uses below, which read corpseState without a null test whenever the
        // weight is above 0.
        if (a > 0.0f && !corpseState) {
            buildCorpseState();
        }
    }
    const bool legacyInClassic = legacy && !isCorpse && classic;
    if (legacyInClassic && !corpseState) {
        buildCorpseState();
    }
    if (corpseTraceOn() && fade >= 1.0f) {
        logInfo("character {}: drawn blended at full opacity (a fade at 1)", def().id);
    }
    const bool frozen = isCorpse && corpseDrawn;
    if (!frozen) {
        poseStep(rw);
    }
    // A corpse poses the legacy model once, on the first frame the fade shows it, since its own
    // pose no longer changes. A living character in the classic pipeline is posed again on each
    // draw.
    if (a > 0.0f && !corpseState->posed) {
        poseLegacyModel();
        corpseState->posed = true;
    }

    if (legacyInClassic) {
        poseLegacyModel();
        submitModel(rw, *legacy, corpseState->legacyPose, corpseState->legacyMaterials,
                    corpseState->legacyBaseMaterials, 0.0f);
    } else {
        if (a < 1.0f) {
            // The outgoing model gets the negative weight and the incoming one the positive: at
            // 0.25 they carry -0.25 and 0.25. Zero means no cross-fade.
            submitModel(rw, model(), drawPose, materials, baseMaterials, a > 0.0f ? -a : 0.0f);
        }
        if (a > 0.0f) {
            submitModel(rw, *legacy, corpseState->legacyPose, corpseState->legacyMaterials,
                        corpseState->legacyBaseMaterials, a < 1.0f ? a : 0.0f);
        }
    }
    if (!isCorpse) {
        fx::ParticleEmitter::draw(bloodEmitter.get(), rw);
    }
    // True on one frame, the first with the legacy model fully shown; the shadow is then rebuilt
    // from that model and reused afterwards.
    const bool opaqueNow = a >= 1.0f && !corpseState->opaqueTraced;
    if (drawShadow) {
        if (opaqueNow || legacyInClassic) {
            fx::BoxShadow::build(shadow.get(), *legacy, corpseState->legacyPose, shadowHeight, kShadowColour);
        } else if (!frozen) {
            fx::BoxShadow::build(shadow.get(), model(), drawPose, shadowHeight, kShadowColour);
        }
        fx::BoxShadow::draw(shadow.get(), rw);
    }
    if (isCorpse && !corpseDrawn) {
        traceCorpse(false);
    }
    if (opaqueNow) {
        corpseState->opaqueTraced = true;
        traceCorpse(true);
    }
    if (isCorpse) {
        // Set last, because the pose step, the shadow build and the first trace above depend on it
        // still being unset.
        corpseDrawn = 1;
    }
}

void Character::poseStep(render::RenderWorld& rw) {
    // Has to run before drawPose is replaced, as the fade starts from what was last on screen,
    // earlier fades included.
    if (poseBlendRequest) {
        blendFromWorld = drawPose.world;
        blendFromSkin = drawPose.skin;
        poseBlendLeft = poseBlendTime;
        poseBlendRequest = 0;
    }
    lastDrawnWorld = drawPose.world;
    lastDrawnSkin = drawPose.skin;
    if (tracePoseStepOn()) {
        tracePoseStep();
    }
    // Starting again from the animated pose keeps the bend, the limb reach and the offsets from
    // adding up over the frames.
    drawPose = pose;
    reapplyPoseOverrides(drawPose);
    if (bendActive) {
        applyBend(drawPose, bendRotation);
    }
    reachLimbTargets(drawPose);
    placeDrawPose(rw, drawPose, drawOffset + modelOffset + Vec3{0, drawLift, 0});
    clearBodyOverFloors(drawPose);
    checkJumpFade(lastDrawnWorld, lastDrawnSkin);
    if (poseBlendLeft > 0.0f && !footLiftOff()) {
        // Smoothstep easing: with 0.15 of 0.2 seconds left c is 0.25 and w is 0.156. The time left
        // is read here, not counted down.
        const float c = 1.0f - poseBlendLeft / poseBlendTime;
        const float w = (3.0f - 2.0f * c) * c * c;
        lerpMatrices(w, drawPose.world, blendFromWorld);
        lerpMatrices(w, drawPose.skin, blendFromSkin);
    }
    if (pelvisBone >= 0 && size_t(pelvisBone) < drawPose.world.size()) {
        const Vec3 p = translationOf(drawPose.world[size_t(pelvisBone)]);
        // Without an earlier position the step is zero, so a character's first frame does not
        // report a jump from the origin.
        pelvisStep = hasPelvisPos ? p - lastPelvisPos : Vec3{0, 0, 0};
        lastPelvisPos = p;
        hasPelvisPos = 1;
    }
    traceBodyLow();
}

void Character::tracePoseStep() {
    // On the first call, or after the node count changed, the pose is compared with itself and the
    // step is 0.
    if (poseStepRotations.size() != pose.rotations.size()) {
        poseStepRotations = pose.rotations;
    }
    const scene::Model& m = model();
    float largest = 0.0f;
    int node = -1;
    for (size_t n = 0; n < m.nodes.size() && n < pose.rotations.size(); ++n) {
        if (!std::regex_match(m.nodes[n].name, mainBonePattern())) {
            continue;
        }
        // A quaternion and its negative are the same rotation, hence the absolute value. The cap
        // at 1 below keeps rounding from giving acos a NaN.
        const float d = std::fabs(quatDot(poseStepRotations[n], pose.rotations[n]));
        const float angle = 2.0f * std::acos(std::min(1.0f, d)) * 57.29578f;
        if (node < 0 || angle > largest) {
            largest = angle;
            node = int(n);
        }
    }
    poseStepRotations = pose.rotations;
    logInfo("posestep {} clip {} t {:.3f} step {:.2f} {} sim {:.3f}", def().id, clipLabel(currentClip), currentTime,
            node >= 0 ? largest : 0.0f, node >= 0 ? m.nodes[size_t(node)].name : std::string("-"),
            world->stageClock);
}

void Character::placeDrawPose(render::RenderWorld& rw, scene::Pose& p, const Vec3& at) {
    offsetTranslations(p.world, at);
    // Both lists must move together: skinned primitives are drawn from the skin matrices, the
    // others from the node matrices.
    offsetTranslations(p.skin, at);
    // The extension runs when at least one of the first two values is set; the limits used here
    // tell a set value from an unset one.
    if (!rw.characterExtension || !(extensionValues[0] > -1e9f || extensionValues[1] >= 0.0f) || p.skin.empty()) {
        return;
    }
    if (extensionScratch.size() < 72) {
        extensionScratch.resize(72, 0);
    }
    // The frame holds bare pointers into the pose and the scratch buffer, so these vectors must
    // not be resized until the call returns.
    render::CharacterExtensionFrame frame;
    frame.world = p.world.data();
    frame.nodeParent = nodeParent.data();
    frame.nodeJoint = nodeJoint.data();
    frame.nodeCount = int32_t(p.world.size());
    frame.skin = p.skin.data();
    frame.skinCount = int32_t(p.skin.size());
    for (int limb = 0; limb < 4; ++limb) {
        for (int k = 0; k < 3; ++k) {
            frame.limbChains[limb * 3 + k] = limbChains[limb][k];
        }
    }
    frame.floorHeight = shadowHeight - 0.012f + drawOffset.y;
    std::copy(extensionValues, extensionValues + 3, frame.values);
    frame.scratch = extensionScratch.data();
    frame.scratchCount = int32_t(extensionScratch.size());
    rw.characterExtension->frame(frame);
}

void Character::submitModel(render::RenderWorld& rw, const scene::Model& m, const scene::Pose& p,
                            std::vector<scene::Material>& drawn, const std::vector<scene::Material>& base,
                            float crossFade) {
    // In the classic pipeline a classicOpacity above -2 replaces fade altogether. A value from
    // there up to 0 therefore draws the body opaque even when fade is set.
    const bool classicFade = classicOpacity > -2.0f && classicPipeline(*world->context);
    const float o = classicFade ? classicOpacity : fade;
    const bool fading = o >= 0.0f;
    const float s = corpseShadeSwitch() >= 0.0f ? corpseShadeSwitch() : world->context->corpseShade;
    const float d = classicFade ? 0.0f : darkness;
    // The opacity goes into the top byte over white: 0.5 becomes 127, giving 0x7FFFFFFF.
    const uint32_t factor = (uint32_t(int(std::clamp(o, 0.0f, 1.0f) * 255.0f)) << 24) | 0xFFFFFFu;
    for (size_t n = 0; n < m.nodes.size() && n < p.world.size(); ++n) {
        if (m.nodes[n].mesh < 0) {
            continue;
        }
        const scene::Mesh& mesh = m.meshes[size_t(m.nodes[n].mesh)];
        for (const scene::Primitive& prim : mesh.primitives) {
            // A negative index takes the first entry; a model without materials draws nothing.
            const size_t index = size_t(std::max(0, prim.material));
            if (index >= drawn.size()) {
                continue;
            }
            scene::Material& material = drawn[index];
            // The drawn materials persist between frames, so a fade overwrites four settings and
            // the other branch restores them from the base copy once the fade is over.
            if (fading) {
                material.depthWrite = false;
                material.blend = 2;
                material.alphaSource = 2;
                material.textureFactor = factor;
            } else if (index < base.size()) {
                material.depthWrite = base[index].depthWrite;
                material.blend = base[index].blend;
                material.alphaSource = base[index].alphaSource;
                material.textureFactor = base[index].textureFactor;
            }
            render::MeshInstance instance;
            // The instance points at the primitive, the material and the skin matrices, so these
            // must stay in place until the queued instances have been drawn.
            instance.primitive = &prim;
            instance.material = &material;
            instance.world = p.world[n];
            if (prim.skinned && !p.skin.empty()) {
                instance.bones = p.skin.data();
                instance.boneCount = int32_t(p.skin.size());
            }
            instance.alphaScale = 1.0f;
            instance.pass = fading || mesh.transparent ? 1 : 0;
            instance.kind = 0;
            instance.lightness = 1.0f - d;
            // With a shade level of 0.4 and darkness 0.5 this gives 1 - 0.6 * 0.5 = 0.7; without
            // darkness it is 1.
            instance.shade = 1.0f - (1.0f - s) * d;
            instance.shaded = d > 0.0f ? 1 : 0;
            instance.motionBlur = fading ? 0.0f : motionBlurLevel;
            instance.crossFadeWeight = crossFade;
            instance.spareFloat = 1.0f;
            instance.sparePointer = nullptr;
            rw.meshInstances.push_back(instance);
        }
    }
}

float Character::motionBlurNow() const {
    if (currentClip < 0 || currentClip >= clipCount()) {
        return 0.0f;
    }
    // Looked up by motion name, so clips that play the same motion share their blur intervals.
    const auto found = motionBlur.find(clips[size_t(currentClip)].motion);
    if (found == motionBlur.end()) {
        return 0.0f;
    }
    float amount = 0.0f;
    for (const Vec3& interval : found->second) {
        // An interval holds start, end and amount in x, y and z, with both ends included. Where
        // several overlap, the strongest counts.
        if (interval.x <= currentTime && currentTime <= interval.y) {
            amount = std::max(amount, interval.z);
        }
    }
    return amount;
}

// A full rise takes 0.04 seconds and a full fall 0.12, so a step of 0.01 adds 0.25 or removes
// about 0.083. The limits stop it from passing the target.
void Character::stepMotionBlurLevel(float target, float dt) {
    if (target > motionBlurLevel) {
        motionBlurLevel = std::min(target, motionBlurLevel + dt / 0.04f);
    } else {
        motionBlurLevel = std::max(target, motionBlurLevel - dt / 0.12f);
    }
}

// The fade begins at the next pose step. Several requests before then make one fade with the last
// duration, and a duration of 0 makes none.
void Character::requestPoseFade(float seconds) {
    poseBlendRequest = 1;
    poseBlendTime = seconds;
}

Vec3 Character::blowSourcePoint(const HitSphere& s) const {
    const bool onNode = s.node >= 0 && size_t(s.node) < pose.world.size();
    if (s.hasOffset) {
        const Mat4 m = onNode ? pose.world[size_t(s.node)] : Mat4();
        // The offset passes through the node's matrix and so turns with the bone. The result
        // includes modelOffset but not the character's position.
        return m.transformPoint(s.offset) + modelOffset;
    }
    return onNode ? translationOf(pose.world[size_t(s.node)]) + modelOffset : modelOffset;
}

}  // namespace vexa::gameplay
