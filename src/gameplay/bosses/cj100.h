// Cj100: the boss that cannot be held or thrown. It punches by distance bands, fires missiles
// from its hands in a jump-shot or a standing volley, counters long hero combos, rises from a
// low-life knock-down straight into a jump-shot, swings limb trails, and fires a last missile
// straight down when it dies.
#pragma once

#include "gameplay/bosses/boss.h"
#include "render/fx/limb_trails.h"

namespace vexa::gameplay {

class Cj100 : public Boss {
public:
    Cj100(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin, const EnemySpawn& spawn);

    int hit(const Blow& blow) override;
    // Holds and throws are always refused.
    int take(const TakeRequest& request) override;
    void draw(render::RenderWorld& out) override;
    bool think() override;
    void onDeath() override;
    void applyFacing() override;
    int clipForStatus() override;

    // Squared distance limits of punch1, punch2 and the jump-shot.
    struct Band {
        float punch1 = 0.0f;
        float punch2 = 0.0f;
        float jumpShot = 0.0f;
    };

    int32_t entranceClip[2] = {-1, -1};  // "entering2", "entering"
    float fightDistanceSq = 2.0f;
    float noShotTime = 5.0f;
    float unhitTime = 0.15f;
    float jumpShotVy0 = -0.226f;
    float jumpShotGroundEps = 0.25f;
    float comboWindow = 1.5f;
    float comboMin = 1.0f;
    int32_t punchPower[2] = {10, 14};
    float punchRadius[2] = {0.2f, 0.2f};
    Band bands[2];                       // by behaviour 0 and other
    int32_t punchClip[2] = {-1, -1};
    int32_t jumpClip = -1;
    int32_t volleyClip = -1;
    int32_t entranceKind = 0;
    bool entranceVoicePending = false;
    bool footstep[2] = {false, false};
    bool shotFired = false;
    float shotCooldown = 0.0f;
    LimbTrails trails;
    LimbPosition limbPosition{[this](int bone) { return limbPoint(bone); }};  // the trails' limb callback

    // Fires a missile from a bone along its first axis; nothing without services or the bone.
    void fireFrom(int bone);
    void startAttack(int index, bool withTrails);
    void startJumpShot();
    void startVolley();

protected:
    void stepOwnEffects(float dt) override;
    bool poseOwnStatus() override;
    bool collidesNow() const override { return status != Entering; }
    bool turnsNow() const override { return status != Jump; }
    void stepStatus() override;
    bool activeNow() const override { return status != Waiting && status != Entering; }
    bool ceilingNow() const override { return status != Entering; }
    bool feetLiftAllowed() const override { return status != Entering; }
    void buildBlow() override;
    void stepCounterTimers(float dt) override;
    bool fallGateOpen() override;
    void onWalkStart() override;
    void onWalkClip(float now, bool looped) override;

private:
    void readBossBlock();
    void startEntrance();
    bool thinkWithTarget();
    bool thinkWithoutTarget();
    void counter(const Blow& blow);
    void jumpShotInto(float blend);
    void stepFighting();
    void stepJumpShot();
    void stepVolley();
    void stepRising();
    void stepEntrance();
    void backToWaiting();
};

}  // namespace vexa::gameplay
