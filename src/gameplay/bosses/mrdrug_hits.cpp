// MrDrug taking damage: his hits with the head-butt counter, holds and throws, the knock-down
// that lies on past its clip, the transformation at the first knock-down to zero life, the rise,
// the thrown flight that strikes whoever it meets, and the final defeat.
#include "gameplay/bosses/mrdrug.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

float wrapHeading(float a) { return a > 3.1416f ? a - 6.2832f : a; }

bool thrownTurns(int type) { return type == 0 || type == 2 || type == 3 || type == 6; }

}  // namespace

int MrDrug::hit(const Blow& b) {
    const int hitClip = hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1;
    const ClipInfo& hc = clipInfoOrSpare(hitClip);
    const bool fallen = (hitKind == 4 || hitKind == 5) && hc.runTime >= hc.hitTime;
    if (status == IsHit && (b.blowId == lastBlowId || fallen)) return 0;
    if (status == Rising || status == Taked || status == Dying || status == Entering) return 0;
    if (status == Reacting && clipInfo(headHitClip).runTime <= clipInfo(headHitClip).endHit) return 0;
    if (life < 1) return 0;

    const float side = std::fabs(b.facing - facing);
    const bool front = (side < 1.58f || side > 4.71f) && life - b.power > 0;
    const bool early = status == IsHit && hc.runTime < hc.hitTime;

    // The first source that touches the head, the left foot or the pelvis decides.
    const float reach = def().hurt.radiusSq + b.radius;
    int point = -1;  // 0 high, 1 low
    for (int s = 0; s < std::min(b.count, Blow::kMaxSources) && point < 0; ++s) {
        if ((bonePosition(headBone) - b.sources[s]).lengthSquared() < reach) {
            if (b.power > 2) sprayBlood(bonePosition(headBone), front ? facing : facing + 3.14f);
            point = 0;
        } else if ((bonePosition(lFootBone) - b.sources[s]).lengthSquared() < reach) {
            point = 1;
        } else if ((bonePosition(pelvisBone) - b.sources[s]).lengthSquared() < reach) {
            point = 0;
        }
    }
    if (point < 0) return 0;

    if (!front && transformed) finalPending = true;
    if (!target && world->maxEvilsPerGood < 5 && !world->heroes.empty()) {
        ++world->maxEvilsPerGood;
        const int index = std::clamp(nearestHero, 0, std::min(int(world->heroes.size()), 4) - 1);
        target = world->heroes[size_t(index)];
        targetIndex = index;
        takeAttackSlot(*target);
    }
    bleedOrCry(b);

    // A long run of hits is answered with a head-butt. Once transformed the combo clock never
    // starts over, so every quick follow-up is answered.
    if (sinceLastHit < comboWindow) {
        if (comboDuration >= comboMin && status != Reacting) {
            const Vec3 pelvis = bonePosition(pelvisBone);
            position.x = pelvis.x;
            position.z = pelvis.z;
            startHeadHit();
            finishPose();
            recentreRoot();
            modelOffset = position + rootOffset;
            return 2;
        }
    } else if (!transformed) {
        comboDuration = 0.0f;
    }
    sinceLastHit = 0.0f;
    thinkTimer = 0.0f;
    lastBlowId = b.blowId;

    bool knockedDown = false;
    if (front) {
        facing = wantedFacing = wrapHeading(b.facing);
        lastDamage = float(b.power);
        life -= b.power;
        hitKind = b.power > 4 ? 5 : 3;
        knockedDown = b.power > 4;
    } else {
        facing = wantedFacing = wrapHeading(b.facing + 3.1416f);
        hitKind = b.power <= 4 ? point : (b.power <= 7 ? 2 : 4);
        knockedDown = b.power >= 8;
        lastDamage = float(b.power);
        life -= b.power;
        if (life <= 0) {
            lastDamage = float(life + b.power);
            life = 0;
            world->timeScale = 0.25f;
            hitKind = 4;
            knockedDown = true;
            logInfo("mrdrug knocked down ({})", transformed ? "final" : "transformation");
        }
    }
    if (knockedDown) {
        startHeadBleed();
    } else {
        playVoice(2);
    }

    ClipInfo& c = clipInfo(clipIds.hit[hitKind]);
    c.runTime = c.start;
    const Vec3 pelvis = bonePosition(pelvisBone);
    position.x = pelvis.x;
    position.z = pelvis.z;
    resetHitHeight(early);
    playClip(clipIds.hit[hitKind], c.start);
    blendWeight = 1.0f;
    status = IsHit;
    moveLanded = false;
    finishPose();
    recentreRoot();
    modelOffset = position + rootOffset;
    inFlight = false;
    movingHit = 0;
    releaseHolder();  // a hero holding him lets go
    logDebug("enemy mrdrug hit: power {} blow {} life {}", b.power, b.blowId, life);
    return life < 1 && transformed ? def().points : 1;
}

