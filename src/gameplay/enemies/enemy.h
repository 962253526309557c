// Enemy: the computer's fighter. The constructor builds it from a spawn and the shared assets
// of its type: the clips it looks up by name, the behaviour read from the description's
// "features", the initial status its spawn rule chooses, and its flash, dust and light effects.
#pragma once

#include "core/math/mat4.h"
#include "gameplay/characters/character.h"
#include "gameplay/characters/take_request.h"
#include "gameplay/enemies/enemy_records.h"
#include "gameplay/stage/stage_def.h"
#include "gameplay/stage/stage_services.h"
#include "gameplay/stage/stage_world.h"
#include "render/fx/sprite_set.h"
#include "render/render_records.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::gameplay {

class Hero;

class Enemy : public Character {
public:
    Enemy(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin, const EnemySpawn& spawn);
    ~Enemy() override;

    // One stage step: clocks and effects, the clip blend, the pose of the status, body
    // collision, turning and control by status, head turn, height and feet, blows, bookkeeping.
    void update() override;
    // Takes a blow: 0 did not count, 1 taken, 2 parried or countered, else the points of a kill.
    int hit(const Blow& blow) override;
    bool isHero() const override { return false; }
    // A carrier (a helicopter) hands the enemy its transform; a plain enemy ignores it.
    virtual void setCarryTransform(int mode, const Mat4& m);
    virtual bool think() { return decide(); }      // the AI decision step; true: walk
    virtual bool survivesLethalHit(int damage);
    virtual void onRisen() {}
    virtual void onDeath() {}
    // The pose finish for the current facing.
    virtual void applyFacing();

    // The position of the first melee attack with exactly that blow name; -1 when none.
    int meleeAttackIndex(const std::string& blowName) const;
    // The knock-down's head bleed: the blood emitter at the head, started, and the heavy hurt voice.
    void startHeadBleed();
    // The blood emitter at the head, started.
    void startHeadBlood();
    // Restarts the landing dust at up to eight bones.
    void placeDustAtBones(const std::vector<std::string>& bones);
    // One step of the gun light's fade after a shot.
    void fadeGunLight();
    // The fall-landing height step while a fall clip is past its hit time.
    void stepFallLanding(float& moved, float& raised);
    // Ends a platform jump or hop once its airborne clip has landed.
    void finishJump();
    // One step of an airborne clip with its profile; true once the clip has passed its end.
    bool stepAirborne(int clip, const AirborneProfile& profile);
    // Says a voice number: -1 voice 0 or 1 at random, below -1 nothing.
    void sayVoice(int voice);
    // The squared distances to the heroes and the nearest of them.
    void measureHeroes();
    // The idle status of idle.mode.
    void startIdleStatus();

    // --- holds and throws (enemy_holds.cpp, enemy_thrown.cpp) ---
    // A hero's grab, keep-holding request, hold blow, knock, throw or let-go: 0 refused or
    // nothing to report, 1 held from the front, 2 from behind, 3 the hold is over, 4 a hold
    // blow taken, or the description's points when the last life went.
    int take(const TakeRequest& request) override;
    // How far ahead of its holder a held enemy stands: 0.7 from the front, 0.4 from behind, with
    // this model's lean and the holder's reach for that side.
    float heldReach() const;
    // The held enemy drawn toward the hold point of a holder there (only while held sliding is on).
    void placeInHold(const Vec3& takerPosition, float takerAngle);
    // Starts the thrown flight on a taked index and its clip; the points of a kill, else 0.
    int startThrown(const TakeRequest& request, int takedIndex, int clip);
    // The Held status: held hits, the held clip, the escape or the counter-throw.
    void stepHeld();
    // The Taked status: the flight, its blow on whoever is in the way, the landing and the rise.
    void stepThrownFlight();

