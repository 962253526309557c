// Hero construction: the description's settings, the start facing and placement on the guard,
// the player slot's life and points, the light and the effect sets; and the small services the
// stage asks of a hero.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/enemies/enemy.h"
#include "render/fx/gfx_library.h"
#include "state/game_context.h"

#include <algorithm>
#include <utility>

namespace vexa::gameplay {

namespace {

// Flash effect types drawn over the fighters.
bool drawsOnTop(int flash) { return flash <= 4 || flash == 7; }

}  // namespace

Hero::Hero(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, gl::Texture* skin_, int player_,
           const Vec3& start, float facing_)
    : Character(world_, std::move(assets_), skin_), player(player_),
      limbPosition([this](int bone) { return limbPoint(bone); }) {
    // The header gives this array no initial values, so it is set to -1 (absent) before the
    // description is read.
    std::fill(std::begin(clipIds), std::end(clipIds), -1);
    for (fx::SpriteSetHandle& set : flashSets) {
        set = fx::SpriteSet::create();
    }
    for (fx::SpriteSetHandle& set : fxSets) {
        set = fx::SpriteSet::create();
    }
    // Without both a description and a model the hero still gets its facing, life and inactive
    // effect sets, but no placement, tunables or effects.
    const bool described = assets && assets->def && assets->model;
    if (described) {
        readDescription();
    }

    // Folds from above only: 4.0 becomes -2.2832, while values up to 3.1416 are kept as given.
    const float f = facing_ > 3.1416f ? facing_ - 6.2832f : facing_;
    facing = f;
    wantedFacing = f;
    facingCos = std::cos(f);
    facingSin = std::sin(f);
    status = HeroWaiting;
    blendFrom = 0;
    blendProgress = 1.0f;

    position = start;
    prevPelvis = start;
    pelvisPosition = position;

    // The range check guards the index into the player slots; outside it life and points keep
    // their earlier values. A slot life of 60 starts at 68, and 95 is capped at 100.
    if (world && player >= 0 && player < 4) {
        life = std::min(world->players[player].life + 8, 100);
        points = world->players[player].points;
    }
    headYaw = f;

    if (described) {
        place();
    }
    // Runs after the placement, since the distances are measured from pelvisPosition, which
    // place() rewrites.
    measureEnemies();

    light.type = 1;
    light.diffuse[0] = 1.0f;
    light.diffuse[1] = 0.0f;
    light.diffuse[2] = 0.0f;
    light.diffuse[3] = 1.0f;
    light.range = 2.0f;
    lightOn = false;
    if (described) {
        finisherLightUntilEndHit = def().features.value("finisherLightUntilEndHit", false);
        fallHitLimits[0] = constant("fallhitdeltatime1", 1.0f);
        fallHitLimits[1] = constant("fallhitdeltatime2", 2.0f);
    }

    if (described && world && world->effects) {
        const fx::GfxLibrary& library = *world->effects;
        for (int i = 0; i < 8; ++i) {
            // The slot number doubles as the effect type, which is why drawsOnTop can be asked
            // with the same index.
            fx::fillEffect(library, flashSets[i].get(), i);
            if (drawsOnTop(i)) {
                fx::SpriteSet::setDrawOrder(flashSets[i].get(), 10);
            }
        }
        for (fx::SpriteSetHandle& set : fxSets) {
            fx::fillEffect(library, set.get(), 5);
        }
        trails.build(library, def().id);
        readEffects();
    }
    // Runs for undescribed heroes too, so both groups of sets leave the constructor inactive
    // whether or not they were filled.
    for (fx::SpriteSetHandle& set : flashSets) {
        fx::SpriteSet::setActive(set.get(), false);
    }
    for (fx::SpriteSetHandle& set : fxSets) {
        fx::SpriteSet::setActive(set.get(), false);
    }
    if (described) {
        logInfo("hero {} (player {}) created at ({:.2f},{:.2f},{:.2f}) life {}", def().id, player + 1, start.x, start.y,
                start.z, life);
    }
}

Hero::~Hero() = default;

// On the guard at its start, the root under the pelvis and the feet on the floor.
void Hero::place() {
    // The guard must be posed first, because the offsets below are measured from its bones.
    playClip(clipIds[ClipGuard], 0.0f);
    poseHeadAndYaw();
    restLowestBody = lowestBodyY();
    const Vec3 p = bonePosition(pelvisBone);
    pelvisPosition.y = p.y;
    // Cancelling the pelvis's x and z stands the body with its pelvis over position.
    rootOffset.x = -p.x;
    rootOffset.z = -p.z;
    position.y += def().translationY;
    groundY = def().translationY;
    const Vec3 q = bonePosition(lFootBone);
    // The left foot sets the height: with the foot at 0.1 and the pelvis at 1.0, the root offset
    // is -0.1 and footOffset is -0.9.
    rootOffset.y = -q.y;
    footOffset = q.y - p.y;
    modelOffset = position + rootOffset;
    // groundY includes translationY, so subtracting it passes the bare floor height, which is 0
    // here.
    liftFeet(true, groundY - def().translationY, true);
    // Read again because modelOffset and the feet have changed since the first reading.
    pelvisPosition = bonePosition(pelvisBone);
}

float Hero::constant(const char* name, float fallback) const {
    // Tested before def() is used, so a hero without a description gets the fallback.
    if (!assets || !assets->def) {
        return fallback;
    }
    const auto found = def().constants.find(name);
    return found != def().constants.end() ? found->second : fallback;
}

const GameplayChanges& Hero::changes() const {
    // A static default lets the function return a reference that stays valid when there is no
    // world or context.
    static const GameplayChanges none;
    return world && world->context ? world->context->gameplayChanges : none;
}

int Hero::forget(const Character* gone) {
    // The second test keeps a null argument from matching an empty hold.
    if (gone == heldEnemy && heldEnemy) {
        // Outside HeroHolding the status and combo are left alone and just the pointer is cleared.
        if (status == HeroHolding) {
            enterWaiting();
            combo = -1;  // the hold row ends with the hold
        }
        heldEnemy = nullptr;
    }
    if (gone == lifeBarEnemy) {
        lifeBarEnemy = nullptr;
    }
    return 0;
}

// Resets the guard clip's clock and the idle count but not the combo row, which forget() has to
// end itself.
void Hero::enterWaiting() {
    status = HeroWaiting;
    ClipInfo& guard = clipInfo(clipIds[ClipGuard]);
    guard.runTime = guard.start;
    idleLoops = 0;
}

void Hero::measureEnemies() {
    nearestEnemy = -1;
    if (!world) {
        enemyDistSq.clear();
        return;
    }
    // Sized to the stage's list so that an index means the same enemy in both, including
    // nearestEnemy.
    enemyDistSq.resize(world->enemies.size());
    float nearest = 1e9f;
    for (size_t i = 0; i < world->enemies.size(); ++i) {
        const Vec3& e = world->enemies[i]->pelvisPosition;
        const float dx = e.x - pelvisPosition.x;
        const float dz = e.z - pelvisPosition.z;
        enemyDistSq[i] = dx * dx + dz * dz;
        // The strict comparison lets the earlier enemy win a tie.
        if (enemyDistSq[i] < nearest) {
            nearest = enemyDistSq[i];
            nearestEnemy = int32_t(i);
        }
    }
    // The limit is a squared distance: an enemy 2 m and 1 m off along the two axes gives exactly
    // 5.0 and still counts. An empty list leaves 1e9 here and so ends with -1.
    if (nearest > 5.0f) {
        nearestEnemy = -1;
    }
}

}  // namespace vexa::gameplay