// A hit starts from the body's lowest point, never below his floor.
void MrDrug::resetHitHeight(bool early) {
    const float pelvisY = bonePosition(pelvisBone).y;
    float m = std::min(bonePosition(lFootBone).y, bonePosition(rFootBone).y);
    if (m > pelvisY) m = bonePosition(rFootBone).y;
    m = std::min({m, bonePosition(rHandBone).y, bonePosition(lHandBone).y});
    if (heightFromClip) {
        if (early) {
            m = position.y;
        } else if (m < groundY + 0.1f) {
            m = groundY;
        }
    }
    m = std::max(m, groundY);
    position.y = m;
    footToPelvis = m - pelvisPosition.y;
    fallVy = fallTime = 0.0f;
    fallY0 = m;
}

int MrDrug::take(const TakeRequest& request) {
    if (status == Dying || status == Entering || status == Reacting) return 0;
    const int lifeBefore = life;
    int answer = Enemy::take(request);
    const bool killed = lifeBefore >= 1 && life < 1;
    // Before the transformation a killing hold or throw only knocks him down.
    if (killed && !transformed && answer == def().points) answer = 3;
    if (killed && transformed) finalPending = true;
    return answer;
}

void MrDrug::stepKnockDown() {
    const float dt = world->worldDt;
    const int clip = clipIds.hit[std::clamp(hitKind, 0, 5)];
    ClipInfo& c = clipInfo(clip);
    const float endTime = life > 0 ? c.end : (finalPending ? deathAt : reviveAt);
    fx::ParticleEmitter* blood = bloodEmitter.get();
    if (clip < 0 || c.runTime > endTime) {
        fx::ParticleEmitter::stop(blood);
        if (life <= 0 && finalPending) {
            dieFinally();
            life = 0;
            dyingClip = clipIds.hit[4];
            return;
        }
        absorbRootMotion();
        if (hitKind < 4 || life <= 0) {
            status = Waiting;
            playGuardFromStart();
            if (life <= 0) life = maxLife / 2;  // the comeback
        } else {
            status = Rising;
            const int rise = clipIds.rise[hitKind == 5 ? 1 : 0];
            clipInfo(rise).runTime = clipInfo(rise).start;
            playClip(rise, clipInfo(rise).runTime);
        }
        thinkTimer = 0.0f;
        finishPose();
        recentreRoot();
        moveLanded = false;
        inFlight = false;
        movingHit = 0;
        return;
    }
    if (hitKind < 4) {
        c.runTime += dt;
        return;
    }
    if (!transformed && c.runTime > transformAt) transform();
    fx::ParticleEmitter::setPosition(blood, bonePosition(headBone) + position + rootOffset);
    const bool beforeEnd = c.runTime <= c.end;
    const float vy0 = hitKind == 4 ? def().fall.isHit[0] : def().fall.isHit[1];
    if (stepAirborneMove(c, c.hitTime, c.hitTime, 0.2f, vy0)) {
        fx::ParticleEmitter::stop(blood);
        startLandingDust();
        world->playSound(SoundFall);
    }
    movingHit = inFlight ? 1 : 0;
    if (beforeEnd && c.runTime > c.end) world->timeScale = 1.0f;  // the slow motion ends with the fall
}

// The blast of the transformation throws everyone around him off their feet.
void MrDrug::transform() {
    transformed = true;
    const Vec3 pelvis = pelvisPosition;
    if (world->services) world->services->explodeAt(1, pelvis);
    Blow b;
    b.power = transformPower;
    b.blowId = 1998;
    b.count = 1;
    b.sources[0] = pelvis;
    b.radius = transformRadius;
    strikeOthers(b, false, 3.1416f, true);
    playVoice(1);
    logInfo("mrdrug transforms (life {} -> {})", life, maxLife / 2);
    world->debugEvent("mrdrug transforms");
}

// Offers the blow to every other enemy and then to every hero. With placeAtEach its source
// stands at each one's pelvis; radial turns its heading from the boss towards each one.
void MrDrug::strikeOthers(Blow b, bool placeAtEach, float angleOffset, bool radial) {
    const auto offer = [&](Character& c) {
        if (placeAtEach) b.sources[0] = c.pelvisPosition;
        if (radial) {
            b.facing = std::atan2(c.pelvisPosition.x - pelvisPosition.x, c.pelvisPosition.z - pelvisPosition.z) +
                       angleOffset;
        }
        c.hit(b);
    };
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* e : enemies) {
        if (e != this) offer(*e);
    }
    const std::vector<Hero*> heroes = world->heroes;
    for (Hero* h : heroes) offer(*h);
}

