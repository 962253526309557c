// Weapons: the items that lie on the stage floor, are taken into a hand, dropped, thrown and
// fall back, and beside them the stage's flying shots (missiles, bullets and bombs).
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "gameplay/stage/stage_services.h"
#include "models/material.h"
#include "models/model_2001_binding.h"
#include "render/fx/particle_emitter.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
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

class Character;
class Enemy;
struct Blow;
struct StageWorld;

// One row of the weapons table, by weapon type 0 to 8.
struct WeaponType {
    const char* node;   // the item's node in the weapons model
    int ammo;           // shots an item starts with
    int thrownPower;    // power of the blow a thrown item deals
    float length;       // from the hand to the striking point, m
};
constexpr int kWeaponTypeCount = 9;
extern const WeaponType kWeaponTypes[kWeaponTypeCount];

enum WeaponState : int32_t {
    WeaponLying = 0,     // on the ground: can be found and taken
    WeaponVanishing = 1, // fading out for 0.5 s, then removed
    WeaponFlying = 2,    // thrown
    WeaponHeld = 3,
    WeaponFalling = 4,
};

// One weapon of the stage.
struct WeaponItem {
    int32_t type = 0;
    int32_t id = 0;              // given by whoever laid it
    int32_t usesLeft = 3;        // each drop and each landing spends one; at 0 it vanishes
    int32_t ammo = 0;
    float vanishTime = 0.0f;
    float heading = 0.0f;        // of a throw or fall
    float spin = 0.0f;           // roll about the item's own x axis while flying or falling
    float fallSpeed = 0.0f;      // m a reference step
    float flightTime = 0.0f;
    float lyingTime = 120.0f;    // since its last drop or landing; 120 never expires
    float pulse = 0.0f;          // 0..0.6 s cycle of the pick-up ring
    Vec3 pos;                    // the ground point under a lying item
    Vec3 throwDir;               // (-sin heading, 0, -cos heading)
    Mat4 transform;              // drawn with
    WeaponState state = WeaponLying;
    Character* holder = nullptr; // the holder, or the thrower while flying; not owned
    int32_t holderBone = -1;     // the holder's model node that carries it
    bool marked = true;          // highlight and ring while lying
};

// One row of the shot table, by shot type 0 to 3.
struct ShotType {
    int power;
    float speed;          // m a reference step
    float blastRadiusSq;  // of the types that explode
    bool explodes;
};
constexpr int kShotTypeCount = 4;
extern const ShotType kShotTypes[kShotTypeCount];

enum ShotKind : int32_t { ShotMissile = 0, ShotMachineGun = 1, ShotPistol = 2, ShotBomb = 3 };

// One flying shot.
struct Shot {
    int32_t type = 0;
    int32_t shooterPlayer = -1;  // for the shot life bar, -1 none
    int32_t serial = 0;          // the block's running shot number, first 1
    float shooterFacing = 0.0f;  // the attacker facing of every blow it deals
    float age = 0.0f;
    float flashTime = 0.0f;
    Vec3 pos;
    Vec3 dir;                    // moved by speed x k a step
    Vec3 start;                  // the firing point
    Mat4 orientation;            // of its mesh, fixed at firing
    bool muzzleFlash = false;
};

constexpr size_t kMaxWeaponItems = 100;
constexpr size_t kMaxShots = 40;

struct Weapons {
    Weapons();
    ~Weapons();

    // Loads the models, materials, sounds and the spark emitter and empties the lists; false
    // without the weapons model (items are still recorded then, with nothing to draw).
    bool load(GameContext& context, StageWorld& world);
    // Lays a weapon of type 0 to 8; another type, or a 101st weapon, is ignored.
    void add(int type, int id, const Vec3& pos);

    // The services characters ask (see StageServices).
    int find(const Vec3& p, WeaponInfo* out, int typeFilter) const;
    int take(int id, Character& holder, const std::string& bone, WeaponInfo* out);
    void release(int id, int how, float angle, int ammo, Character* by);
    int nearest(const Vec3& p, Vec3* out) const;
    // A dead holder lets its items fall.
    void dropFromCorpse(const Character* holder);
    // Shows the hit enemy's life bar under the panel of the player who threw or fired.
    void showShotLifeBar(int player, Enemy* hit);

    // Shots: fired from a point along a direction (normalised here).
    void fire(int type, const Vec3& from, const Vec3& dir, float shooterFacing, int shooterPlayer);
    // The blast of a missile or bomb on the characters about it, then the stage's explosion.
    void explodeShot(Shot& shot, Blow& blow);

    // One world step: the items, then the shots.
    void update();
    // The items, then the shots and their sparks.
    void draw(render::RenderWorld& out);

    // The steps of one item and one shot; true when it is to be removed.
    bool stepItem(WeaponItem& item, float dt, float k);
    bool stepShot(Shot& shot, float dt, float k);
    void flyItem(WeaponItem& item, float dt, float k);
    void drawItem(render::RenderWorld& out, const WeaponItem& item);
    void drawShot(render::RenderWorld& out, const Shot& shot);
    void playWallSound(int which);
    float groundUnder(const Vec3& p) const;

    StageWorld* world = nullptr;                 // set by load; not owned
    std::unique_ptr<scene::Model> model;         // "weapons.x"
    std::unique_ptr<scene::Model> gfxModel;      // "poligonalgfx1.x": the pick-up ring
    scene::Model2001Binding gfxBinding;
    int32_t typeNodes[kWeaponTypeCount];         // -1 when the model lacks it
    Mat4 typeRest[kWeaponTypeCount];
    int32_t shotNodes[kShotTypeCount];
    int32_t flashNode = -1;                      // the muzzle flash
    int32_t shotSounds[kShotTypeCount] = {};
    int32_t wallSounds[3] = {};
    int32_t ringNode = -1;                       // "mesh0" of the gfx model
    int32_t boundRingNode = -1;                  // its node in the bound model, -1 none
    scene::Material ringMaterial;
    scene::Material boundRingMaterial;
    scene::Material flashMaterial;
    std::vector<WeaponItem> items;               // at most 100
    std::deque<scene::Material> drawMaterials;   // made by the last draw; stable addresses
    std::vector<Shot> shots;                     // at most 40
    int32_t shotCounter = 0;
    fx::ParticleEmitter::Handle sparks;          // the bullets' sparks
};

}  // namespace vexa::gameplay