    // --- actions (enemy_actions.cpp, enemy_weapons.cpp, enemy_quake.cpp, enemy_model_hits.cpp) ---
    // A jump up to a hero standing higher than targetAbove; true when it starts.
    bool tryPlatformJump(Hero* hero, bool checkFacing);
    // A jump backward at hop.speed, when the hop has a clip.
    void startHop();
    void startRetreat();
    void stepRetreat();
    // Hands an ended entrance over to Waiting or the idle, maybe straight into the gun.
    void endEntrance();
    // The entrance's pick-up, timed shots, burst and hit probe; previousTime is the entrance
    // clip's time before this step's advance.
    void stepEntranceActions(float previousTime);
    // Takes a lying weapon within reach at once, without a clip.
    void grabWeapon(const std::vector<int32_t>& types, bool anyType);
    // Starts the take-weapon clip toward a wanted lying weapon; true when it starts.
    bool tryPickUpWeapon();
    void stepTakeWeapon();
    // Runs the action with modelOffset at the enemy's placement, where its bones are drawn (inside
    // the step they stand about the origin), and puts the step's offset back after it.
    void atPlacement(const std::function<void()>& action);
    // Lets the held weapon fall, unless weaponGrab.keep holds it.
    void dropWeapon();
    // A heavy landing's ground blow at every hero's and enemy's feet, with the camera shake.
    void quake(const AttackProfile& profile);
    // The model's hit spheres of a move whose windows hold the time, as blows.
    void deliverModelHits(const std::string& move, float time, int step, bool hitsEnemies);
    // A hit definition's first five spheres, one blow per group of equal radius.
    void deliverHitGroup(const Blow& blow, const HitDef& hit, bool hitsEnemies);

    // --- guns and ranged strategies (enemy_gun.cpp, enemy_ranged.cpp) ---
    void startGun(bool ready);
    void stepGun();
    void stepGunFire();
    void fireGun();
    // The gunner's distance bands and the keep-your-distance band; true: walk.
    bool thinkGunner(float distSq, Hero& hero);
    bool thinkBand(float distSq, Hero& hero);

    // --- the status machine (enemy_step.cpp, enemy_status.cpp) ---
    // Records the present status's clip as the one to fade from and returns it; a boss adds
    // the clips of its own moves.
    virtual int clipForStatus();
    // Cuts or fades (blend 1 or 0) to Waiting on the guard clip's start.
    void toWaiting(float blend);
    // Starts a fade from the present clip unless the enemy stands settled on its guard.
    void fadeUnlessSettled();
    void playGuardFromStart();
    // Status Waiting with a fresh think clock, the guard from its start, the pose finished.
    void settleInWaiting();
    // The pose blend, the facing and the recentre while blending: the end of every clip sample.
    void finishPose();
    void stepTurnClip();
    void stepGuardOrWalk(float dt);
    void stepIdle();
    void stepJump();
    bool isFacingLocked() const;

    // --- pose and facing (enemy_pose.cpp) ---
    void stepPoseBlend();
    void recentreAfterBlend();
    void applyHeadTurn(float yaw);
    void stepHeadTurn();
    // The spine node's "leanTurn" matrix applied to v; v itself without one.
    Vec3 leanTurnVector(const Vec3& v);

    // --- effects and traces (enemy_effects.cpp) ---
    void stepFlashes();
    void startLandingDust();
    // Draws the flash and dust sprites and appends the hit-flash records.
    void drawEffects(render::RenderWorld& out);
    void traceGuard();
    void traceHitBlend(bool restart);
    void tracePose();

    // --- movement and body collision (enemy_collision.cpp, enemy_spacing.cpp, enemy_seat.cpp) ---
    void collideBody();
    void keepSpacing(const Vec3& at);
    Vec3 separationPush(const Vec3& at, float radius);
    // At construction: seats an enemy whose feet hang above its position on the prop below.
    void seatOnProp();
    void stepSeatOffset();

    // --- height (enemy_height.cpp) ---
    void stepHeight();
    void stepCeiling();
    bool isGrounded() const;
    bool idleFacingHero();
    void guardUpperBody();

