// The enemy's small effects: the hit and blow flashes with their records for the renderer, the
// landing dust, and the debug traces of the guard, the hit blend and the pose.
#include "gameplay/enemies/enemy.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "render/hit_flash_record.h"
#include "render/render_world.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Ages the hit flash, the blow flash and the landing dust, and passes them to the renderer. An
// effect is alive while its clock is below its life, so restarting one means setting its clock
// back to zero. stepFlashes moves the clocks, and drawEffects draws the sprites and adds records
// for the flashes still alive. The three trace methods only log, and do nothing unless their
// environment switch is set.
constexpr float kFlashLife = 0.28f;
// stepFall compares dustTime with the same 0.35 before it starts new dust, so the two numbers must
// change together.
constexpr float kDustLife = 0.35f;

}  // namespace

void Enemy::stepFlashes() {
    const float dt = world->worldDt;
    // Only the clock moves here, because this flash shows through its record in drawEffects and
    // has no sprites in this step.
    if (blowFlashTime < kFlashLife) blowFlashTime += dt;
    if (flashTime < kFlashLife) {
        flashTime += dt;
        // The step that crosses the life hides the sprites, and later steps skip the block: 0.27
        // plus 0.016 is 0.286, past 0.28.
        if (flashTime < kFlashLife) {
            fx::SpriteSet::setTime(flashSprites.get(), flashTime, flashPos);
        } else {
            fx::SpriteSet::setActive(flashSprites.get(), false);
        }
    }
    if (dustTime < kDustLife) {
        dustTime += dt;
        for (int i = 0; i < dustCount; ++i) {
            if (dustTime < kDustLife) {
                fx::SpriteSet::setTime(dustSprites[size_t(i)].get(), dustTime, dustPos[i]);
            } else {
                fx::SpriteSet::setActive(dustSprites[size_t(i)].get(), false);
            }
        }
    }
}

void Enemy::startLandingDust() {
    dustCount = 5;
    dustTime = 0.0f;
    const int bones[5] = {rCalfBone, lFootBone, rUpperArmBone, lUpperArmBone, pelvisBone};
    for (int i = 0; i < 5; ++i) {
        // Bone positions lack the enemy's place in the world, so position and rootOffset are
        // added. The sum is stored once, which leaves the dust where the body landed even if the
        // enemy moves on.
        dustPos[i] = bonePosition(bones[i]) + position + rootOffset;
        fx::SpriteSet::setActive(dustSprites[size_t(i)].get(), true);
    }
}

void Enemy::drawEffects(render::RenderWorld& out) {
    fx::SpriteSet::draw(flashSprites.get(), out);
    // Remembers where this enemy's records begin, so the loop below leaves records already in the
    // list untouched.
    const size_t first = out.hitFlashes.size();
    const float ground = groundY - def().translationY;
    render::HitFlashRecord r;
    r.owner = this;
    r.life = kFlashLife;
    r.ground = ground;
    if (flashTime < kFlashLife) {
        r.kind = 0;
        r.point = flashPos;
        r.age = flashTime;
        r.style = flashKind;
        r.lit = 1;
        out.hitFlashes.push_back(r.pack());
    }
    // The same record object is used again. Kind, point, age, style and lit are all set anew, so
    // nothing of the hit flash leaks into the blow flash; owner, life and ground are shared.
    if (blowFlashTime < kFlashLife) {
        r.kind = 1;
        r.point = blowFlashPos;
        r.age = blowFlashTime;
        r.style = 3;
        r.lit = 0;
        out.hitFlashes.push_back(r.pack());
    }
    for (size_t i = first; i < out.hitFlashes.size(); ++i) {
        // Written straight into the packed form, after pack(). If the record's layout changes,
        // slots 13 to 15 must follow.
        out.hitFlashes[i][13] = position.x;
        out.hitFlashes[i][14] = position.y;
        out.hitFlashes[i][15] = position.z;
    }
    // Every dust set placed by a landing is drawn; hidden ones draw nothing.
    for (int i = 0; i < dustCount; ++i) fx::SpriteSet::draw(dustSprites[size_t(i)].get(), out);
}

