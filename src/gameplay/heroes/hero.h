// Hero: a player's fighter. It reads its fighting settings from its description when it is
// built, then steps through its status machine once per stage step under the player's input.
#pragma once

#include "core/base/gameplay_changes.h"
#include "gameplay/characters/character.h"
#include "gameplay/characters/take_request.h"
#include "gameplay/heroes/hero_names.h"
#include "gameplay/heroes/hero_settings.h"
#include "gameplay/objects/stage_objects.h"
#include "gameplay/stage/stage_world.h"
#include "io/input/player_input.h"
#include "render/fx/limb_trails.h"
#include "render/fx/sprite_set.h"
#include "render/render_records.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexa::gameplay {

class Enemy;

// The six action buttons in the order of the hero's button records.
enum HeroButton : int { ButtonSuperBlow = 0, ButtonPunch, ButtonKick, ButtonJump, ButtonBackJump, ButtonRun, kHeroButtons };

class Hero : public Character {
public:
    // Reads the description; a wrong JSON type in it leaves the constructor as the library's
    // exception, with what was built released.
    Hero(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin, int player, const Vec3& start,
         float facing);
    ~Hero() override;

    void update() override;
    // A blow offered to the hero: 0 when it does not count, 1 when it was taken (also a kill).
    int hit(const Blow& blow) override;
    bool isHero() const override { return true; }
    // The character, its blow flashes, dust and trails.
    void draw(render::RenderWorld& rw) override;
    // Shows an enemy's life bar under this player's panel for 2.5 s, hiding the one shown before.
    void showLifeBarOf(Enemy* e);

    // The stage's start phase: the guard and the placement, no input.
    void updateStartPhase();

    // A named tunable of the description's "constants", else the fallback.
    float constant(const char* name, float fallback) const;

    // Drops what the hero keeps of a character leaving the stage; 0.
    int forget(const Character* gone);
    // Waiting on the guard from its start (the clip is not played here).
    void enterWaiting();
    // The squared x-z distances to the enemies and the nearest within sqrt(5) m.
    void measureEnemies();

    // Pose finish: the clip being left, the jump kick's own clip, the head, the yaw.
    void finishPose();
    void blendPreviousClip();
    void blendHoldComboRow(int row);
    void poseJumpBlowClip();
    void poseHeadAndYaw();
    void stepSprings(float newYaw, const Quat& head, const Quat& neck, const Quat& headTurnRotation,
                     const Quat& neckTurnRotation, bool neckTurns);

    // Buttons and steering.
    const PlayerInput& input() const;
    void readButtons();
    bool steerFromInput();
    void turnTowardWanted(float ratePerStep);
    void faceNearestEnemy();

    // The blend code of the clip being left, set at every clip change.
    void noteBlendSource();