    // --- thinking (enemy_thinking.cpp) ---
    void stepAi();
    void turnTowardTarget();
    bool stepTurnGate();
    void startTurn(bool fade);
    // Hits, falls and death (enemy_hits.cpp, enemy_falls.cpp).
    bool takeDamage(int amount);
    bool killedByHold(int amount);
    void die();
    void stepFall();
    void stepRise();
    void finishHitClip();
    void stepFade();
    void stepDefense();
    // Blows (enemy_blows.cpp): one blow offered to heroes, enemies and props; a negative flash
    // kind means 1.
    void deliverBlow(const Blow& blow, bool hitsEnemies, int flashKind);
    void stepBlows();
    void stepFight();
    bool decide();
    int chooseAttack(float distSq);
    int attackIndexByName(const std::string& blowName) const;
    void startAttack(int attack, bool fade);
    int tryLeap(float distSq);
    void takeAttackSlot(Hero& hero);
    void releaseAttackSlot(Hero* hero);
    // Drops what the enemy keeps of a hero that leaves the stage: its target, its holder.
    void forget(const Hero* gone);
    bool isFacingWanted(float tolerance) const;
    bool isFacingTarget(float tolerance) const;
    int attackClip(int attack) const;
    const EnemyAttack* currentAttack() const;
    const AttackProfile* attackProfile(int attack) const;
    // A hero index inside the list (and the four measured): a stale index counts as none.
    bool isHeroIndex(int index) const;
    // The stage generator's next value, 0..32767.
    int nextRandom();

    // --- state flags and life bar ---
    uint8_t killedByStage = 0;      // a stage's blow emptied the life: hits and takes are refused
    uint8_t inactive = 0;
    uint8_t faceHeroWhileInactive = 0;
    int32_t lifeBarX = -1;
    float lifeBarTimer = 0.0f;
    float lastDamage = 0.0f;
    uint8_t corpseKept = 0;         // the corpse stays after the death fade

    // --- spawn values ---
    int32_t status = Waiting;
    int32_t maxLife = 50;
    int32_t behaviour = 0;
    int32_t stupidity = 8;

