// Stage: the running stage. It holds everything a play of one stage needs (description,
// script, characters and their shared assets, props and scene, effects, HUD objects, the camera,
// drop-in, the bot's state and the replay recorder) and the world block every character points
// to. The constructor reads no file; loading, stepping and drawing fill and use the members.
#pragma once

#include "gameplay/characters/character_assets.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/objects/frame_materials.h"
#include "gameplay/objects/prop.h"
#include "gameplay/objects/scene_records.h"
#include "gameplay/autoplay/auto_nav.h"
#include "gameplay/autoplay/auto_state.h"
#include "gameplay/objects/stage_objects.h"
#include "gameplay/scripts/stage_script.h"
#include "gameplay/stage/stage_camera.h"
#include "gameplay/stage/stage_def.h"
#include "gameplay/stage/stage_recorder.h"
#include "gameplay/stage/stage_services.h"
#include "gameplay/stage/stage_world.h"
#include "io/input/player_input.h"
#include "models/pose.h"
#include "render/font.h"
#include "render/fx/gfx_library.h"
#include "render/fx/particle_emitter.h"
#include "render/fx/rain.h"
#include "render/fx/skydome.h"
#include "render/fx/sprite_set.h"
#include "render/render_records.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexa {
struct GameContext;
}
namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::gameplay {

// The phases of a stage, in the order a stage goes through them.
enum StagePhase : int32_t {
    PhaseStart = 0,     // the title; the heroes' start step
    PhasePlay = 1,      // the world step
    PhaseEnd = 2,       // the world step without the director; the music fades
    PhaseGameOver = 3,  // the world stands until a key
    PhaseExitMenu = 4,  // the world stands; the menu's choice is carried out
};

// An enemy that stays on the ground as a corpse.
struct CorpseEntry {
    std::unique_ptr<Enemy> enemy;
    float clock = 0.0f;
};

// An action list waiting for its time.
struct DelayedAction {
    float seconds = 0.0f;
    int32_t checkpoint = 0;  // the checkpoint it was queued in
    nlohmann::json then;
};

// One flash sprite set's slot.
struct FlashSlot {
    bool inUse = false;
    float time = 0.0f;
    Vec3 position;
};

// The view box of one checkpoint with the floor height at its centre.
struct ViewBox {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    float floorHeight = 0.0f;
};

// The most enemy entries a checkpoint's list may grow to through "evilCountDivisor", far above
// any stage's (the pack's largest lists a handful).
inline constexpr size_t kMaxCheckpointEnemies = 1000;

// The skin a joining player's hero takes: the slot's, else the hero's name with ".bmp".
std::string joinSkinName(const PlayerSlot& slot);
// The skin a hero spawned at the stage's start takes: the slot's, else its model's name up to the
// first "." with ".bmp" (the same texture as a join for every hero named as its model).
std::string spawnSkinName(const PlayerSlot& slot, const std::string& model);

class Stage : public StageServices {
public:
    using AutoState = gameplay::AutoState;

    Stage(GameContext& context, std::string name);
    ~Stage() override;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Draws the stage into the frame, already cleared (gameplay/objects/stage_render.cpp); it
    // changes no gameplay state.
    void render(render::RenderWorld& out);
    // The HUD's look, the frame's camera, projection, route data, clear colour, ambient and fog.
    void setupFrame(render::RenderWorld& out);
    void copyRoute(render::RenderWorld& out) const;
    // The drawing steps of render, in their order.
    void drawObjects(render::RenderWorld& out);
    void drawCharacters(render::RenderWorld& out);
    void drawWeather(render::RenderWorld& out);
    // The phase's overlay (gameplay/objects/stage_overlays.cpp): the title in the start phase,
    // the fade to black of the end, the game-over screen.
    void drawPhaseOverlay(render::RenderWorld& out);
    // Black over the whole screen at alpha clamp(fraction, 0, 1).
    void drawEndFade(render::RenderWorld& out, float fraction);
    void drawTitle(render::RenderWorld& out);
    void drawGameOver(render::RenderWorld& out);
    // The frame's lights and the baked list (gameplay/objects/stage_lights.cpp).
    void renderLights(render::RenderWorld& out);
    void bakeLights(render::RenderWorld& out) const;
    // The route value for a pipeline's stage extension: the backdrop's fraction, else the heroes'
    // mean progress along the current checkpoint, 0 without heroes.
    float routeProgress() const;
    // Brings the bot's planner up to the current checkpoint: its view box grown by 8 m, and the
    // live breakable props that a route may break through.
    void autoNavUpdate();

    // Loading (stage_load.cpp): true when the stage is ready to play; false when its description
    // cannot be opened or parsed or its scene cannot be loaded.
    bool load();
    void loadMark(const char* step);
    void loadProgress(float fraction);
    bool loadScene();
    void setupProps();
    // The scene and the props (gameplay/objects): collision of a prop (kind 0 joins the
    // checkpoints' lists, 2 adds geometry, others both) and the draw; their steps are declared
    // with the step's work below.
    void addPropCollision(int prop, int joinWith, int kind);
    void drawScene(render::RenderWorld& world);
    void drawProp(render::RenderWorld& world, size_t index);
    void drawMeshAnim(render::RenderWorld& world, const MeshAnim& anim);
    // The 2D layer over the scene (gameplay/objects/stage_hud_layer.cpp): in the exit-menu
    // phase the menu; in play, not as a backdrop, the HUD.
    void drawHudLayer(render::RenderWorld& world);
    // The HUD: the heroes' panels, the enemies' bars and the drop-in and continue display.
    void drawHud(render::RenderWorld& world);
    // The ambient loops bound to a prop ("stopWhenPropDestroyed") stop when it is removed.
    void stopAmbientSoundsOf(int prop);
    // Prop hits (gameplay/objects/prop_hits.cpp): a destroyed prop leaves the collision
    // geometry and the checkpoints; a car's blast.
    void removePropFromWorld(int prop);
    void explodeCar(int car, const nlohmann::json& cars);
    // Explosions (gameplay/objects/explosions.cpp): the flash pair with its sound, the growing
    // shape of the gfx slot, a burst of sparks.
    void flashAt(const Vec3& p);
    void addExplosionShape(const Vec3& p, bool logged);
    void sparkBurst(const Vec3& p, const Vec3& dir, int count);
    // The stage lights from the description, their switches ("onAfterInit") and the camera light.
    void setupLights();
    // Player spawn (player_spawn.cpp).
    void spawnPlayers();
    Vec3 unblockSpawn(const Vec3& spawnPoint, const Vec3& start) const;
    bool pathClearOfWalls(const Vec3& from, const Vec3& to) const;

    // StageServices; the stage objects answer them (prop_hits.cpp, pickup_services.cpp).
    int hitProps(const Blow& blow) override;
    int findPowerUp(const Vec3& p) override;
    int takePowerUp(int id, Hero& taker) override;
    int findWeapon(const Vec3& p, WeaponInfo* out, int typeFilter) override;
    int takeWeapon(int id, Character& holder, const char* bone, WeaponInfo* out) override;
    void releaseWeapon(int id, int how, float angle, int ammo, Character* by) override;
    int nearestWeapon(const Vec3& p, Vec3* out) override;
    void fireShot(int type, const Vec3& from, const Vec3& dir, float heading, int shooterPlayer) override;
    void explodeAt(int kind, const Vec3& p) override;

    // The camera: placed once after the heroes, then stepped once per step.
    void placeCamera();
    void cameraStep();
    void aimCamera();
    void moveCameraTarget();
    // "camera." + name of the description by path, with the fallback.
    float cameraNumber(const char* name, float fallback) const;
    // Rebuilds the heroes' and enemies' body walls (geometry sections 2 and 3).
    void updateBodyWalls();
    // The current checkpoint's working copy; a default one when the stage has none (or the index
    // lies outside the list), so the camera never reads past the list.
    const CheckpointDef& currentCheckpoint() const;

    // Checkpoints and waves (checkpoint_start.cpp, enemy_waves.cpp). The caller of
    // startCheckpoint has already made c the current checkpoint.
    void startCheckpoint(int c);
    void buildCheckpointGeometry();
    void prepareCheckpointEnemies(bool forPlayers);
    void spawnPendingEnemy();
    void updateWave();
    // Action lists (stage_actions.cpp, stage_action_ops.cpp).
    void runActions(const nlohmann::json& actions);
    bool actionConditionsHold(const nlohmann::json& action) const;
    void actionLightOn(const nlohmann::json& action);
    void actionLightOff(const nlohmann::json& action);
    void runDelayedActions();
    void runVisualActions(const nlohmann::json& actions);
    void jumpToCheckpoints(const std::vector<int32_t>& path, float fraction);
    // Enemies and corpses (enemy_spawn.cpp, corpses.cpp).
    Enemy* spawnEnemy(int type, const EnemySpawn& entry);
    int enemyTypeIndex(const std::string& characterName);
    void removeGoneCharacters();
    void updateCorpses(float dt);

    // Stepping (stage_update.cpp): one simulation step of dt seconds before slow motion, by
    // phase; the result and the ended flag are written when the stage is over.
    void update(float dt);
    // The exit key newly pressed in this step: the recorded pause bit while a replay plays.
    bool exitKeyPressed() const;
    // The world step of play and end (world_step.cpp); ending skips the director.
    void stepWorld(bool ending);
    void traceSection(const char* section) const;
    void updateActors(bool startPhase);
    // The rain about the camera's eye; the spark emitters, then the stage's own.
    void stepRain();
    void stepEmitters();
    bool checkpointHasProp(int prop) const;
    // The developer's one-shot events, tried each world step until each has fired once in the run
    // (debug_events.cpp).
    void runDebugEvents();
    // VEXA_BOUNDS: characters that jump, cross a wall or stand inside a prop (bounds_check.cpp).
    void checkBounds();
    void checkCharacterBounds(const Character& c, const std::string& label);
    // Drops the checker's entries of a character leaving the lists, so that a new character made
    // at the same address starts afresh.
    void forgetBounds(const Character* gone);
    size_t propCount() const { return props.size(); }
    // The director, boss music, game over and joins (director.cpp, game_over.cpp).
    void updateDirector();
    void sendReinforcement(const nlohmann::json& boss);
    void updateBossMusic();
    void updateGameOver();
    void updatePlayerIndications();
    // Checkpoint clearing and exits (checkpoint_exits.cpp): the clearing runs at the end of the
    // camera step in play.
    void updateCheckpointExit();
    void exitCheckpoint(int next);
    bool leaveCheckpoint(int next, bool end);
    // The autoplay bot (gameplay/autoplay): once a step while autoplay is set, it plays every
    // hero, presses a button for empty slots, warps and lingers on request, and ends the run
    // with a report when a hero cannot get on.
    void autoplayStep();
    void autoplayHero(Hero* hero, PlayerInput& in, AutoState& state);
    // Sets the flags of the direction nearest to heading; with lastDirection, the last one stays
    // while it lies within 0.6 rad of the heading.
    void steerInput(PlayerInput& in, float heading, int32_t* lastDirection) const;
    // The section-0 floor under a body point (10 cm of slack), -1 when none.
    int32_t floorIndexAt(const Vec3& p) const;
    void autoplayCheck(Hero* hero, AutoState& state, float routeLength, bool progressing);
    // After the heroes' steps: the run that stood still for the stuck time is reported.
    void autoplayWatchRun();
    void autoplayFailed(Hero* hero, const std::string& reason);
    // The per-step work of the scene and props.
    void updateProps();
    void updateAmbientSounds();
    void updateSmokes();
    void updateFlashes();
    void updateExternMeshes();
    void updateMeshAnimCues();

    // Members in declaration order; the destructor releases them in reverse, so the characters
    // go while the cache, the description and the world they point to still exist.
    std::unordered_map<const Character*, Vec3> boundsLastPos;     // at the previous bounds check
    std::unordered_map<const Character*, float> boundsLastReport; // clock of the last warning
    AutoNav autoNav;
    GameContext* context;
    std::string name;                                // file stages/<name>.json
    StageWorld world;
    std::shared_ptr<const StageDef> description;
    std::unique_ptr<StageScript> script;
    std::function<std::unique_ptr<StageScript>(const std::string&)> scriptMaker;  // empty: makeStageScript
    CharacterCache characterCache;
    fx::GfxLibrary effects;
    // The scene (gameplay/objects/scene_*.cpp).
    std::unique_ptr<scene::Model> sceneModel;        // the stage model
    scene::Pose scenePose;                           // its rest pose with world matrices
    std::unique_ptr<scene::Model> xSceneModel;       // the .x scene, may be null
    scene::Pose xScenePose;
    const scene::Model* motionSet = nullptr;         // its first animation moves props and machinery
    const scene::Pose* motionPose = nullptr;
    std::vector<int32_t> nodeOwner;                  // per sceneModel node, a NodeOwner or a prop index
    std::vector<ExternMesh> externMeshes;
    std::vector<MeshAnim> meshAnims;
    std::vector<SeeThroughMesh> seeThroughMeshes;
    std::vector<int32_t> lightRayNodes;
    scene::Material lightRayMaterial;
    std::vector<int32_t> puddleNodes;                // xSceneModel nodes
    scene::Material puddleMaterial;
    std::vector<Vec3> smokeSlots;                    // where smokes may rise, taken in order
    std::vector<fx::SpriteSet::Handle> smokes;
    std::vector<float> smokeTimes;
    std::vector<Vec3> smokePositions;
    std::deque<fx::SpriteSet::Handle> lightSprites;
    std::vector<Prop> props;
    std::vector<CheckpointDef> checkpoints;          // the stage's working copy
    std::vector<std::unique_ptr<Hero>> ownedHeroes;
    std::vector<std::unique_ptr<Enemy>> ownedEnemies;
    std::vector<CorpseEntry> corpses;
    std::vector<std::shared_ptr<CharacterAssets>> enemyTypes;  // one per kind of the description
    int32_t result = 0;                              // meaningful once ended
    bool ended = false;
    int32_t phase = PhaseStart;                      // StagePhase
    int32_t checkpoint = 0;
    int32_t nextPendingEnemy = -1;
    int32_t bodyWallHeroes = 0;                      // at the last body-wall rebuild
    int32_t bodyWallEnemies = 0;
    float cameraProgress = 0.0f;
    bool cameraAtEnd = false;
    float checkpointChangeTimer = 0.0f;              // zoom-out left after a checkpoint change
    float waveClock = 0.0f;
    int32_t waveStarted = 0;
    float branchClock = 0.0f;
    Enemy* boss = nullptr;
    float directorClock = 0.0f;
    float bossMusicFade = -1.0f;
    std::string musicTrack;
    std::vector<DelayedAction> delayedActions;
    float startClock = 0.0f;
    float endClock = 0.0f;
    float gameOverCounter = 0.0f;
    float gameOverSeconds = 0.0f;
    render::Font gameOverFont;                       // the prompt's, built on its first frame
    bool gameOverFontBuilt = false;
    StageCamera camera;
    std::vector<render::Light> lights;               // the stage lights, one per description entry
    std::vector<uint32_t> lightSwitches;             // a set bit: the light is drawn each frame
    int32_t lightSwitchCount = 0;
    int32_t cameraLight = -1;                        // the light that follows the camera
    FlashSlot flashSlots[10];
    fx::SpriteSet::Handle flashSprites[10];
    int32_t nextFlashSlot = 0;
    fx::ParticleEmitter::Handle sparkEmitters[6];
    GfxModelSlot gfxSlot;                            // the explosions' shapes
    int32_t nextSparkEmitter = 0;
    FrameMaterials frameMaterials;                   // made while drawing the frame
    fx::Rain::Handle rain;
    fx::Skydome::Handle sky;
    bool skyIn2001Pass = true;
    std::vector<fx::ParticleEmitter::Handle> emitters;
    float rainClock = 0.0f;
    std::vector<int32_t> loopingVoices;              // rain and ambient loops
    StageHints hints;
    PowerUps powerUps;
    Weapons weapons;
    StageHud hud;
    PlayerJoin playerJoin;
    bool escLatch = false;
    ExitMenu exitMenu;
    std::unique_ptr<scene::Model> titleModel;
    std::unique_ptr<scene::Model> gameOverModel;
    scene::Pose titlePose;
    scene::Pose gameOverPose;                        // rebuilt when its node count does not fit
    std::vector<int32_t> playerIndicationSigns;
    std::vector<float> playerIndicationTimers;
    bool autoplay = false;
    float botBlinkClock = 0.0f;
    bool layItemsDone = false;
    float autoplayClock = 0.0f;                      // seconds of bot time
    int32_t autoplayCheckpoint = -1;                 // the checkpoint seen at the last bot step
    float warpTimer = 0.0f;                          // seconds since the last warp
    float lingerTimer = 0.0f;                        // seconds waited in a cleared checkpoint
    PlayerInput botInputs[4];
    AutoState autoStates[4];
    RunWatch runWatch;
    int32_t stepCounter = 0;
    std::unique_ptr<StageRecorder> recorder;
    StageRecorderMaker recorderMaker;                // handed down by the run; empty: none
    std::chrono::steady_clock::time_point lastLoadMark;
    PlayerInput recordedInputs[4];
    bool recordedPause = false;
    std::vector<int32_t> checkpointsEntered;
    std::vector<CheckpointSegment> checkpointSegments;
    std::vector<NextCheckpoints> nextCheckpoints;
    std::vector<ViewBox> viewBoxes;
    bool backdrop = false;
    bool silent = false;
    float backdropProgress = 0.0f;
    std::vector<uint32_t> savedLightSwitches;
    std::vector<int32_t> savedMeshVisibility;
    std::vector<uint32_t> savedSeeThrough;
};

}  // namespace vexa::gameplay
