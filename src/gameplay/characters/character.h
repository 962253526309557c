// Character: the base of every fighter on a stage (heroes, enemies, bosses). It holds the shared
// assets of its name, the clip table, the pose, the rig's bone indices and limb chains, the
// model's per-move hits, motion-blur and mouth data, the blood emitter and the shadow, and the
// state that the drawing, feet, springs, mouth and corpse steps keep.
//
// Placement, the contract every clip change relies on:
// - `position` is the character's place on the stage. The model's root is drawn at
//   `position` + `rootOffset`, so a clip's root motion does not move the character until it is
//   taken into `position`.
// - `modelOffset` is the world translation added to every node's world matrix (bonePosition,
//   nodeWorldMatrix). applyYaw computes the pose's matrices about the origin and sets it to
//   zero; the subclass step then sets it to `position` + `rootOffset` before it places feet or
//   draws.
// - A clip change always runs: absorbRootMotion (the old clip's pelvis travel in x and z goes
//   into `position`), the new clip's running time, playClip, the pose finish (applyYaw),
//   recentreRoot (`rootOffset` cancels the new pose's pelvis x and z). Across the change the
//   drawn pelvis stays where it was in x and z, and `position` keeps its height.
// - absorbRootMotion and recentreRoot read the pelvis through bonePosition, so they run while
//   `modelOffset` is zero: after a pose finish and before the step places the model.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/characters/spring_chain.h"
#include "models/material.h"
#include "models/pose.h"
#include "render/fx/box_shadow.h"
#include "render/fx/particle_emitter.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::gameplay {

struct StageWorld;
struct Blow;
struct TakeRequest;

// One clip of a character: a time range of one of the model's animations.
struct ClipInfo {
    std::string motion;     // the model animation's name
    float start = 0.0f;     // seconds in the animation
    float end = 0.0f;
    float hitTime = 0.0f;   // when the clip's blow lands
    float endHit = 0.0f;    // when its hit window ends
    int32_t animIndex = -1; // the model animation, -1 when the model has none
    float runTime = 0.0f;   // the clip's running time, kept by the subclasses
};

// One sphere of a hit definition, on a model node.
struct HitSphere {
    int32_t node = -1;
    Vec3 offset{0, 0, 0};   // in the node's frame, game axes
    bool hasOffset = false;
    float tolSq = 0.0f;
};

// One hit definition of a move from the model's "hits" extras.
struct HitDef {
    int32_t power = 0;
    float from = 0.0f;
    float to = 0.0f;
    float end = -1.0f;
    std::vector<HitSphere> spheres;  // at most 5
    int32_t listedSpheres = 0;       // as the file lists them; those past 5 are dropped
    bool off = false;                // "off": from and to are -1
    int32_t warp = -1;               // 0 none, 1 small, 2 strong, 3 explosion; -1 absent
};

// An extra clip range handed to the clip analysis by a subclass (the hero's combos).
struct ClipRange {
    int32_t animIndex = -1;
    float start = 0.0f;
    float end = 0.0f;
    std::string name;       // the label of the report
};

// A heavy blow's airborne flight as the enemy plays it; the character reads its gravity mark.
struct AirborneProfile {
    bool present = false;
    float vy0 = 0.0f;
    float groundEps = 0.25f;
    float timeScale = 1.0f;
    std::string freezeKey = "endHit";
    std::string fallKey = "endHit";
    std::string gravityKey = "endHit";
    std::vector<std::string> landingDust;  // bones of the landing's dust puffs (eight used)
    std::string dustKey = "endHit";
    bool doubleAdvance = false;
    bool blendOut = true;
};

// The record of a corpse's fade and its legacy model, made by the corpse step.
struct CorpseState;

// Where a blow lands on a character: from behind or in front, the bone it touches (-2 none) and
// whether that is the left foot, which makes a low hit.
struct BlowContact {
    bool behind = false;
    int bone = -2;
    bool foot = false;
};

class Character {
public:
    Character(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin);
    virtual ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    virtual void update() = 0;
    virtual int hit(const Blow& blow) = 0;
    // A hold or throw request; the base refuses (0).
    virtual int take(const TakeRequest& request);
    virtual void draw(render::RenderWorld& world);
    virtual bool isHero() const = 0;

    // The description and model of this character's name.
    const CharacterDef& def() const { return *assets->def; }
    const scene::Model& model() const { return *assets->model; }

