/*
 * Plays stage sounds by table index and folds the replayed state of the world into one 64-bit
 * digest. Two digests are comparable only if the same fields are folded in the same order, so
 * adding or moving a field changes every later value.
 */
#include "gameplay/stage/stage_world.h"

#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

#include <cstring>

namespace vexa::gameplay {

// Entries stand in the order of StageSound; reordering one side alone would pair an index with
// another sound.
const char* const kStageSoundFiles[kStageSoundCount] = {
    "hblow1.wav",  "hblow3.wav",      "hblow2.wav",  "hblow4.wav",  "hwind1.wav", "hwind2.wav",
    "hoblow1.wav", "hoblow2.wav",     "hexplosion1.wav", "hblood1.wav", "hmetal1.wav", "hfall1.wav",
};

StageWorld::StageWorld(GameContext* context_) : context(context_) {}

int StageWorld::playSound(int index) const {
    if (index < 0 || index >= kStageSoundCount || !context || !context->audio) {
        return -1;
    }
    return context->audio->play(sounds[index], 0, 0, 0, false);
}

namespace {

// FNV-1a over the bytes of the state, in the order a replay's checks fold them.
struct Digest {
    uint64_t state = kDigestBasis;

    void byte(uint8_t b) { state = (state ^ b) * kDigestPrime; }
    void u64(uint64_t v) {
        // Shifting out the low byte first makes the result independent of the machine's byte
        // order.
        for (int i = 0; i < 8; ++i) {
            byte(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f32(float f) {
        uint32_t bits = 0;
        // Folds the exact bits, so even 0.0 and -0.0 give different digests.
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            byte(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }
    void position(const Vec3& p) {
        f32(p.x);
        f32(p.y);
        f32(p.z);
    }
};

}  // namespace

uint64_t stateDigest(const StageWorld& world) {
    Digest d;
    d.u64(world.random);
    d.i64(world.playerCount);
    // The count goes in ahead of the list, marking where the heroes end and the enemies begin.
    d.u64(world.heroes.size());
    for (const Hero* hero : world.heroes) {
        d.i64(hero->player);
        d.position(hero->position);
        d.i64(hero->life);
    }
    d.u64(world.enemies.size());
    for (const Enemy* enemy : world.enemies) {
        d.position(enemy->position);
        d.i64(enemy->life);
    }
    for (const PlayerSlot& slot : world.players) {
        d.i64(slot.points);
        d.i64(slot.lives);
        d.i64(slot.credits);
    }
    return d.state;
}

}  // namespace vexa::gameplay