    // --- the description's settings ---
    struct GuardTurn {
        float deadZone = 0.436f;
        float speed = 0.75f;
        float stepRate = 1.3f;
    } guardTurn;
    struct HeadTurn {
        float limit = 1.0f;
        float neckShare = 0.0f;
    } headTurn;
    // Clip indices, -1 when the clip table lacks the name.
    struct ClipIds {
        int32_t guard = -1;
        int32_t walk = -1;
        int32_t turn = -1;
        int32_t idle[2] = {-1, -1};
        int32_t hit[6] = {-1, -1, -1, -1, -1, -1};  // by hit kind
        int32_t rise[2] = {-1, -1};                  // riseback, riseforward
        int32_t held[2] = {-1, -1};                  // guardheld, guardheldback
        int32_t hitHeld[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        int32_t run = -1;
        int32_t taking = -1;
        int32_t takingWeapon = -1;
        int32_t weaponBlow = -1;
        int32_t defense = -1;
        int32_t reacting = -1;
        int32_t entrance = -1;
        int32_t platformJump = -1;
        int32_t hop = -1;
        int32_t retreat = -1;
    } clipIds;
    std::vector<EnemyAttack> attacks;
    struct Idle {
        int32_t mode = 0;           // 0 dance, 1 loop, 2 joke, 3 dormant, 4 sleep
        int32_t loops = 7;
        bool countsAsActive = false;
        bool blendOut = true;
        std::string passKey;
        bool preIncrement = false;
    } idle;
    struct Pause {
        int32_t mode = 0;           // 0 none, 1 after an attack, 2 at startup, 3 periodic
        float seconds = 1.5f;
        float period = 0.0f;
    };
    struct Leap {
        std::string blow;
        int32_t behaviour = 1;
        float minFactor = 4.0f;
        float maxFactor = 9.0f;
    };
    struct Streak {
        std::string blow;
        int32_t max = 2;
        float approachDistSq = -1.0f;
    };
    struct Ai {
        int32_t approach = 0;       // 1 always, 2 near
        float approachLife = 1.0f;
        float nearFactor = 5.0f;
        float attackMargin[2] = {0.3f, 0.3f};
        bool attackFacing[2] = {true, true};
        bool selectFirst = false;
        float pauseAfterAttack = 0.0f;
        float blendRate = 6.0f;
        std::vector<std::string> noTargetBlows;
        float farAttackMinDistSq = -1.0f;
        bool walkWhenNotFacing[2] = {false, false};
        Leap leap;
        Streak streak;
        Pause pause;
        float fightReaim = -1.0f;
        bool fightEndBlend = true;
        int32_t turnFirst = 0;      // 1 exclusive, 2 then the AI
        bool faceTarget = false;
        std::vector<Band> bands;
    } ai;
    struct Voices {
        int32_t hurt = 1;
        int32_t hurtHeavy = 2;
        int32_t death = 2;
        int32_t combo = -1;
        int32_t react = 3;
        int32_t take = 1;
        int32_t heldHit = 1;
        int32_t heldKnock = 2;
        int32_t thrownLand = 2;
        int32_t weaponTake = -1;
    } voices;
    struct Run {
        float distanceSq = -1.0f;   // -1: never runs
    } run;
    struct AirAttack {
        int32_t blow = -1;
        float targetAbove = 0.5f;
        float maxDistSq = 0.0f;
        bool bothBehaviours = false;
        bool platformJump = false;
    } airAttack;
    struct Charge {
        int32_t blow = -1;
        float facing = 0.294f;
    } charge;
    struct ArmoredBlow {
        int32_t blow = -1;
        int32_t minPower = 8;
        bool noReaction = false;
        bool unholdable = false;
    } armoredBlow;
    struct CounterThrow {
        bool enabled = false;
        float delayFactor = 0.2f;
        int32_t power = 14;
    } counterThrow;
    struct DefenseSettings {
        bool enabled = false;
        int32_t maxPower = 4;
        float earlyBlowTime = 0.2f;
    } defense;
    struct Weapon {
        std::vector<int32_t> types;
        float seekDistance = 5.0f;
        int32_t power = 10;
        bool blood = true;
        bool requireTakeResult = false;
        float toleranceSq = 0.0f;
    } weapon;
    struct CounterReact {
        bool enabled = false;
        float comboWindow = 1.5f;
        float comboMin = 0.8f;
        float toleranceSq = 0.5f;
        int32_t power = 15;
        int32_t blowId = 5;
        std::vector<std::string> sources;
        std::string anim = "superblow";
    } counterReact;
    struct Entrance {
        bool enabled = false;
        float endDirection = 3.1416f;
        bool keepDirection = false;
        bool keepSpawnDirection = false;
        bool centreOnEntrancePose = false;
        bool holdable = false;
        bool nextIdle = false;
        bool nextGunIfArmed = false;
        float yOffsetOnEnd = 0.0f;
        float slowMo = 0.0f;
        float invulnerableUntil = 1e9f;
        float collisionAfter = 1e9f;
        float cooldownOnEnd = -1.0f;
        int32_t voice = -2;
        std::vector<int32_t> pickupWeapon;
        bool pickupAnyWeapon = false;
        std::vector<EntranceShot> shots;
        float burst[2] = {-1.0f, -1.0f};
    } entrance;
    bool halfLifeCautious = false;
    struct BossKit {
        float killSlowMo = 0.0f;
        bool resetSlowMoOnHit = false;
    } bossKit;