    // Rig: bone queries. Node indices must be -1 (the model origin) or nodes of the model.
    int boneIndex(const std::string& logical) const;
    Vec3 bonePosition(int node) const;
    // What a fighter's limb trails ask for a bone: its position, and the model origin for a
    // negative index or one beyond the pose, so the trails never ask for a node that is not there.
    Vec3 limbPoint(int node) const;
    Mat4 nodeWorldMatrix(int node) const;
    Mat4 boneMatrix(int node) const;
    const HitDef* findHit(const std::string& move) const;
    bool hasModelNode(int node) const;

    // Clips: numbers follow the byte order of the description's clip names; added clips follow.
    int clipOrdinal(const std::string& name) const;
    int clipCount() const { return int(clips.size()); }
    void addClip(const ClipInfo& clip) { clips.push_back(clip); }
    // The clip's record; outside the table the spare record, reset first.
    ClipInfo& clipInfo(int clip);
    // The same, but the spare record is returned as it is.
    ClipInfo& clipInfoOrSpare(int clip);
    // Poses the model at that time of the clip's animation; a negative clip does nothing.
    void playClip(int clip, float time);
    // Blends the clip at that time over the pose by weight; the mouth follows it.
    void blendClip(int clip, float time, float weight);
    // A clip mark: "hitTime", "endHit", "none" (1e9); any other name the clip's endHit.
    float clipMarkTime(int clip, const std::string& mark);
    // The clip's running time has reached the profile's gravity mark.
    bool reachedGravityMark(int clip, const AirborneProfile& profile);

    // The load-time clip analysis: clip ends snapped to the guard, once per assets record.
    void analyseClips(std::vector<ClipRange> ranges);

    // Placement (see the contract above).
    void absorbRootMotion();
    void recentreRoot();
    // The lowest of feet, pelvis, hands and head in world height.
    float lowestBodyY() const;
    // Slides position toward p by at most 2 x walk speed x dt; true when there.
    bool moveToward(const Vec3& p, bool alsoY);
    void sprayBlood(const Vec3& at, float angle);
    // Struck by a blow (blow_touch.cpp): the first of its sources strictly within its radius +
    // reachSq (squared) of the head, then the left foot, then the pelvis decides; -2 no touch.
    int touchedBone(const Blow& blow, float reachSq) const;
    // The first step of taking a blow (blow_touch.cpp): its side and the bone it touches within
    // the hurt radius; a blow above power 2 that touches the head sprays blood from it.
    BlowContact meetBlow(const Blow& blow);
    // A bloody blow sprays blood back from its first source with the blood sound; any other
    // brings the hurt voice for its power.
    void bleedOrCry(const Blow& blow);
    // The height a hit reaction starts at: the lowest of feet, pelvis and hands, with the clips'
    // own height the current height for an early hit or the floor near it, never below floor.
    float struckHeight(float floor, bool early) const;

    // Pose finish: grip, mouth, world matrices about the yaw; modelOffset becomes zero.
    void applyYaw(float yaw);
    float mouthOpenAmount(int clip, float t) const;
    void updateMouth();
    void playVoice(int voice);
    void playHurtVoice(int power);

    // Feet, floors and ceiling (character_feet.cpp, character_ceiling.cpp).
    void liftFeet(bool standing, float ground, bool allowLift);
    float floorUnderLimb(int limb) const;
    void regionLowestHeights(const scene::Pose& p, float offsetY, float cutoff, float out[11]) const;
    Quat bendToFloor(float floorLevel);
    void applyBend(scene::Pose& p, const Quat& rotation) const;
    float footFloorGap(float footHeight, float limit, float clearance, float clipHeight, float riseRate) const;
    void checkCeiling(float& y, int move, float rise, float clipLow);
    // Writes the spring and head-turn rotations into p; its world matrices are left as they are.
    void reapplyPoseOverrides(scene::Pose& p) const;

    // Drawn-limb placement (limb_placement.cpp): they change only the drawn pose p.
    void reachLimbTargets(scene::Pose& p);
    void clearBodyOverFloors(scene::Pose& p);
    void liftSegmentOverFloor(scene::Pose& p, int joint, int region, float floor);

    // Drawing (character_draw.cpp).
    void setFade(float f) { fade = f; }
    float motionBlurNow() const;
    // Moves motionBlurLevel toward the target: at most dt / 0.04 up and dt / 0.12 down.
    void stepMotionBlurLevel(float target, float dt);
    // Asks the drawing to cross-fade the drawn pose into the next one over that many seconds.
    void requestPoseFade(float seconds);
    Vec3 blowSourcePoint(const HitSphere& s) const;
    void submitModel(render::RenderWorld& rw, const scene::Model& m, const scene::Pose& p,
                     std::vector<scene::Material>& drawn, const std::vector<scene::Material>& base, float crossFade);
    void placeDrawPose(render::RenderWorld& rw, scene::Pose& p, const Vec3& at);

