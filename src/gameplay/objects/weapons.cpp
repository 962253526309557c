// Weapons: the tables, loading, laying, and the services that find, take, release and point out
// the items; a dead holder's drop; the life bar a thrown weapon or shot moves.
#include "gameplay/objects/weapons.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/objects/node_submit.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

// The position in this table is the weapon type. load fills typeNodes and typeRest by the same
// index and turns types 6 and 7 by number, so a reordered row needs that loop changed too.
const WeaponType kWeaponTypes[kWeaponTypeCount] = {
    {"mazza", 0, 6, 0.6f},     {"sbarra", 0, 6, 0.5f},   {"mazzagolf", 0, 8, 0.7f},
    {"coltello", 0, 8, 0.3f},  {"spada", 0, 10, 0.6f},   {"bazooka01", 4, 6, 0.6f},
    {"mitra01", 150, 6, 0.44f}, {"pistola01", 6, 6, 0.2f}, {"badile01", 0, 8, 0.9f},
};

const ShotType kShotTypes[kShotTypeCount] = {
    {15, 0.15f, 5.0f, true},   // missile
    {6, 0.18f, 5.0f, false},   // machine-gun bullet
    {10, 0.18f, 5.0f, false},  // pistol bullet
    {10, 0.07f, 9.0f, true},   // bomb
};

namespace {

constexpr float kReach = 1.7f;
const char* const kShotNodeNames[kShotTypeCount] = {"missile01", "proiettile", "proiettile", "bomba01"};

// Gives null when the asset or texture service is absent or the file fails to load. load gives up
// on that for weapons.x but goes on without poligonalgfx1.x.
std::unique_ptr<scene::Model> loadXModel(GameContext& context, const char* name) {
    auto model = std::make_unique<scene::Model>();
    if (!context.assets || !context.textures ||
        !model->load(context.assets->modelPath("x", name), *context.textures)) {
        return nullptr;
    }
    return model;
}

// Ammo comes from the item itself, so a gun put down half empty reports what is left, while length
// comes from the type's row.
void fillInfo(WeaponInfo* out, const WeaponItem& item) {
    if (out) {
        out->type = item.type;
        out->ammo = item.ammo;
        out->length = kWeaponTypes[item.type].length;
    }
}

void startFalling(WeaponItem& item) {
    item.state = WeaponFalling;
    item.spin = 3.1416f;
    item.fallSpeed = 0.0f;
}

}  // namespace

Weapons::Weapons() : sparks(fx::ParticleEmitter::create()) {
    std::fill(std::begin(typeNodes), std::end(typeNodes), -1);
    std::fill(std::begin(shotNodes), std::end(shotNodes), -1);
    items.reserve(kMaxWeaponItems);  // the caps keep the lists from ever moving their elements
    shots.reserve(kMaxShots);
}

Weapons::~Weapons() = default;