void MrDrug::stepRising() {
    const int clip = clipIds.rise[hitKind == 5 ? 1 : 0];
    ClipInfo& r = clipInfo(clip);
    if (clip < 0 || r.runTime > r.end) {
        status = Waiting;
        thinkTimer = 0.0f;
        absorbRootMotion();
        if (life <= 0) {
            // A hold or throw took his last life: he lies down again until he revives or dies.
            hitKind = 4;
            ClipInfo& fall = clipInfo(clipIds.hit[4]);
            fall.runTime = fall.start;
            playClip(clipIds.hit[4], fall.runTime);
            blendWeight = 1.0f;
            status = IsHit;
            moveLanded = false;
            world->timeScale = 1.0f;
            if (transformed) finalPending = true;
        } else {
            if (isHeroIndex(targetIndex) && heroDistSq[targetIndex] < fightDistanceSq) {
                startHeadHit();
            } else {
                playGuardFromStart();
            }
            hitKind = 0;
        }
        finishPose();
        recentreRoot();
        return;
    }
    stepAirborneMove(r, r.hitTime, r.endHit, jumpShotGroundEps, riseVy0[hitKind == 4 ? 0 : 1]);  // lands without dust
}

int MrDrug::thrownClip() const { return clipIds.hitHeld[std::clamp(takingType + 2, 0, 8)]; }

// A throw's clips start from their beginning turned about for the throws that turn him.
void MrDrug::startTurnedClip(int clip) {
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    playClip(clip, c.runTime);
    if (thrownTurns(takingType)) {
        facing = wrapHeading(facing + 3.1416f);
        wantedFacing = facing;
    }
    finishPose();
    recentreRoot();
    inFlight = false;
    moveLanded = false;
}

// The thrown clip is posed from its second frame on; a short throw carries him along.
void MrDrug::stepThrownPose() {
    if (!takedStarted) return;
    const int clip = thrownClip();
    if (clip >= 0) playClip(clip, clipInfo(clip).runTime);
    if (inFlight && takingType >= 0 && takingType <= 2) {
        position = position + Vec3{std::sin(facing), 0.0f, std::cos(facing)} * (def().fall.takedH[takingType] * world->k);
    }
}

void MrDrug::stepThrown() {
    const int clip = thrownClip();
    ClipInfo& c = clipInfo(clip);
    if (!takedStarted) {
        takedStarted = true;
        blendWeight = 1.0f;
        startTurnedClip(clip);
        return;
    }
    if (clip < 0 || c.runTime > c.end) {
        takedStarted = false;
        position = position + bonePosition(pelvisBone) + rootOffset;
        blendWeight = 1.0f;
        const int type = takingType;
        hitKind = type == 0 || type == 3 || type == 4 || type == 6 ? 4 : 5;
        status = Rising;
        thinkTimer = 0.0f;
        startTurnedClip(clipIds.rise[hitKind == 5 ? 1 : 0]);
        return;
    }
    const float vy0 = takingType == 0 ? def().fall.taked[0] : def().fall.taked[1];
    if (stepAirborneMove(c, c.hitTime, c.hitTime, jumpShotGroundEps, vy0)) {
        playVoice(2);
        if (!(world->shakeTime > 0.0f)) world->shakeTime = 0.2f;
        startLandingDust();
        world->playSound(SoundFall);
    }
    if (c.runTime < c.hitTime) {
        // Until the throw's turn he is a weapon: his body strikes whoever it meets.
        Blow b;
        b.power = def().thrown.power;
        b.count = 1;
        b.sources[0] = bonePosition(pelvisBone) + position + rootOffset;
        b.facing = facing + 3.1416f;
        b.radius = def().thrown.toleranceSq;
        strikeOthers(b, false, 0.0f, false);
    }
}

// The final knock-down: he dies and takes every other enemy with him.
void MrDrug::dieFinally() {
    status = Dying;
    const int violence = world->context && world->context->settings ? world->context->settings->violence : 3;
    if (hitKind == 4 && violence > 0) {
        fx::ParticleEmitter* e = bloodEmitter.get();
        fx::ParticleEmitter::setSparkLife(e, 1.0f);
        fx::ParticleEmitter::setPosition(e, bonePosition(headBone) + position + rootOffset);
        fx::ParticleEmitter::setDirection(e, Vec3{0.0f, 3.0f, 0.0f});
        fx::ParticleEmitter::emit(e, violence * 5 + 16);
    }
    thinkTimer = 0.0f;
    releaseAttackSlot(target);
    target = nullptr;
    dyingTime = 0.0f;
    world->timeScale = 1.0f;
    playVoice(3);
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* e : enemies) {
        if (e == this) continue;
        e->life = 1;
        Blow b;
        b.power = 10;
        b.blowId = 1001;
        b.count = 1;
        b.sources[0] = e->pelvisPosition;
        e->hit(b);
        if (e->life < 1) e->killedByStage = 1;
    }
    logInfo("mrdrug dies");
    world->debugEvent("mrdrug dies");
}

void MrDrug::stepDefeat() {
    dyingTime = std::min(dyingTime + world->worldDt, 1.0f);
    if (dyingTime >= 1.0f && engaged) {
        logInfo("mrdrug inactive (defeated)");
        engaged = 0;
    }
}

}  // namespace vexa::gameplay