    // Corpses and the legacy model (corpse_legacy.cpp).
    void buildCorpseState();
    void poseLegacyModel();
    void traceCorpse(bool legacy) const;

    // Body-low and jump fade (jump_fade.cpp).
    void checkJumpFade(const std::vector<Mat4>& previousWorld, const std::vector<Mat4>& previousSkin);
    void traceBodyLow() const;
    std::string clipLabel(int clip) const;

    // Sprung bone chains (character_springs.cpp).
    void setupSprings();
    std::vector<std::pair<int, Quat>> springRestRotations() const;
    void springRestRotations(std::vector<std::pair<int, Quat>>& out) const;  // into a kept list
    void springAnchors(float yaw);
    void bendSpringRoots(const Quat& q);
    void updateSprings(float yaw);

    // --- members, in the order of the base record ---
    Vec3 pelvisPosition{0, 0, 0};       // world position of the pelvis, refreshed by the steps
    Vec3 position{0, 0, 0};             // the character's place on the stage
    Vec3 rootOffset{0, 0, 0};           // root compensation: the root is drawn at position + rootOffset
    float facing = 0.0f;                // radians; forward is (-sin, 0, -cos)
    float wantedFacing = 0.0f;
    float facingCos = 1.0f;
    float facingSin = 0.0f;
    int32_t life = 0;
    uint8_t engaged = 0;                // the enemy has left its idle statuses
    uint8_t removed = 0;                // faded out completely: the stage removes it
    int32_t heldWeapon = -1;            // the held weapon's id, -1 none
    ClipInfo emptyClip;                 // answered for clip numbers outside the table
    StageWorld* world;                  // not owned
    std::shared_ptr<CharacterAssets> assets;
    std::vector<ClipInfo> clips;
    scene::Pose pose;                   // the pose of this frame
    Vec3 modelOffset{0, 0, 0};          // added to every node's world translation
    Vec3 drawOffset{0, 0, 0};           // displacement of the drawn model (enemies)

    // Logical bones: model node indices, -1 when the rig lacks them.
    int32_t headBone = -1;
    int32_t neckBone = -1;
    int32_t pelvisBone = -1;
    int32_t spineBone = -1;
    int32_t lFootBone = -1;
    int32_t rFootBone = -1;
    int32_t lHandBone = -1;
    int32_t rHandBone = -1;
    int32_t lCalfBone = -1;
    int32_t rCalfBone = -1;
    int32_t lUpperArmBone = -1;
    int32_t rUpperArmBone = -1;
    int32_t holdWeaponAnim = -1;        // the model animation "holdweapon"

    bool heightFromClip = false;        // stands on the clips' own height
    float standHeight = 0.0f;
    float lastHeight = 0.0f;

    // Ceiling check state.
    float ceilingPelvisY = 0.0f;
    float ceilingTops[6] = {-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f};  // head, hands, feet, pelvis
    int32_t ceilingMove = -1;
    int32_t ceilingDirection = 0;
    uint8_t ceilingRelease = 0;

    uint8_t thrownFlag = 0;
    std::map<std::string, HitDef> hits;                    // per move
    std::map<std::string, std::vector<HitDef>> extraHits;  // second and later hits of a move
    float holdReach[2] = {0, 0};        // front, back
    float heldLean[2] = {0, 0};         // front, back

    // Head turn.
    uint8_t headPoseSaved = 0;
    Quat savedHeadRotation;
    Quat savedNeckRotation;

    std::vector<SpringChain> springChains;             // sprung bone chains, root node order
    std::vector<std::pair<int, Quat>> springOutput;    // node, local rotation

    // Rig lists.
    std::vector<uint8_t> groupRegion;                  // body region per skin sample group
    std::vector<int32_t> spineChain;                   // nodes between pelvis and head, low first
    std::vector<uint8_t> groupLimb;                    // 0..3 hand or foot, 255 none
    std::array<std::vector<int32_t>, 4> limbJoints;    // joints under each hand and foot

    // Foot lift.
    Quat footTilt;
    uint8_t footTiltActive = 0;
    scene::Pose footPose;
    std::vector<float> jointValues;                    // one per joint of the first skin
    float floorY = 0.0f;
    float limbFloorY[4] = {0, 0, 0, 0};
    float limbStep[4] = {0, 0, 0, 0};
    float drawLift = 0.0f;
    float kneeBendLift = -1.0f;
    float guardWeight = 0.0f;
    int32_t guardClip = -2;
    float limbEndLift[4] = {0, 0, 0, 0};
    float limbMidLift[4] = {0, 0, 0, 0};
    Quat bendRotation;
    uint8_t bendActive = 0;
    uint8_t footLiftActive = 0;

