// A hero's lives and score: a life lost at the end of a lethal hit, the death when none is left,
// and points with an extra life every 300000.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vexa::gameplay {

namespace {

constexpr int64_t kPointsPerLife = 300000;

}  // namespace

bool Hero::loseLife() {
    PlayerSlot& slot = world->players[std::clamp(player, 0, 3)];
    slot.lives -= 1;
    if (slot.lives > 0) {
        life = 100;
        logInfo("hero {} loses a life ({} left) t={:.1f}", def().id, slot.lives, world->stageClock);
        return false;
    }
    status = HeroDying;
    setFade(1.0f);
    const int violence = world->context && world->context->settings ? world->context->settings->violence : 3;
    if (hitKind == 4 && violence > 0) {
        // A fallback death bleeds from the head at once.
        fx::ParticleEmitter* e = bloodEmitter.get();
        fx::ParticleEmitter::setSparkLife(e, 1.0f);
        fx::ParticleEmitter::setPosition(e, worldPoint(headBone));
        fx::ParticleEmitter::setDirection(e, Vec3{0.0f, 3.0f, 0.0f});
        fx::ParticleEmitter::emit(e, violence * 5 + 16);
    }
    slot.position = Vec3{pelvisPosition.x, position.y, pelvisPosition.z};
    logInfo("hero {} dies (no lives left) t={:.1f}", def().id, world->stageClock);
    return true;
}

// One life per call at most, and only when the call adds points: a call of 0 leaves the lives
// alone whatever the total.
void Hero::addScore(int p) {
    const int64_t old = points;
    const int64_t total = std::clamp<int64_t>(old + p, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
    points = int32_t(total);
    if (!world) return;
    PlayerSlot& slot = world->players[std::clamp(player, 0, 3)];
    slot.points = points;
    if (p <= 0 || total / kPointsPerLife <= old / kPointsPerLife) return;
    slot.lives += 1;
    if (world->context && world->context->audio) world->context->audio->play(world->oneLifeSound, 0, 0, 0, false);
}

}  // namespace vexa::gameplay
