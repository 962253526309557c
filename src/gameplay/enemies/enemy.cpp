/*
 * Sets an enemy up from its spawn and holds small steps that its statuses share, such as the fall,
 * the end of a jump, dust, gun light and voices. Construction reads the settings, measures the
 * body in the guard pose to place the root, and only then plays the clip of the initial status.
 * The later steps build on those measurements, chiefly groundY, restLowestBody and rootOffset.
 * Random choices here advance the one generator kept in the stage world.
 */
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "render/fx/gfx_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace vexa::gameplay {

namespace {

// Position i names the clip for clipIds.hit[i], so the order must match the hit kinds.
constexpr const char* kHitClips[6] = {"hitlow", "hitdown", "hitstrong", "hitback", "fallback", "fallforward"};

}  // namespace

Enemy::Enemy(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, gl::Texture* skin_, const EnemySpawn& spawn)
    : Character(world_, std::move(assets_), skin_), flashSprites(fx::SpriteSet::create()) {
    for (fx::SpriteSetHandle& set : dustSprites) set = fx::SpriteSet::create();
    if (!assets || !assets->def) {
        // Without a description only the spawn's place, facing and life are taken.
        position = spawn.pos;
        pelvisPosition = spawn.pos;
        facing = wantedFacing = spawn.dir;
        facingCos = std::cos(facing);
        facingSin = std::sin(facing);
        maxLife = life = spawn.life;
        // On this path the clip indices stay at -1, and the effects and the hero distances are not
        // set up.
        return;
    }
    lookUpClips();
    readDescription();
    // Brings a direction given from 0 to a full turn into the range around zero: 4.7124 becomes
    // -1.5708.
    wantedFacing = spawn.dir > 3.1416f ? spawn.dir - 6.2832f : spawn.dir;
    facing = wantedFacing;
    readBehaviour(spawn);
    blendWeight = 1.0f;
    position = spawn.pos;
    previousPelvis = spawn.pos;
    pelvisPosition = position;
    if (idle.mode == 0 && world) {
        // The state is shared by the whole stage, so an extra draw here would change the random
        // choices that come after it. Bit 16 of the new state picks idle clip 0 or 1.
        world->random = world->random * 214013u + 2531011u;
        idleIndex = int32_t((world->random >> 16) & 1u);
    }
    behaviour = spawn.behaviour;
    stupidity = spawn.stupidity;
    maxLife = spawn.life;
    life = spawn.life;
    // The clamp only picks the rule: a spawn behaviour of 5 uses rule 2. The behaviour itself
    // stays 5 unless that rule names one of its own, a negative value meaning none.
    const SpawnRule& rule = spawnRules[size_t(std::clamp(spawn.behaviour, 0, 2))];
    if (rule.behaviour >= 0) behaviour = rule.behaviour;
    if (assets->model) {
        // The guard pose must be sampled before the measurements and before playFirstClip, which
        // may replace it with another clip.
        playClip(clipIds.guard, 0.0f);
        applyFacing();
        restLowestBody = lowestBodyY();
        placeRoot(bonePosition(pelvisBone));
        playFirstClip();
    } else {
        position.y += def().translationY;
        groundY = def().translationY;
    }
    // Taken after playFirstClip, because an entrance can change rootOffset there.
    modelOffset = position + rootOffset;
    if (assets->model) {
        liftFeet(true, spawn.pos.y, status != Dancing && status != Entering);
        if (status == Dancing) seatOnProp();
    }
    shadowHeight = spawn.pos.y + 0.015f;
    measureHeroes();
    setupEffects();
    if (assets->model) analyseClips({});
}

Enemy::~Enemy() = default;

void Enemy::lookUpClips() {
    clipIds.guard = clipOrdinal("guard");
    clipIds.walk = clipOrdinal("walk");
    clipIds.turn = clipOrdinal("turn");
    for (int i = 0; i < 6; ++i) clipIds.hit[i] = clipOrdinal(kHitClips[i]);
    clipIds.rise[0] = clipOrdinal("riseback");
    clipIds.rise[1] = clipOrdinal("riseforward");
    clipIds.held[0] = clipOrdinal("guardheld");
    clipIds.held[1] = clipOrdinal("guardheldback");
    for (int i = 0; i < 9; ++i) clipIds.hitHeld[i] = clipOrdinal("hitheld" + std::to_string(i + 1));
}

