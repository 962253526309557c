// Cj100's construction from its "boss" block and blows, its think by distance bands, its hits
// with the combo counter, and what it refuses.
#include "gameplay/bosses/cj100.h"

#include "core/base/log.h"
#include "gameplay/bosses/boss_json.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"
#include "render/fx/gfx_library.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vexa::gameplay {

using nlohmann::json;

Cj100::Cj100(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, gl::Texture* skin_, const EnemySpawn& spawn)
    : Boss(world_, std::move(assets_), skin_, spawn) {
    if (!assets || !assets->def) return;
    entranceClip[0] = clipOrdinal("entering2");
    entranceClip[1] = clipOrdinal("entering");
    punchClip[0] = clipOrdinal("punch1");
    punchClip[1] = clipOrdinal("punch2");
    jumpClip = clipOrdinal("jump");
    volleyClip = clipOrdinal("weaponblow");
    readBossBlock();
    // Hurt, heavy hurt and react say nothing (no voice 99); the boss keeps its own unhit timer.
    voices.hurt = voices.hurtHeavy = voices.react = 99;
    voices.death = 2;
    bossKit.killSlowMo = 0.25f;
    unhitWindow = 0.0f;
    unhitTimer = 0.0f;
    if (world && world->effects) trails.build(*world->effects, "cj100");
    // Behaviours 0 and 1 pick one of the two entrances. With another value he starts out waiting,
    // and behaviour becomes 0 so that his think uses bands[0].
    if (spawn.behaviour == 0 || spawn.behaviour == 1) {
        entranceKind = spawn.behaviour;
        startEntrance();
    } else {
        status = Waiting;
        behaviour = 0;
    }
}

void Cj100::readBossBlock() {
    const json boss = def().root.value("boss", json::object());
    fightDistanceSq = boss.value("fightDistanceSq", fightDistanceSq);
    noShotTime = boss.value("noShotTime", noShotTime);
    unhitTime = boss.value("unhitTime", unhitTime);
    jumpShotVy0 = nestedNumber(boss, "jumpShot", "vy0", jumpShotVy0);
    jumpShotGroundEps = nestedNumber(boss, "jumpShot", "groundEps", jumpShotGroundEps);
    comboWindow = nestedNumber(boss, "counter", "comboWindow", comboWindow);
    comboMin = nestedNumber(boss, "counter", "comboMin", comboMin);
    // The default bands follow from the fightDistanceSq just read, so they are built after it:
    // with 2 they are {2, 6, 8} and {2, 4, 10}, all squared distances. A "bands" entry then
    // replaces single limits and leaves the rest at these values.
    const float f = fightDistanceSq;
    bands[0] = {f, 3.0f * f, 4.0f * f};
    bands[1] = {f, 2.0f * f, 5.0f * f};
    const auto found = boss.find("bands");
    if (found != boss.end() && found->is_object()) {
        for (int i = 0; i < 2; ++i) {
            const auto band = found->find(std::to_string(i));
            if (band == found->end()) continue;
            bands[i].punch1 = band->value("punch1", bands[i].punch1);
            bands[i].punch2 = band->value("punch2", bands[i].punch2);
            bands[i].jumpShot = band->value("jumpShot", bands[i].jumpShot);
        }
    }
    const char* names[2] = {"punch1", "punch2"};
    for (int i = 0; i < 2; ++i) {
        const auto blowDef = def().blows.find(names[i]);
        if (blowDef == def().blows.end()) continue;
        punchPower[i] = blowDef->second.power;
        punchRadius[i] = blowDef->second.toleranceSq;
    }
}

void Cj100::startEntrance() {
    status = Entering;
    entranceVoicePending = true;
    // Kind 1 speaks at once; for kind 0 the pending flag lets stepEntrance() play its voice on the
    // first step.
    if (entranceKind == 1) playVoice(0);
    const int clip = entranceClip[entranceKind];
    clipInfo(clip).runTime = 0.0f;
    playClip(clip, 0.0f);
    finishPose();
    recentreRoot();
    modelOffset = position + rootOffset;
}

