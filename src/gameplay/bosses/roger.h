// Roger: the boss who arrives by helicopter. While a carrier holds him (status Helicopter) he
// follows its matrix, aims his upper body and fires bazooka missiles at the heroes from the
// cabin; told to jump down he lands and fights on foot with a bazooka swing, a combo from his
// description, a jump that ends in a missile shot and long-range missiles on a cooldown. He
// parries weak blows unless his description sets its own defense.
#pragma once

#include "core/math/mat4.h"
#include "gameplay/bosses/boss.h"

namespace vexa::gameplay {

class Roger : public Boss {
public:
    Roger(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin, const EnemySpawn& spawn);

    // Refused in the helicopter, for a missile's direct hit and once his life is gone.
    int hit(const Blow& blow) override;
    // Refused in the helicopter.
    int take(const TakeRequest& request) override;
    void setCarryTransform(int mode, const Mat4& m) override;
    bool think() override;
    void applyFacing() override;
    int clipForStatus() override;

    float twist = 0.0f;              // the spine's twist that aims the bazooka (rad)
    float aimWeight = 1.0f;          // the weight of the aim pose, 0..1
    int32_t heliClip = -1;
    int32_t punchClip = -1;
    int32_t comboClip = -1;
    int32_t missileClip = -1;
    int32_t jumpClip = -1;
    int32_t bazookaBone = -1;        // the bone the missiles leave from
    int32_t carryMode = 0;           // 0 riding, 1 descending, 2 jumping down
    Mat4 carrier;                    // the carrier's matrix: the model's root in the helicopter
    float missileCooldown = 0.0f;
    float missileCooldownTime = 4.0f;
    float missileMinDistSq = 39.0f;  // beyond it the long-range missile is used
    bool heliShotFired = false;
    bool missileFired = false;
    bool jumpLanded = false;
    int32_t traceCount = 0;

    // Fires one missile from the bazooka along its third axis and logs it.
    void fireMissile();

protected:
    bool poseOwnStatus() override;
    void stepStatus() override;
    bool activeNow() const override { return status != Waiting && status != Dancing && status != Helicopter; }
    bool ceilingNow() const override { return status != Helicopter; }
    bool feetLiftAllowed() const override { return status != Helicopter; }
    bool placesModelNow() const override { return status != Helicopter; }
    void afterVertical() override;
    void buildBlow() override;
    float shadowLevel() const override;
    bool fallGateOpen() override;
    void endOfStep() override;

private:
    void readBossBlock();
    void setDefenseDefaults();
    bool thinkWithTarget();
    bool thinkWithoutTarget();
    bool walkOrWait(bool waitingStays);
    void startPunch();
    void startAttack(int index, bool blend, bool withClip, int voice);
    void startJump();
    void startMissile();
    void backToWaiting(bool snap);
    int attackClipOf(int index) const;
    void stepFighting();
    void stepMissile();
    void stepJumpMove();
    void stepHelicopter();
    void land();
    void comboBlow();
    void punchBlow();
    void aim(const Vec3& axis);
    float aimError(float x, const Vec3& axis);
    void setSpineTwist(float x, const Vec3& axis);
    void traceRoger() const;
};

}  // namespace vexa::gameplay
