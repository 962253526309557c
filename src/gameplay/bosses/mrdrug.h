// MrDrug: the last boss. He leaps in under slow motion firing a volley, shakes the floor with a
// punch that hits everyone standing on it, fights with the combo of his description, a jump-shot,
// a turning blow and a head-butt that answers long combos. His first knock-down to zero life
// transforms him (a blast, a chrome look) and he comes back with half his life; the second one
// kills him and every enemy still standing.
#pragma once

#include "gameplay/bosses/boss.h"
#include "models/material.h"

#include <string>
#include <vector>

namespace vexa::gameplay {

class MrDrug : public Boss {
public:
    MrDrug(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin, const EnemySpawn& spawn);

    // 0 refused or missed, 1 hit, 2 countered by a head-butt, the points when the hit kills.
    int hit(const Blow& blow) override;
    int take(const TakeRequest& request) override;
    void draw(render::RenderWorld& out) override;
    bool think() override;
    int clipForStatus() override;

    // --- settings, from the "boss" block and the blows ---
    float fightDistanceSq = 3.0f;
    float waitingTime = 0.5f;       // half period of waiting and advancing
    int32_t quakePower = 12;
    int32_t punchPower = 12;
    float punchRadius = 0.5f;
    int32_t turnHitPower = 10;
    float turnHitRadius = 0.2f;
    int32_t headHitPower = 10;
    float headHitRadius = 0.15f;
    int32_t transformPower = 15;
    float transformRadius = 8.0f;
    float quakeRadius = 0.1f;
    float quakeShake = 0.5f;        // seconds of camera shake
    float jumpShotVy0 = -1.8f;
    float jumpShotGroundEps = 0.25f;  // landing margin of every airborne move but the knock-down
    float jumpShotDirY = 0.5f;
    float riseVy0[2] = {-0.09f, -3.06f};  // after fallback, after fallforward
    float entranceVy0 = -4.41f;
    float entranceHSpeed = -0.042f; // metres per 0.0125 s step, negative: forward
    float entranceSlowMo = 0.5f;
    float comboWindow = 1.5f;
    float comboMin = 0.8f;
    float transformAt = 8.433f;     // lying times of the knock-down clip
    float reviveAt = 10.0f;
    float deathAt = 11.367f;
    std::string transformTexture = "spheremap.bmp";

    // --- clips ---
    int32_t jumpClip = -1;
    int32_t entranceClip = -1;
    int32_t punchClip = -1;
    int32_t comboClip = -1;
    int32_t headHitClip = -1;

    // --- state ---
    bool shotFired = false;
    bool transformed = false;
    bool finalPending = false;      // the knock-down with no life left ends in death
    float waitTimer = 0.0f;         // the wait-and-advance rhythm
    bool takedStarted = false;      // the thrown clip's first frame was handled
    gl::Texture* transformTextureRef = nullptr;
    std::vector<scene::Material> materialCopies;  // the transformed look, one per drawn mesh

    // Moves.
    void backToWaiting(float blend);
    void startAttack(int index, bool blend);
    void startJumpShot();
    void startHeadHit();
    // Two type-3 shots from the right and the left hand.
    void shoot(const Vec3& rightDir, const Vec3& leftDir);
    void quake();
    void transform();
    void dieFinally();

protected:
    bool poseOwnStatus() override;
    bool turnsNow() const override;
    void stepStatus() override;
    bool activeNow() const override { return false; }
    bool ceilingNow() const override { return status != Entering; }
    bool feetLiftAllowed() const override { return status != Entering; }
    void buildBlow() override;
    void stepCounterTimers(float dt) override;
    bool fallGateOpen() override;

private:
    void readBossBlock();
    void readBlows(const std::string& punch, const std::string& turn, const std::string& head);
    void startEntrance();
    bool thinkWithTarget();
    bool thinkWithoutTarget();
    bool walkRule();
    bool waitRule();
    void switchToWalking();
    bool facesTarget() const;
    void stepFighting();
    void stepJumpShot();
    void stepEntrance();
    void endEntrance();
    void stepReacting();
    void stepKnockDown();
    void stepRising();
    void stepThrown();
    void stepDefeat();
    void startTurnedClip(int clip);
    int thrownClip() const;
    // The blow offered to every other enemy and then every hero; angle picks each one's heading.
    void strikeOthers(Blow blow, bool placeAtEach, float angleOffset, bool radial);
    void resetHitHeight(bool early);
    void stepThrownPose();
};

}  // namespace vexa::gameplay