// Callers use this just before they change status: it stores the clip of the status being left in
// blendFromClip, so a call after the change would store the new clip instead. For his four own
// statuses it also drops a pending pose or hit blend.
int Cj100::clipForStatus() {
    if (status == Fighting || status == Entering || status == Jump || status == WeaponBlow) {
        poseBlendPending = 0;
        hitBlendActive = 0;
    }
    switch (status) {
    case Fighting: return blendFromClip = punchClip[attackIndex & 1];
    case Entering: return blendFromClip = entranceClip[entranceKind & 1];
    case Jump: return blendFromClip = jumpClip;
    case WeaponBlow: return blendFromClip = volleyClip;
    default: return Enemy::clipForStatus();
    }
}

bool Cj100::think() {
    const float dt = world->worldDt;
    // Both timers run before approach(), so they also count down in a call that ends as Paused.
    if (shotCooldown > 0.0f) shotCooldown -= dt;
    if (unhitTimer > 0.0f) unhitTimer -= dt;
    switch (approach()) {
    case Approach::Paused: return status == Walking;
    case Approach::Target: return thinkWithTarget();
    case Approach::NoTarget: break;
    }
    return thinkWithoutTarget();
}

// With the default limits of behaviour 0, a squared distance of 1 gives the first punch, 5 the
// second with a trail, 7 the jump-shot and 9 the volley. The two shots also need shotCooldown to
// have run out. When he does not face the hero or may not shoot yet, he falls through to walking.
bool Cj100::thinkWithTarget() {
    const float d = heroDistSq[targetIndex];
    const Band& band = bands[behaviour != 0 ? 1 : 0];
    const bool facingOk = facesWanted();
    if (d < band.punch1) {
        if (facingOk) {
            startAttack(0, false);
            return false;
        }
    } else if (d < band.punch2) {
        if (facingOk) {
            startAttack(1, true);
            return false;
        }
    } else if (shotCooldown <= 0.0f && facingOk) {
        if (d < band.jumpShot) {
            startJumpShot();
        } else {
            startVolley();
        }
        return false;
    }
    // blendWeight grows by 6 a second, so a blend from 0 is over after about 0.17 s. Before that,
    // status stays as it is and the true below makes stepWalkOrWait() start the walk itself.
    if (blendWeight > 1.0f && status != Walking) {
        blendWeight = 0.0f;
        clipForStatus();
        status = Walking;
        thinkTimer = 0.0f;
    }
    return true;
}

bool Cj100::thinkWithoutTarget() {
    if (status != Waiting && status != Fighting) toWaiting(0.0f);
    // approach() can drop a crowded target yet keep targetIndex, so he may still punch that hero
    // when close: below 1.7 with the default fightDistanceSq of 2. startAttack() sets Fighting,
    // which makes endFallback() answer false.
    if (isHeroIndex(targetIndex) && heroDistSq[targetIndex] < fightDistanceSq - 0.3f) {
        blendWeight = 0.0f;
        startAttack(int(world->nextRandom() & 1u), false);
    }
    return endFallback();
}