    // --- the behaviour reader's settings ---
    int32_t strategy = 0;           // 0 melee, 1 gunner, 2 band
    std::vector<AttackProfile> attackProfiles;
    std::array<SpawnRule, 3> spawnRules;
    struct HitProbe {
        std::string bone;           // "" no probe
        int32_t power = 10;
        float toleranceSq = 0.8f;
        int32_t blowId = 0;
        bool hitsEnemies = true;
    } hitProbe;
    struct FacingLock {
        bool jump = false;
        float fightingAfter = -1.0f;
    } facingLock;
    float walkAnimRate = 1.0f;
    bool hitBlend = true;
    bool hitEndBlend = true;
    float hitEndBlendSpeed = 1.5f;
    bool forcedRiseForward = false;
    float unhitWindow = 0.0f;
    Vec3 spineLeanAxis{0.0f, -0.7f, 0.0f};
    struct Planes {
        float wallProbeDrop = 0.7f;
    } planes;
    struct ComboHit {
        bool fromHitTime = false;
        float toleranceSq = 0.0f;
        bool hitsEnemies = false;
        AirborneProfile airborne;
    } comboHit;
    struct WeaponGrab {
        std::vector<int32_t> types;
        bool anyType = false;
        bool keep = false;
    } weaponGrab;
    struct PlatformJump {
        bool enabled = false;
        std::string anim = "jump";
        float targetAbove = 0.7f;
        float facing = -1.0f;
        bool snapRotation = true;
        int32_t voice = -2;
        AirborneProfile profile;
    } platformJump;
    struct Hop {
        bool enabled = false;
        std::string anim = "jump";
        float speed = 4.8f;
        int32_t voice = 0;
        AirborneProfile profile;
    } hop;
    struct Retreat {
        std::string anim = "run";
    } retreat;
    struct TurnAttack {
        std::string blow;
        int32_t voice = -2;
    } turnAttack;
    bool directionAfterControl = false;
    uint32_t directionAfterControlStatuses = 0;  // bit n for status n
    AirborneProfile riseAir[2];     // riseback, riseforward
    struct Gun {
        bool enabled = false;
        std::string anim = "weaponblow";
        int32_t bulletType = 1;
        bool burst = false;
        float interval = 0.14f;
        int32_t window = 2;         // 0 always, 1 the hit window, 2 after the hit time
        float sustain = -1.0f;
        float cooldown = 10.0f;
        struct Loop {
            float after = -1.0f;
            float facing = 0.3141f;
        } loop;
        bool requiresWeapon = true;
        bool muzzleAtWeapon = true;
        Vec3 dir{0.0f, 0.5f, 1.0f};
        bool defaultDir = true;
        float reaim = 0.03f;
        float retreatBelowDistSq = -1.0f;
        bool light = true;
    } gun;

    // --- runtime state: pose and blend ---
    std::vector<int32_t> upperBodyNodes;
    uint8_t upperBodyNodesReady = 0;
    scene::Pose upperBodyPose;
    scene::Pose stepTurnPose;
    scene::Pose blendFromPose;
    uint8_t poseBlendPending = 0;
    uint8_t stepTurning = 0;
    float headTurnAngle = 0.0f;
    int32_t blendFromClip = -1;
    float blendWeight = 1.0f;       // 1: no blend in progress
    uint8_t wasBlending = 0;
    uint8_t hitBlendActive = 0;
    float leanAngle = 0.0f;         // applyFacing's working values
    float leanWeight = 0.0f;
    float facingTurn = 0.0f;

    // --- seat on a prop ---
    float seatBaseY = 0.0f;
    int32_t seatProp = -1;
    Vec3 seatTarget{0, 0, 0};

    // --- AI and movement ---
    int32_t comboStep = 0;
    float pauseTimer = 0.0f;
    int32_t weaponSearch = 0;
    int32_t weaponSearchTarget = 0;
    float weaponLength = 0.0f;
    uint8_t goingForWeapon = 0;
    Vec3 weaponTarget{0, 0, 0};
    int32_t targetIndex = 0;
    int32_t idleIndex = 0;
    int32_t attackIndex = 0;
    int32_t nearestHero = -1;
    int32_t attackSlot = 0;
    int32_t idlePasses = 0;
    int32_t steerMode = 0;
    float heroDistSq[4] = {0, 0, 0, 0};
    float thinkTimer = 0.0f;
    float changeDirTimer = 0.0f;
    float targetAngle = 0.0f;
    Vec3 previousPelvis{0, 0, 0};
    Vec3 changeDirAnchor{0, 0, 0};
    Hero* target = nullptr;
    Vec3 slotPoint{0, 0, 0};        // the attack slot's stand point around the target
    int32_t jumpKind = 0;           // 1 platform jump, 2 hop
    float gunClock = 0.0f;          // sustain left while firing, then -cooldown counted up to 0
    float burstClock = 0.0f;        // since the burst's last shot
    uint8_t gunShotFired = 0;       // the single shot of this gun start is out
    int32_t weaponId = -1;          // the stage's id of the held weapon
    int32_t weaponTargetId = -1;    // the lying weapon the take clip goes for
    int32_t streakCount = 0;
    float statusLogTimer = 0.0f;