// Entry i stands for the description's attack i, so indices from meleeAttackIndex fit both lists.
// The words "combo" and "weapon" are tested first and so win over a blow of the same name; a name
// missing from the blow table is taken as a clip name. The stored pointers need the description to
// stay in place.
void Enemy::buildAttacks() {
    const CharacterDef& d = def();
    attacks.clear();
    for (const AttackDef& a : d.ai.attacks) {
        EnemyAttack e;
        e.def = &a;
        if (a.blow == "combo") {
            e.kind = 1;
            e.clip = clipOrdinal("combo");
        } else if (a.blow == "weapon") {
            e.kind = 2;
            e.clip = clipOrdinal("weaponblow1");
        } else if (const auto it = d.blows.find(a.blow); it != d.blows.end()) {
            e.blowDef = &it->second;
            e.clip = clipOrdinal(it->second.anim);
        } else {
            e.clip = clipOrdinal(a.blow);
        }
        e.leadInClip = a.leadIn.empty() ? -1 : clipOrdinal(a.leadIn);
        attacks.push_back(e);
    }
}

// The guard pose places the root: the pelvis over the position, the left foot on the floor.
void Enemy::placeRoot(const Vec3& pelvis) {
    pelvisPosition.y = pelvis.y;
    rootOffset.x = -pelvis.x;
    rootOffset.z = -pelvis.z;
    // This adds to the height instead of setting it, so each further call would shift the enemy
    // again.
    position.y += def().translationY;
    groundY = def().translationY;
    // With the foot at 0.1 and the pelvis at 1.0, rootOffset.y is -0.1, which brings the foot to
    // 0, and footToPelvis is -0.9, negative because the foot is the lower one.
    const float foot = bonePosition(lFootBone).y;
    rootOffset.y = -foot;
    footToPelvis = foot - pelvis.y;
}

void Enemy::playFirstClip() {
    switch (status) {
    case Dancing:
        playClip(clipIds.idle[idleIndex & 1], 0.0f);
        applyFacing();
        break;
    case Joking:
        playClip(clipIds.idle[0], 0.0f);
        applyFacing();
        break;
    case Entering:
        playClip(clipIds.entrance, 0.0f);
        if (!entrance.keepDirection && !entrance.keepSpawnDirection) wantedFacing = 0.0f;
        facing = wantedFacing;
        applyFacing();
        // Replaces the x and z offsets taken from the guard pose, as the entrance clip may hold
        // the pelvis elsewhere. The y offset from the guard's foot stays.
        if (entrance.centreOnEntrancePose) {
            const Vec3 p = bonePosition(pelvisBone);
            pelvisPosition.y = p.y;
            rootOffset.x = -p.x;
            rootOffset.z = -p.z;
        }
        break;
    case Fighting:
        // Without a valid attack and clip the guard goes on playing, and only the facing is
        // applied.
        if (attackIndex >= 0 && size_t(attackIndex) < attacks.size() && attacks[size_t(attackIndex)].clip >= 0) {
            const int clip = attacks[size_t(attackIndex)].clip;
            playClip(clip, clipInfo(clip).start);
        }
        applyFacing();
        break;
    case Jump:
        playClip(clipIds.platformJump, clipInfo(clipIds.platformJump).start);
        applyFacing();
        break;
    default:
        // The other statuses keep the guard clip that the constructor started.
        break;
    }
}

void Enemy::setupEffects() {
    if (world && world->effects) {
        fx::fillEffect(*world->effects, flashSprites.get(), 0);
        fx::SpriteSet::setDrawOrder(flashSprites.get(), 10);
        for (fx::SpriteSetHandle& set : dustSprites) fx::fillEffect(*world->effects, set.get(), 5);
    }
    // Sprite sets start switched off, with or without a stage; placeDustAtBones switches on the
    // dust sets it uses.
    fx::SpriteSet::setActive(flashSprites.get(), false);
    for (fx::SpriteSetHandle& set : dustSprites) fx::SpriteSet::setActive(set.get(), false);
}

void Enemy::setCarryTransform(int, const Mat4&) {}

bool Enemy::survivesLethalHit(int) { return false; }

int Enemy::meleeAttackIndex(const std::string& blowName) const {
    const auto& list = def().ai.attacks;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].blow == blowName) return int(i);
    }
    return -1;
}

void Enemy::sayVoice(int voice) {
    // Several voice settings use -2 to stay silent. Only -1 costs a draw from the stage's
    // generator.
    if (voice < -1) return;
    if (voice == -1) {
        world->random = world->random * 214013u + 2531011u;
        voice = int((world->random >> 16) & 1u);
    }
    playVoice(voice);
}

void Enemy::startHeadBleed() {
    startHeadBlood();
    sayVoice(voices.hurtHeavy);
}

void Enemy::startHeadBlood() {
    fx::ParticleEmitter::setPosition(bloodEmitter.get(), bonePosition(headBone));
    fx::ParticleEmitter::start(bloodEmitter.get());
}