// Returns 0 when the blow is refused, 2 when it is countered, and otherwise the answer of
// Enemy::hit().
int Cj100::hit(const Blow& b) {
    const int hitClip = hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1;
    // In hit kinds 4 and 5 he cannot be hit again once the clip has reached hitTime; until then, a
    // blow with a new id can still count while he reels.
    const bool fallen = (hitKind == 4 || hitKind == 5) && clipInfo(hitClip).runTime >= clipInfo(hitClip).hitTime;
    if (status == Entering || status == Dying || unhitTimer > 0.0f || life <= 0) return 0;
    if (status == IsHit && (b.blowId == lastBlowId || fallen)) return 0;
    if (status == Rising) return 0;
    // The sum is compared with a squared distance: 0.1 and 0.2 give 0.3, a reach of about 0.55.
    const float reach = def().hurt.radiusSq + b.radius;
    bool touched = false;
    for (int s = 0; s < std::min(b.count, Blow::kMaxSources) && !touched; ++s) {
        for (int bone : {headBone, lFootBone, pelvisBone}) {
            if ((bonePosition(bone) - b.sources[s]).lengthSquared() < reach) {
                touched = true;
                break;
            }
        }
    }
    if (!touched) return 0;
    trails.stopAll();
    // With the defaults of 1.5 s and 1.0 s: a hit at 0 after a long rest resets comboDuration, one
    // at 0.5 lands normally, and one at 1.1 finds comboDuration past 1.0 and is countered. A
    // countered blow does not reach Enemy::hit().
    if (sinceLastHit >= comboWindow) {
        comboDuration = 0.0f;
    } else if (comboDuration >= comboMin) {
        counter(b);
        return 2;
    }
    sinceLastHit = 0.0f;
    const int answer = Enemy::hit(b);
    logDebug("enemy cj100 hit: power {} blow {} life {} -> {} ({})", b.power, b.blowId, life, answer,
             enemyStatusName(status));
    return answer;
}

void Cj100::counter(const Blow& b) {
    playHurtVoice(b.power);
    const Vec3 pelvis = bonePosition(pelvisBone);
    position.x = pelvis.x;
    position.z = pelvis.z;
    blendWeight = 0.0f;
    clipForStatus();
    if ((world->nextRandom() & 1u) == 0) {
        status = Jump;
        facing = wantedFacing;
        thinkTimer = 0.0f;
        ClipInfo& c = clipInfo(jumpClip);
        c.runTime = c.start;
        playClip(jumpClip, c.runTime);
        jumpShotInto(0.0f);
    } else {
        status = Fighting;
        world->playSound((world->nextRandom() & 1u) ? SoundBossBlow2 : SoundBossBlow1);
        attackIndex = 1;
        ClipInfo& c = clipInfo(punchClip[1]);
        c.runTime = c.start;
        playClip(punchClip[1], c.runTime);
        trails.start(0, 0, spineBone, true);
    }
    finishPose();
    recentreRoot();
    modelOffset = position + rootOffset;
    // Both branches get the cooldown and the unhittable time here; jumpShotInto() sets them for
    // the jump-shot only.
    shotCooldown = noShotTime;
    unhitTimer = unhitTime;
    shotFired = false;
    logInfo("cj100 counters");
}

int Cj100::take(const TakeRequest& request) { return Character::take(request); }

void Cj100::draw(render::RenderWorld& out) {
    Character::draw(out);
    trails.draw(out);
}

void Cj100::onDeath() {
    if (world->services) {
        world->services->fireShot(0, pelvisPosition, Vec3{0.0f, -1.0f, 0.0f}, facing, -1);
    }
    trails.stopAll();
    logInfo("cj100 self-destructs");
    world->debugEvent("cj100 dies");
}

void Cj100::applyFacing() {
    if (spineBone >= 0 && maxLife != 0 && size_t(spineBone) < pose.rotations.size()) {
        // The lean grows with lost life. a is the half angle a quaternion takes: 0 at full life,
        // which leaves the spine as posed, about -0.087 at half life and -0.175 at none. The
        // maxLife test above keeps the division from a zero.
        const float a = (1.0f - float(life) / float(maxLife)) * -0.34906664f * 0.5f;
        const float s = std::sin(a);
        // Left unnormalised: the lean also scales the spine a little, as the boss was made.
        const Quat lean{std::cos(a), 0.2f * s, -0.4f * s, 0.0f};
        pose.rotations[size_t(spineBone)] = quatMultiply(pose.rotations[size_t(spineBone)], lean);
    }
    applyHeadTurn(status == Turning ? facing + 3.1416f : facing);
}

void Cj100::fireFrom(int bone) {
    if (!world->services || bone < 0) return;
    const Mat4 m = boneMatrix(bone);
    const Vec3 from = bonePosition(bone) + position + rootOffset;
    world->services->fireShot(0, from, Vec3{m.m[0], m.m[1], m.m[2]}, facing, -1);
}

}  // namespace vexa::gameplay