    // --- hits, falls and death ---
    int32_t hitKind = -1;
    int32_t takingType = 0;
    float sinceLastHit = 0.0f;
    float comboDuration = 0.0f;
    int32_t lastBlowId = 0;
    float unhitTimer = 0.0f;
    uint8_t movingHit = 0;
    uint8_t flipLanded = 0;
    int32_t dyingClip = -1;
    float groundY = 0.0f;           // the floor's top under the pelvis plus translationY
    float dyingTime = 0.0f;
    float footToPelvis = 0.0f;
    float fallVy = 0.0f;
    float fallTime = 0.0f;
    float fallY0 = 0.0f;
    float heldTime = 0.0f;
    Character* holder = nullptr;
    Vec3 flightStart{0, 0, 0};      // the pelvis where the throw began
    float flightPeak = 0.0f;        // the highest pelvis height over flightStart in the flight
    uint8_t slideToHold = 0;        // the thrown body first slides to slidePoint (held sliding)
    Vec3 slidePoint{0, 0, 0};       // the hold point when the throw began
    float flightPelvisY = 0.0f;     // the pelvis height in the model at the flight clip's start

    // --- spawn-rule flags ---
    uint8_t wallsOff = 0;
    uint8_t propsOff = 0;
    uint8_t immune = 0;

    // --- effects ---
    float flashTime = 1e9f;
    Vec3 flashPos{0, 0, 0};
    int32_t flashKind = 1;
    float dustTime = 1e9f;
    float blowFlashTime = 1e9f;
    Vec3 blowFlashPos{0, 0, 0};
    uint8_t blowFlashOn = 0;
    Vec3 dustPos[8];
    int32_t dustCount = 0;
    fx::SpriteSetHandle flashSprites;
    std::array<fx::SpriteSetHandle, 8> dustSprites;
    float lightTime = -1.0f;
    uint8_t lightOn = 0;
    render::Light light;

    Blow blow;                      // the enemy's outgoing blow