void Enemy::traceGuard() {
    static EnvSwitch onSwitch("VEXA_TRACE_GUARD");
    const bool on = onSwitch.set();
    if (!on) return;
    const Vec3 lf = bonePosition(lFootBone);
    const Vec3 rf = bonePosition(rFootBone);
    logInfo("eguard: {} t={:.4f} {} rot={:.5f} dir={:.5f} step={} look={:.4f} pel={:.4f},{:.4f} "
            "lf={:.4f},{:.4f},{:.4f} rf={:.4f},{:.4f},{:.4f} head={:.4f} hands={:.4f},{:.4f}",
            def().id, world->stageClock, enemyStatusName(status), facing, wantedFacing, int(stepTurning), headTurnAngle,
            pelvisPosition.x, pelvisPosition.z, lf.x, lf.y, lf.z, rf.x, rf.y, rf.z, bonePosition(headBone).y,
            bonePosition(lHandBone).y, bonePosition(rHandBone).y);
}

void Enemy::traceHitBlend(bool restart) {
    static EnvSwitch onSwitch("VEXA_TRACE_HITBLEND");
    const bool on = onSwitch.set();
    if (!on) return;
    const Vec3 pelvis = bonePosition(pelvisBone);
    const int bones[5] = {headBone, lHandBone, rHandBone, lFootBone, rFootBone};
    float jump = 0.0f;
    for (int i = 0; i < 5; ++i) {
        // Measured from the pelvis, so moving the whole body does not count as a jump; only a
        // change of pose does.
        const Vec3 p = bonePosition(bones[i]) - pelvis;
        jump = std::max(jump, (p - hitBlendPoints[i]).length());
        // Saved before the early returns, so the first logged frame has the preceding pose to
        // compare with.
        hitBlendPoints[i] = p;
    }
    if (restart) {
        // The restarting call logs nothing itself; the next 12 calls without a restart log frames
        // 0 to 11.
        hitBlendFrames = 12;
        return;
    }
    if (hitBlendFrames <= 0) return;
    logInfo("hitblend {} frame {} jump_mm {:.1f} blend {:.2f}", def().id, 12 - hitBlendFrames, jump * 1000.0f,
            blendWeight);
    --hitBlendFrames;
}

void Enemy::tracePose() {
    static EnvSwitch onSwitch("VEXA_TRACE_EPOSE");
    const bool on = onSwitch.set();
    if (!on) return;
    // A short number from the address tells enemies with the same definition apart in the log. Two
    // can share a number, so it is no unique key.
    const int id = int(reinterpret_cast<uintptr_t>(this) % 100003u);
    const Vec3 pel = bonePosition(pelvisBone);
    const float low = lowestBodyY();
    const ClipInfo& c = clipInfoOrSpare(currentClip);
    logInfo("epose {}#{} st {} ht {} t {:.3f} pel {:.3f} {:.3f} {:.3f} low {:.3f} floor {:.3f} blend {:.2f} sim {:.3f} "
            "pos {:.3f} {:.3f} tr {:.3f} {:.3f} src {} lowbone {} torso {:.3f}",
            def().id, id, enemyStatusName(status), hitKind, c.runTime, pel.x, pel.y, pel.z, low, groundY, blendWeight,
            world->stageClock, position.x, position.z, rootOffset.x, rootOffset.z, currentClip,
            int(heightFromClip), bonePosition(spineBone).y - pel.y);
    const Vec3 root = modelOffset;
    // Repeats the id, pelvis and clock of the line above so that the two can be matched in the
    // log.
    logInfo("eroot {}#{} root {:.3f} {:.3f} {:.3f} pel {:.3f} {:.3f} {:.3f} sim {:.3f}", def().id, id, root.x, root.y,
            root.z, pel.x, pel.y, pel.z, world->stageClock);
}

}  // namespace vexa::gameplay