// Empties both lists before reading any file, so a false return leaves no items from an earlier
// load. Only a failed weapons.x gives false.
bool Weapons::load(GameContext& context, StageWorld& stageWorld) {
    world = &stageWorld;
    items.clear();
    shots.clear();
    shotCounter = 0;
    model = loadXModel(context, "weapons.x");
    if (!model) {
        return false;
    }
    for (int t = 0; t < kWeaponTypeCount; ++t) {
        typeNodes[t] = model->findNode(kWeaponTypes[t].node);
        typeRest[t] = scene::modelNodeRestMatrix(*model, typeNodes[t]);
    }
    // The guns lie on their side.
    for (const int t : {6, 7}) {
        // A quarter turn about z, kept in the rest matrix so that each item of these types laid by
        // add takes it over.
        typeRest[t] = Mat4::rotation({0, 0, 1}, -1.5708f) * typeRest[t];
    }
    for (int s = 0; s < kShotTypeCount; ++s) {
        shotNodes[s] = model->findNode(kShotNodeNames[s]);
    }
    flashNode = model->findNode("sparogfx01");
    flashMaterial = nodeMaterial(*model, flashNode, 1.0f);
    flashMaterial.lighting = false;
    flashMaterial.blend = 3;
    flashMaterial.alphaSource = 0;

    shotSounds[ShotMissile] = soundIdByName(context, "hbullet1.wav");
    shotSounds[ShotMachineGun] = shotSounds[ShotPistol] = soundIdByName(context, "hbullet2.wav");
    // Copied now, so the stage's sound list must hold this entry before load runs.
    shotSounds[ShotBomb] = stageWorld.sounds[SoundBossBlow1];
    for (int i = 0; i < 3; ++i) {
        wallSounds[i] = soundIdByName(context, "hbulletwall" + std::to_string(i + 1) + ".wav");
    }

    gfxModel = loadXModel(context, "poligonalgfx1.x");
    ringNode = boundRingNode = -1;
    if (gfxModel) {
        ringNode = gfxModel->findNode("mesh0");
        ringMaterial = nodeMaterial(*gfxModel, ringNode, 1.0f);
        gfxBinding.bind(context.assets, context.textures, context.settings, *gfxModel, "poligonalgfx1.x");
        if (gfxBinding.model && ringNode >= 0 && gfxBinding.nodeMap[size_t(ringNode)] >= 0) {
            boundRingNode = gfxBinding.nodeMap[size_t(ringNode)];
            boundRingMaterial = nodeMaterial(*gfxBinding.model, boundRingNode, 1.0f);
        }
    }

    fx::ParticleEmitter* e = sparks.get();
    fx::ParticleEmitter::configure(e, 0, 0.008f, Vec3{0, 0, 0}, Vec3{0, 3, 3}, 0.1256f, 100.0f);
    fx::ParticleEmitter::setLife(e, 1.0f);
    fx::ParticleEmitter::setSparkLife(e, 0.5f);
    fx::ParticleEmitter::setColor(e, 0x807030);
    fx::ParticleEmitter::setMode(e, 1);
    fx::ParticleEmitter::setPlaneOffset(e, 0.12f);
    if (context.textures) {
        gl::Texture* particle = context.textures->get("particle.bmp");
        gl::Texture* const both[2] = {particle, particle};
        fx::ParticleEmitter::setTextures(e, both, 2);
    }
    return true;
}

void Weapons::add(int type, int id, const Vec3& pos) {
    if (items.size() >= kMaxWeaponItems || type < 0 || type >= kWeaponTypeCount) {
        return;
    }
    WeaponItem item;
    item.type = type;
    item.id = id;
    item.pos = pos;
    item.ammo = kWeaponTypes[type].ammo;
    item.transform = typeRest[type];
    // Added to the rest matrix's own offset rather than replacing it: a node resting at y 0.2 and
    // laid at y 1 is placed at 1.2, while item.pos keeps 1.
    item.transform.m[12] += pos.x, item.transform.m[13] += pos.y, item.transform.m[14] += pos.z;
    items.push_back(item);
}

// Returns the id of the first lying item within reach in list order, which need not be the
// closest. A typeFilter of -1 accepts all types, and out stays untouched when nothing is found.
int Weapons::find(const Vec3& p, WeaponInfo* out, int typeFilter) const {
    for (const WeaponItem& item : items) {
        if (item.state != WeaponLying || (typeFilter != -1 && item.type != typeFilter)) {
            continue;
        }
        // The distance is the sum of the axis differences: offsets of 1 in x and 0.8 in z give 1.8
        // and miss the 1.7 reach, though the straight line is about 1.28.
        const float d = std::fabs(item.pos.x - p.x) + std::fabs(item.pos.y - p.y) + std::fabs(item.pos.z - p.z);
        if (d < kReach) {
            fillInfo(out, item);
            return item.id;
        }
    }
    return -1;
}

// Takes the first item with this id that is not in the held state, even one flying or falling, and
// checks no distance. The item keeps a plain pointer to the holder, so dropFromCorpse must run
// before that character is destroyed.
int Weapons::take(int id, Character& holder, const std::string& bone, WeaponInfo* out) {
    for (WeaponItem& item : items) {
        if (item.id != id || item.state == WeaponHeld) {
            continue;
        }
        item.state = WeaponHeld;
        item.holder = &holder;
        item.holderBone = holder.boneIndex(bone);
        item.marked = false;
        fillInfo(out, item);
        return 1;
    }
    return 0;
}