    // Drawn-pose cross-fade.
    uint8_t poseBlendRequest = 0;
    float poseBlendLeft = 0.0f;
    float poseBlendTime = 0.2f;

    // Pose-step buffers of the drawing and the jump fade.
    std::vector<Mat4> blendFromWorld;   // where the drawn-pose cross-fade starts
    std::vector<Mat4> blendFromSkin;
    std::vector<Mat4> lastDrawnWorld;   // the pose drawn in the previous frame, placed in the world
    std::vector<Mat4> lastDrawnSkin;
    Vec3 lastPelvisPos{0, 0, 0};        // drawn pelvis of the last frame
    Vec3 pelvisStep{0, 0, 0};           // its move between the last two drawn frames
    uint8_t hasPelvisPos = 0;
    std::vector<Quat> poseStepRotations;  // last frame's rotations, for the pose-step trace only
    int32_t fadeCheckClip = -1;         // the jump fade's previous sample
    float fadeCheckTime = 0.0f;
    float fadeCheckY = 0.0f;
    uint8_t hasFadeCheck = 0;

    float yaw = 0.0f;                   // the root's turn about the vertical, as last applied
    float lightness = 0.0f;             // shading values written by the subclasses
    float shade = 0.0f;
    std::map<std::string, std::vector<Vec3>> motionBlur;  // motion -> (start, end, amount)
    bool hasMotionBlur = false;
    std::vector<Quat> savedRotations;
    int32_t currentClip = -1;           // the clip last played
    float currentTime = 0.0f;
    std::map<std::string, std::vector<std::pair<float, float>>> mouthClips;  // motion -> open intervals
    int32_t jawNode = -1;
    Vec3 jawAxis{0, 0, 0};              // stored as (-x, -y, z) of the extras
    float jawAngle = 0.0f;
    int32_t mouthBlendClip = -1;        // the clip last blended while a jaw exists
    float mouthBlendTime = 0.0f;
    float mouthBlendWeight = 0.0f;
    int32_t lastVoice = -1;
    uint8_t isCorpse = 0;
    uint8_t corpseDrawn = 0;
    fx::ParticleEmitter::Handle bloodEmitter;
    fx::BoxShadow::Handle shadow;
    float shadowHeight = 0.0f;
    uint8_t drawShadow = 1;
    gl::Texture* skin;                  // not owned; may be null
    std::vector<scene::Material> materials;      // the drawn set, with the skin
    std::vector<scene::Material> baseMaterials;  // the unchanged set
    scene::Pose drawPose;               // the pose the drawing submits
    float fade = -1.0f;
    float classicOpacity = -2.0f;
    float darkness = 0.0f;              // 0..1 toward the corpse shade (a dying enemy)
    float motionBlurLevel = 0.0f;       // written by the hero and enemy steps, read by the draw
    std::vector<int32_t> extensionScratch;  // handed to the pipeline's character extension
    float corpseAge = 0.0f;
    float extensionValues[3] = {-1e9f, -1.0f, 0.0f};
    std::vector<int32_t> nodeParent;    // per node, -1 for roots
    std::vector<int32_t> nodeJoint;     // per node, its joint of the first skin or -1
    int32_t limbChains[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};  // arms, legs
    std::vector<int32_t> stepList;      // the subclasses' per-step list
    std::unique_ptr<CorpseState> corpseState;

    // Height-step state of the fall and landing steps.
    float restLowestBody = 0.0f;        // lowest body height of the rest pose
    // Under the clip-height rule a body whose bottom is this close above its floor stands on it.
    static constexpr float kClipFloorBand = 0.0005f;
    float lowestBody = 0.0f;            // of the last height step
    uint8_t wasGrounded = 0;
    uint8_t inFallStepBefore = 0;       // a fall ran in the last step
    uint8_t inFallStep = 0;             // a fall runs in this step
    uint8_t landed = 0;                 // a fall reached its floor
    uint8_t fallGrounded = 0;

private:
    void poseStep(render::RenderWorld& rw);
    void tracePoseStep();
    void buildMaterials(const scene::Model& m, std::vector<scene::Material>& out) const;
    void readModelExtras();
    void readHeightRule();
    void setupBloodEmitter();
    void buildLimbs();
    void classifyRig();
    bool liesUnder(int node, int ancestor) const;
};

// For the first min(|to|, |from|) matrices: every element becomes from + (to - from) x w.
void lerpMatrices(float w, std::vector<Mat4>& to, const std::vector<Mat4>& from);

}  // namespace vexa::gameplay
