// Boss: the frame every boss shares on top of the enemy. It fixes the order of the boss's
// stage step, the approach that opens its think (timers, target, attack slot, steering), its
// walking and waiting step, and its vertical step (a ballistic fall onto the floor, gated by
// status). A boss fills in its own statuses, gates and blows through the hooks below.
#pragma once

#include "gameplay/enemies/enemy.h"

namespace vexa::gameplay {

class Boss : public Enemy {
public:
    Boss(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin, const EnemySpawn& spawn);

    void update() override;

    // What the approach found.
    enum class Approach {
        Paused,    // the think pause runs: the caller answers status == Walking
        Target,    // a target with a valid index: the boss chooses its attack
        NoTarget,  // the boss runs its fallback
    };
    // Stuck clock, think pause, target choice, attack slot, unsticking and steering.
    Approach approach();
    // The facing lies within 0.594 rad of the wanted facing.
    bool facesWanted() const;
    // The end of every fallback: face the hero at the target index; true while walking.
    bool endFallback();
    // The walking and waiting step: turn about, or think and walk.
    void stepWalkOrWait();
    // The vertical step: h above the floor falls under gravity while the status's gate is open.
    void stepVertical();
    // The landed test of an airborne move with that ground margin.
    bool withinGround(float margin) const;
    // One step of an airborne move on clip c: the clip runs while before `until` or while the
    // body is within the margin of the floor, the flight starts once at or after `flightFrom`
    // with that start speed. True once, on the first landing past `until`.
    bool stepAirborneMove(ClipInfo& c, float until, float flightFrom, float margin, float vy0);
    // The two landing puffs, at the right calf and the left foot.
    void landingPuffs();
    // The clip from its start and posed, the pose finished and recentred.
    void startClip(int clip);
    // A move that starts facing where the boss wants to, blending out of the old clip.
    void startShotMove(int newStatus, int clip);

    bool inFlight = false;          // the flight of the current move has begun
    bool moveLanded = false;        // the landing of the current move was handled

protected:
    // Hooks of the step, in the order the step calls them.
    virtual void stepOwnEffects(float dt) { (void)dt; }
    // Poses a status the boss adds; false when the status is not its own.
    virtual bool poseOwnStatus() { return false; }
    virtual bool collidesNow() const { return true; }
    virtual bool turnsNow() const { return true; }
    virtual void stepStatus() = 0;
    virtual bool activeNow() const { return status != Waiting; }
    virtual bool ceilingNow() const { return true; }
    virtual bool feetLiftAllowed() const { return true; }
    // False while a carrier places the model: the model origin stays as the facing left it.
    virtual bool placesModelNow() const { return true; }
    virtual void afterVertical() {}
    virtual void buildBlow() {}
    virtual float shadowLevel() const;
    virtual void stepCounterTimers(float dt) { (void)dt; }
    // The fall gate of the vertical step; open unless the boss's table closes it.
    virtual bool fallGateOpen() { return true; }
    // Walking starts; the walk clip has run on to now, or looped to its start.
    virtual void onWalkStart() {}
    virtual void onWalkClip(float now, bool looped) { (void)now, (void)looped; }
    // The last thing of the step (a boss's trace).
    virtual void endOfStep() {}

private:
    void poseFrameStatus();
};

}  // namespace vexa::gameplay