void Enemy::placeDustAtBones(const std::vector<std::string>& bones) {
    dustTime = 0.0f;
    dustCount = 0;
    for (size_t i = 0; i < bones.size() && i < 8; ++i) {
        // The sum with position and rootOffset turns a bone's place in the model into a stage
        // position. It is taken once, so the spot does not follow the bone.
        dustPos[dustCount] = bonePosition(boneIndex(bones[i])) + position + rootOffset;
        fx::SpriteSet::setActive(dustSprites[size_t(dustCount)].get(), true);
        ++dustCount;
    }
}

// A negative lightTime means no light. The factor multiplies a colour that is already dimmed, so
// the fade is faster than a straight line and depends on the step length: with steps of 0.1 s the
// factors 1, 0.857 and 0.714 leave 0.61 after three steps.
void Enemy::fadeGunLight() {
    if (lightTime < 0.0f) return;
    const float e = 1.0f - lightTime / 0.7f;
    for (int i = 0; i < 3; ++i) light.diffuse[i] *= e;
    lightTime += world->worldDt;
    if (lightTime >= 0.7f) {
        lightTime = -1.0f;
        lightOn = 0;
    }
}

void Enemy::stepFallLanding(float& moved, float& raised) {
    inFallStep = 1;
    // The first step of a fall fixes its start height and clock. A moving hit keeps the vertical
    // speed it already has; any other fall starts from rest.
    if (heightFromClip && !inFallStepBefore) {
        fallY0 = position.y;
        fallTime = 0.0f;
        if (!movingHit) fallVy = 0.0f;
    }
    const float before = position.y;
    // Height is worked out from the start of the fall, not added up step by step, so rounding
    // errors do not build up.
    position.y = fallY0 + fallVy * fallTime + 0.5f * def().gravity * fallTime * fallTime;
    // The caller gets the fall and the correction apart: from 0.2 to -0.3 with the lowest height
    // at 0, moved gains -0.5 and raised gains 0.3, a net change of -0.2.
    moved += position.y - before;
    if (!heightFromClip) return;
    // restLowestBody comes from the guard pose, so the landing height does not vary with the
    // falling pose.
    const float lowest = groundY - restLowestBody + def().translationY;
    if (position.y < lowest) {
        raised += lowest - position.y;
        position.y = lowest;
        landed = 1;
    }
}

void Enemy::finishJump() {
    const int clip = jumpKind == 1 ? clipIds.platformJump : clipIds.hop;
    // A missing clip ends the jump at once, since no landing could ever end it.
    if (clip >= 0 && !stepAirborne(clip, jumpKind == 1 ? platformJump.profile : hop.profile)) return;
    absorbRootMotion();
    blendWeight = 1.0f;
    status = Waiting;
    thinkTimer = 0.0f;
    playGuardFromStart();
    finishPose();
    recentreRoot();
    movingHit = 0;
    flipLanded = 0;
    // Walls, props and hits count again from here, including for an enemy whose spawn rule had
    // switched them off.
    wallsOff = 0;
    propsOff = 0;
    immune = 0;
}

void Enemy::measureHeroes() {
    if (!world) return;
    // With no heroes the nearest keeps its value; its users check it against the list.
    float best = 1e9f;
    for (size_t i = 0; i < world->heroes.size() && i < 4; ++i) {
        const Vec3 d = world->heroes[i]->pelvisPosition - pelvisPosition;
        // Height is left out, so a hero on a platform straight above counts as near. Offsets of 3
        // and 4 give 25.
        heroDistSq[i] = d.x * d.x + d.z * d.z;
        // On a tie the hero earlier in the list stays the nearest.
        if (heroDistSq[i] < best) {
            nearestHero = int32_t(i);
            best = heroDistSq[i];
        }
    }
}

void Enemy::startIdleStatus() {
    if (idle.mode == 2 || idle.mode == 3) {
        status = Joking;
    } else if (idle.mode == 4) {
        status = Sleeping;
    } else {
        // Takes modes 0 and 1 and also any number without a case of its own.
        status = Dancing;
    }
}

// The names stand in the order of the status values, so a new status needs its name at the same
// position. The index is not checked and must lie from 0 to kEnemyStatusCount - 1.
const char* enemyStatusName(int status) {
    static constexpr const char* kNames[kEnemyStatusCount] = {
        "Walking", "Turning",  "Waiting",  "IsHit",   "Rising",  "Held",         "Taked",
        "Dancing", "Fighting", "Dying",    "Entering", "Jump",   "Running",      "Taking",
        "Reacting", "Defense", "Joking",   "TakingWeapon", "WeaponBlow", "Sleeping", "Helicopter"};
    return kNames[status];
}

void logEnemyEvent(std::string_view format, const CharacterDef& def) {
    // The format is known only at run time, so a malformed one, or one asking for a second
    // argument, raises fmt's error here instead of failing to compile.
    logWrite(LogDebug, fmt::format(fmt::runtime(format), def.id));
}

}  // namespace vexa::gameplay