    // --- step state of the pose, height, seat, fall and death ---
    uint8_t airborne = 0;
    Vec3 seatOffset{0, 0, 0};       // the applied seat offset, added to the drawn model
    float landedTime = -1e9f;       // fall bookkeeping read by the draw's body-on-ground correction
    float riseTime = -1.0f;
    float fallClock = 0.0f;
    float corpseBlend = 0.0f;       // the death pose's blend into the corpse, with the corpse flag
    float corpseFade = 1.0f;
    float entranceTime = 0.0f;
    uint8_t retreating = 0;
    uint8_t heldFromBehind = 0;
    float leanTurn[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint8_t hasLeanTurn = 0;
    uint8_t leanTurnRead = 0;
    Vec3 mappedLeanAxis{0, 0, 0};
    uint8_t leanAxisMapped = 0;
    uint8_t hitDone = 0;            // the attack's blow has landed
    float fightClock = 0.0f;
    uint8_t fightMoving = 0;
    int32_t hitBlendFrames = 0;     // the hit-blend trace's remaining lines
    Vec3 hitBlendPoints[5];

protected:
    // The bosses build their own steps from these.
    void lookUpClips();
    void buildAttacks();
    // The description keys the constructor reads, in their order.
    void readDescription();
    void readGuardAndHead(const nlohmann::json& f);
    void readIdle(const nlohmann::json& f);
    void readAi(const nlohmann::json& f);
    void readAttackBlocks(const nlohmann::json& f);
    void readWeaponAndCounters(const nlohmann::json& f);
    // The behaviour reader: the rest of the description and the initial status.
    void readBehaviour(const EnemySpawn& spawn);
    void readAttackProfiles();
    void readAiExtras(const nlohmann::json& ai);
    void readTopLevel(const nlohmann::json& f, const nlohmann::json& ai);
    void readGun(const nlohmann::json& f);
    void readBands(const nlohmann::json& ai);
    void readEntranceDetails(const nlohmann::json& f);
    void readSpawnRules(const nlohmann::json& f);
    void startFromRule(const SpawnRule& rule);
    void placeRoot(const Vec3& pelvis);
    void playFirstClip();
    void setupEffects();
    // The step's parts (enemy_step.cpp).
    void poseForStatus();
    void controlByStatus();
    void stepClipToWaiting(int clip);
    void stepWeaponBlowClip();
    void stepEntering();
    // Taking blows (enemy_hits.cpp).
    bool refusesBlow(const Blow& blow) const;
    void switchClipFromOutside(int clip, int newStatus);
    void startHitReaction(bool behind, bool early);
    // Holds and throws (enemy_holds.cpp, enemy_thrown.cpp).
    void grab(const TakeRequest& request, bool behind);
    int takeWhileHeld(const TakeRequest& request);
    int takeHoldBlow(const TakeRequest& request);
    void knockOutOfHold(int power);
    int notAccepted(const TakeRequest& request);
    void breakFree();
    // The holder, if any, lets go; a hero that held the enemy ends its hold.
    void releaseHolder();
    void counterThrowHolder();
    void stepHeldClip();
    void riseFromFlight();
    void strikeWithThrownBody();
    // The blows of each status (enemy_blows.cpp).
    void startHitFlash(const Vec3& at, int kind);
    int comboLimbBone(int limb) const;
    const ComboDef* comboDescription() const;
    void attackBlow();
    // The blows of the model's hit definitions, each for a move that has one: true when the
    // definition decided the step (the limb and bone blows are then left out).
    bool comboModelBlow(const ComboDef& combo, int step, float time);
    bool plainModelBlow(const EnemyAttack& attack, const BlowDef& entry, float time);
    bool counterModelBlow(float time);
    bool stepComboFlight(int clip);
    void turnAttackBlow();
    void counterReactBlow();
    void weaponBlowStep();
    void updateEngagement();
    void keepFallBookkeeping();
    void stepMotionBlur();
    void logStatusLine();
    bool fallApplies();
    // The parts of the decision (enemy_decide.cpp).
    void chooseTarget(bool near);
    void aimAtSlot(Hero& hero);
    bool decideAbout(Hero& g);
    bool decideWithoutTarget();
    void goWalking();
    // The run clip from its start, faded into.
    void startRunning();
    bool walkOn();
    // One gunner band step's action: -1 passed on, 0 acted, 1 walks.
    int runBandAction(const BandStep& step);
    void startRandomAlternative(const BandStep& step);
    // The heading toward a point, as wantedFacing holds it.
    float headingTo(const Vec3& p) const;
    // The gun's muzzle (the weapon's tip in the right hand, raised) or the hand itself, and a
    // shot's way: the hand's x axis or a direction in the facing frame.
    Vec3 gunOrigin(bool atWeapon) const;
    Vec3 shotDirection(bool handAxis, const Vec3& dir) const;
    void lightGun(const Vec3& at);
    // The take of a found weapon into the right hand.
    void holdWeapon(int id, const WeaponInfo& info);
    // Bone positions of the body collision relative to the pelvis.
    float bodyReach(const Vec3& pelvis, float dx, float dz) const;
    bool pelvisOnlyCollision() const;
};

// Makes the enemy of a spawn by its description's id: the bosses their own classes, anything else
// a plain Enemy. The caller owns the result; a constructor's exception passes through.
std::unique_ptr<Enemy> makeEnemy(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin, const EnemySpawn& spawn);

// One debug line: the format with the character's id as its single argument.
void logEnemyEvent(std::string_view format, const CharacterDef& def);

}  // namespace vexa::gameplay