    // Steps of the moves, each called in its place by the update.
    void headTurnStep();
    void collideWithWorld();
    void heightStep();
    bool usesClipHeight() const;
    void fadeStep();
    void jumpStep();
    void moveStep();
    void backJumpStep();
    void startFeetDust();
    // Starts a move's trails, one per beam, and logs their limbs.
    void startBeams(const std::vector<Beam>& list, const char* label);
    float superBlowHoldTime();
    // The body's farthest point from p along the direction of motion.
    Vec3 leadingPoint(const Vec3& p) const;
    void comboStep();
    void deliverBlows();
    // Combos: the turn blow that ends a row, the throw gesture, the weapon blow clip of a type.
    void startTurnBlow(int& rowBlow, float entryFacing);
    bool weaponThrowGesture(int kick, int punch) const;
    int weaponAnimFor(int type);
    // Blows: what an offer reached; the offers to the fighters and props; the flashes.
    struct BlowResult {
        bool hit = false;
        int answer = 0;  // the first enemy's nonzero answer
    };
    BlowResult offerBlow(Blow& b, bool aimed);
    BlowResult offerHitDef(Blow& b, const HitDef& def, bool aimed);
    void extraHits(const std::string& move, float t, int base, bool aimed, bool marksLanded);
    void flashForHit(const BlowResult& r, const Blow& b, bool directional, int variant);
    void startFlash(int slot, const Vec3& at, int variant);
    void blowOnProps(const Blow& b, int variant);
    int boneFromDescription(const char* key, const char* defaultName) const;
    // Weapon hits and the hero's light (hero_weapon_hits.cpp, hero_light.cpp): a weapon blow's
    // strikes and shots inside its hit window; the fading light or the finisher's.
    void weaponHits();
    void meleeWeaponHit(const Mat4& hand);
    Vec3 muzzlePoint(const Mat4& hand) const;
    void shoot(int shotType, const Vec3& from, const Vec3& dir);
    void lightMuzzle(const Vec3& at);
    void lightStep();
    void fadeLight();
    bool finisherLightDue() const;
    void gfxsControl();
    void stepHit();
    void stepTaked();
    // A life lost, or the death when none is left: true when the hero is now Dying.
    bool loseLife();
    // Points scored, with an extra life each time the total crosses a multiple of 300000.
    void addScore(int p);
    // The five dust puffs of a fall's landing.
    void startLandingDust();
    // The smallest squared distance from the blow's sources to the bone; 1e9 without sources.
    float blowDistSq(const Blow& blow, int bone) const;
    // Holds (hero_holds.cpp, hero_hold_moves.cpp): the grab and the hold blows, the hold's
    // presses, throws, jumps and letting go.
    void stepGrab();
    void stepHoldMove();
    // The row's own button went down, or kick standing in for the firm-hold punch.
    bool rowButtonPressed(int row) const;
    // Thrown over by the enemy it holds: Taked with the request's damage; always 0.
    int take(const TakeRequest& request) override;
    // The held enemy broke free: back to the guard.
    void releaseHold();
    // The weapon in hand goes back to the stage: 0 dropped, 1 thrown, 2 falls.
    void dropWeapon(int mode);
    // Throws (hero_throws.cpp): the start of types 1 to 4 and every step of Taking.
    void startThrow(int type);
    void stepThrow();
    void stepSuperBlow();
    void stepTakeItem();
    void stepWeaponBlow();
    // The weapon blow's end back on guard, and a thrown weapon leaving the hand after hitTime.
    void endWeaponBlow();
    void releaseThrownWeapon();
    // A stage script hands the hero the lying weapon of that type in reach (-1 any).
    void takeWeaponNear(int type);
    // Whether the action (a HeroButton) is held down now, without the press edges.
    bool actionDown(int action) const;