// Only the items of that id in by's own hand: an item elsewhere may share the id.
void Weapons::release(int id, int how, float angle, int ammo, Character* by) {
    static const char* const kHow[3] = {"dropped", "thrown", "falls"};
    for (WeaponItem& item : items) {
        if (!by || item.id != id || item.state != WeaponHeld || item.holder != by) {
            continue;
        }
        // The bone is read before holderBone is cleared below; the item starts from where the hand
        // is now.
        item.transform = by->boneMatrix(item.holderBone);
        item.pos = item.transform.translationPart();
        item.ammo = ammo;
        item.holderBone = -1;
        item.holder = nullptr;
        // Angle 0 points along -z and a quarter turn, 1.5708, along -x.
        const Vec3 dir{-std::sin(angle), 0.0f, -std::cos(angle)};
        if (how == 0) {
            item.state = WeaponLying;
            item.lyingTime = 0.0f;
            // Each drop costs one use: from 2 the item stays lying and is marked, from 1 it
            // reaches 0 and the lying state just set gives way to vanishing.
            item.usesLeft -= 1;
            if (item.usesLeft > 0) {
                item.marked = true;
            } else {
                item.state = WeaponVanishing;
                item.vanishTime = 0.0f;
            }
        } else if (how == 1) {
            item.state = WeaponFlying;
            item.heading = angle;
            item.spin = 1.5708f;
            item.throwDir = dir;
            item.flightTime = 0.0f;
            item.holder = by;  // so that the throw never strikes its thrower
        } else if (how == 2) {
            startFalling(item);
            item.heading = angle;
            item.throwDir = dir;
        }
        logInfo("weapon {} (type {}) {}", id, item.type, how >= 0 && how <= 2 ? kHow[how] : kHow[0]);
    }
}

// Unlike find, this ignores height and reach and returns the type rather than the id. On equal
// distances the earlier item wins; with nothing lying it returns -1 and leaves out as it was.
int Weapons::nearest(const Vec3& p, Vec3* out) const {
    const WeaponItem* best = nullptr;
    float bestDistance = 0.0f;
    for (const WeaponItem& item : items) {
        if (item.state != WeaponLying) {
            continue;
        }
        const float d = std::fabs(item.pos.x - p.x) + std::fabs(item.pos.z - p.z);
        if (!best || d < bestDistance) {
            best = &item;
            bestDistance = d;
        }
    }
    if (!best) {
        return -1;
    }
    if (out) {
        *out = best->pos;
    }
    return best->type;
}

// Clears each item's pointer to the holder, including that of a weapon in flight, which still
// names its thrower. Only a held one starts to fall, from the hand's present place; ammo and
// remaining uses stay as they were.
void Weapons::dropFromCorpse(const Character* holder) {
    for (WeaponItem& item : items) {
        if (!holder || item.holder != holder) {
            continue;
        }
        if (item.state == WeaponHeld) {
            item.transform = holder->boneMatrix(item.holderBone);
            item.pos = item.transform.translationPart();
            startFalling(item);
        }
        item.holder = nullptr;
    }
}

void Weapons::showShotLifeBar(int player, Enemy* hit) {
    if (player < 0 || !hit || !world || !world->context || !world->context->gameplayChanges.shotLifeBar) {
        return;
    }
    for (Hero* hero : world->heroes) {
        if (hero->player != player) {
            continue;
        }
        // Compared before showLifeBarOf runs, so the message appears just when the bar was
        // elsewhere: for player 2 the column starts at 320.
        const bool under = hit->lifeBarX == player * 160;
        hero->showLifeBarOf(hit);
        if (!under) {
            logInfo("{}'s life bar under player {} (shot)", hit->assets ? hit->def().id : std::string(), player + 1);
        }
        return;
    }
}

}  // namespace vexa::gameplay