    // --- the hero's record, in its order ---
    int32_t points = 0;                   // the player's score
    float lastDamage = 0.0f;              // damage of the last hit taken; eased to 0 by the stage
    int32_t attackerCount = 0;            // enemies holding an attack slot around this hero
    uint8_t attackSlots[8] = {};          // occupancy of the eight sectors around the hero
    int32_t attackCounter = 0;            // the attack-slot counter after the slots
    float hudJolt = 0.0f;                 // added to the hero's HUD panel, eased back toward 0
    bool holdLocked = false;              // the held enemy neither breaks free nor counters
    const PlayerInput* inputOverride = nullptr;  // the autoplay bot's input, when set
    bool lightOn = false;
    render::Light light;
    std::map<std::string, ClipWindow> clipWindows;  // motion name -> window
    int32_t player = 0;                   // the player index, 0 to 3
    int32_t status = HeroWaiting;
    int32_t clipIds[kHeroClipCount];      // clip-table index per HeroClip, -1 absent
    int32_t comboClipIds[5] = {-1, -1, -1, -1, -1};
    std::string comboMotions[5] = {"combo1", "combo2", "combo3", "holdfirmpunch", "holdfirmkick"};
    int32_t limbBones[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<ComboDef> combos;
    struct ComboRowState {
        int32_t blow = 0;
        bool again = false;
    } comboRowState[5];
    int32_t comboCount = 0;
    ComboLayout comboLayout;
    FinisherSettings finisher;
    AirComboSettings airCombo;
    int32_t runBlowButton = 2;            // 1 punch, 2 kick
    RunBlowSettings runBlow;
    JumpKickSettings jumpKicks;
    JumpSettings jump;
    JumpPlay jumpPlay[3];
    JumpPlayState jumpPlayState;
    scene::Pose savedPose;                // the pose copy of the jump kick's own clip
    bool lowOverride = false;             // the height step takes lowOverrideY as the lowest body
    float lowOverrideY = 0.0f;
    bool wasJumping = false;
    Vec3 traceBones[6];                   // the jump trace's previous bone positions
    SuperBlowSettings superBlow;
    bool blowLanded = false;
    bool holdFromBehind = false;
    bool swingSoundDone = true;
    bool fallStarted = false;
    bool airborne = false;
    bool weaponThrow = false;
    bool weaponReleased = false;
    bool shotFired = false;
    bool pressed[kHeroButtons] = {};
    bool held[kHeroButtons] = {};
    float sincePress[kHeroButtons] = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f};
    int32_t combo = -1;                   // the running combo row
    int32_t blendFrom = 0;                // code of the clip the pose cross-fades out of
    int32_t turnBlow = 0;                 // 0 plain turn, 1 turn punch, 2 turn kick
    int32_t jumpKind = 0;                 // 0 standing, 1 walking, 2 running at the jump's start
    int32_t superBlowMoveKind = 0;
    int32_t throwType = 0;
    int32_t lastBlowId = 0;
    int32_t hitKind = 0;
    int32_t lightLimb = 0;
    int32_t lastHitEnemy = -1;
    int32_t hitHeldIndex = 0;
    int32_t nearestEnemy = -1;
    int32_t holdMove = -1;
    int32_t heroIndex = 0;
    int32_t idleLoops = 0;
    int32_t weaponAnim = 0;
    int32_t takenWeapon = 0;
    int32_t itemKind = -1;
    int32_t itemIndex = 0;
    int32_t dyingClip = -1;
    int32_t ammo = 0;
    int32_t branch = -1;
    int32_t prevCombo = -1;
    float comboTime = 0.0f;
    float blendProgress = 1.0f;           // 0..1 of the cross-fade, 1 done
    float jumpHeading = 0.0f;
    float walkTime = 0.0f;                // seconds since the last walk start
    float sinceHit = 0.0f;
    float lightTime = -1.0f;
    float groundY = 0.0f;                 // the floor under the hero, with translationY
    float footOffset = 0.0f;              // feet height minus pelvis height
    float awayTime = 0.0f;
    float pushBack = 0.0f;
    float fallSpeed0 = 0.0f;
    float fallTime = 0.0f;
    float fallStartY = 0.0f;
    float headTarget = 0.0f;
    float headYaw = 0.0f;                 // the head's heading
    float weaponLength = 0.0f;
    HeadTurnSettings headTurn;
    bool turnedThisStep = false;
    std::vector<std::pair<int, Quat>> springRest;  // the sprung chains' rotations before the spring step
    float fallHitTime1 = 0.0f;
    float fallHitTime2 = 0.0f;
    float dyingTime = 0.0f;
    float fadeTime = 0.0f;
    float comboSlowTime = 0.0f;
    float shotTimer = 0.0f;
    float branchTime = 0.0f;
    float jumpDirSin = 0.0f;
    float jumpDirCos = 0.0f;
    std::vector<float> enemyDistSq;       // per enemy, in the stage's order
    Vec3 prevPelvis{0, 0, 0};
    Enemy* heldEnemy = nullptr;           // not owned
    Enemy* lifeBarEnemy = nullptr;        // not owned
    TakeRequest takeRequest;
    Blow blow;
    fx::SpriteSetHandle flashSets[8];
    float flashTimes[8] = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f};
    Vec3 flashPositions[8];
    int32_t flashKinds[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    fx::SpriteSetHandle fxSets[10];       // the dust puffs
    Vec3 fxPositions[10];
    int32_t fxCount = 0;
    float fxTime = 1e9f;                  // since the puffs started, 1e9 idle
    LimbTrails trails;
    bool trailsShown = false;
    bool holdJumpIsSlam = false;
    bool finisherLightUntilEndHit = false;
    bool throwExtraHitDone = false;
    ThrowSettings throws;
    BeamLists beams;
    GfxModelSlot gfx;                     // the effect model; loaded only for "alfred"

    // The fall bookkeeping.
    float landedTime = -1e9f;
    float riseTime = -1.0f;
    float fallClock = 0.0f;
    // The tunables "fallhitdeltatime1" and "fallhitdeltatime2", looked up once: their names are
    // too long for a string without the heap.
    float fallHitLimits[2] = {1.0f, 2.0f};
    // The combo and blow steps' own state: the lists the offers walk (kept to reuse their
    // buffers), the finisher's slow-down looked up once, the warnings given once.
    std::vector<Enemy*> offerEnemies;
    std::vector<Hero*> offerHeroes;
    float finisherSlowTime = -1.0f;
    bool weaponAnimsWarned = false;
    std::vector<const HitDef*> sphereWarned;

    // The trails' limb callback: this hero's bone positions (Character::limbPoint).
    LimbPosition limbPosition;

private:
    void readDescription();
    void readClipIds();
    void readModelExtras(nlohmann::json& modelJumpPlay);
    void readJumpPlay(const nlohmann::json& modelJumpPlay);
    void readComboMotions();
    void readLimbs();
    void readMoveSettings();
    void readThrows();
    void readBeamLists();
    void readCombos();
    void checkComboData();
    void analyseJumpPlay();
    void readEffects();
    void place();

    bool described() const;          // has a description and a model
    int randomBit();                 // bit 16 of the stage generator's next value
    void moveForward(float distance);
    void playAtRunTime(int heroClip);
    void poseStatus();
    void poseJump();
    void poseHit();
    void controlStatus();
    void playGuardIdle();
    void backToGuard();
    void settleOnGuard();
    void holdWeapon(int id, const WeaponInfo& info);
    void stepCrossFade();
    void stepJumpPlay();
    void stepSwingSound();
    void stepMotionBlur();
    void stepFallBookkeeping();
    void stepTurning();
    void stepRunBlow();
    void stepRising();
    void stepDying();
    void pushUnderCeiling();
    void placeFeet();
    void trace();
    const GameplayChanges& changes() const;

    // The world steps' parts.
    Vec3 worldPoint(int bone) const;  // position + root compensation + the model-space point
    Vec3 worldSpherePoint(const HitSphere& s) const;  // the same for a hit sphere
    Vec3 boxOvershoot(const Vec3& to) const;
    bool clampToWalls(int section, const Vec3& from, Vec3& to, int skip, Vec3& moved) const;
    void restartFall(float height);
    void fall(float& height, float& bottom) const;
    void clipFall(float& height, float& bottom);
    bool airComboFalls(float height);
    void fallByStatus(float& height, float& bottom);
    void traceHeight(float bottom) const;
    float clipRunTime(int heroClip) const;
    // The moves' parts.
    int runBlowPressedButton() const;
    void startClip(int heroClip);
    void startRunBlow(const char* logLine);
    void restartBlend();
    void advanceLoop(int heroClip);
    void startTurn(float entryFacing);
    float feetHeight() const;
    void placeDust(int first, int second);
    void startJumpKick();
    void advanceJumpClip();
    void landingPace(ClipInfo& j, const JumpPlay* play);
    void fallStart(const ClipInfo& j);
    void landFromJump();

    // The combo step's parts.
    bool rowButtonDown(int row) const;
    bool startsRow(int row) const;
    bool startAttack(bool throwDecided, int cancelledRow);
    void startWeaponBlow(int cancelledRow);
    void startTakingItem(int cancelledRow);
    void keepBlendSource(int cancelledRow);
    void startRow();
    void runRow(float entryFacing);
    bool turnRequest(int row, float entryFacing, bool now);
    void nextBlow(int row, float entryFacing);
    void branchInto(int from, int to, int at);
    void endRow(int row);
    // The blow steps' parts.
    void deliverComboBlows();
    void deliverTurnBlow();
    void deliverSuperBlow();
    void deliverRunBlow();
    void deliverJumpKick();
    void sourcesAt(const std::vector<int32_t>& bones);
    BlowResult offerThrough(const HitDef* def, bool aimed);
    // Taking hits' parts.
    bool refusesBlow(const Blow& blow) const;
    void traceBlow(const Blow& blow, bool refused) const;
    void takeDamage(int power);
    void faceBlow(const Blow& blow, bool behind);
    void react(const Blow& blow, bool behind, bool foot);
    void startHitClip(bool early);
    void absorbRootMotionPlaced();
    bool advanceFallClip(ClipInfo& c, float floorBand);
    bool diesAtClipEnd(int clip);
    void offerThrownBody();
    // Holds' and throws' parts.
    void leaveForGuard();
    int sendHoldRequest(int power, int blowId, int turnToTaker);
    bool grabInReach();
    void stepHoldBlows();
    void stepHoldRow();
    void chooseHoldMove();
    void stepHoldJump();
    void startHoldRow(int row);
    void startSlam();
    bool advanceThrowClip(ClipInfo& c);
    void endThrow();
    int throwPower(const HitDef* d, bool backPower) const;
    void throwSparkAndBlow(const ClipInfo& c, const HitDef* d);
    void scoreThrowHit(int answer, int power);

};

// A bone list of the description: the array's (or object's) names, skipping those the rig lacks.
void readBoneList(Hero& hero, const nlohmann::json& list, std::vector<int32_t>& out);
// A beam list of the description.
std::vector<Beam> readBeams(Hero& hero, const nlohmann::json& list);
// The number under key in first, else in second, else the fallback (found false).
float numberFromEither(const nlohmann::json& first, const nlohmann::json& second, const char* key, float fallback,
                       bool& found);

}  // namespace vexa::gameplay
