// The boss section: while the boss lives the director sends reinforcements from a pool every
// interval; once the boss is gone it finishes off the others and, with the field empty, goes on
// to the next checkpoint or ends the stage. Also the crossfade to the boss music.
#include "gameplay/stage/stage.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

#include <string>
#include <vector>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

constexpr int32_t kFinishingBlowId = 1001;

// The finishing blow of power 10 at every enemy's pelvis; with toLifeOne the enemies are brought
// to life 1 first. An enemy emptied by it takes no blow any more.
void strikeEnemies(Stage& stage, bool toLifeOne) {
    Blow blow;
    blow.power = 10;
    blow.blowId = kFinishingBlowId;
    blow.count = 1;
    const std::vector<Enemy*> enemies = stage.world.enemies;
    for (Enemy* enemy : enemies) {
        blow.sources[0] = enemy->pelvisPosition;
        if (toLifeOne) {
            enemy->life = 1;
        }
        enemy->hit(blow);
        if (enemy->life <= 0) {
            enemy->killedByStage = 1;
        }
    }
}

}  // namespace

void Stage::sendReinforcement(const json& boss) {
    const auto poolIt = boss.find("pool");
    if (poolIt == boss.end() || !poolIt->is_array() || poolIt->empty()) {
        return;
    }
    const json& pool = *poolIt;
    const int heroes = static_cast<int>(world.heroes.size());
    const int enemies = static_cast<int>(world.enemies.size());
    int want = heroes * intOr(boss, "perHero", 2) - enemies + 1;
    const int n = static_cast<int>(currentCheckpoint().enemies.size());
    if (want > n - 1) {
        want = boolOr(boss, "capAtSlots", false) ? n - 1 : n;
    }
    static const json noSource = json::object();
    const json* source = memberOf(boss, "slotSource");
    const json& slots = source ? *source : noSource;
    const int m = intOr(slots, "checkpoint", checkpoint);
    const int from = intOr(slots, "from", 1);
    // A slot checkpoint outside the list gives no places; the generator still steps per entry.
    const std::vector<EnemySpawn>* places = nullptr;
    if (m >= 0 && static_cast<size_t>(m) < checkpoints.size()) {
        places = &checkpoints[static_cast<size_t>(m)].enemies;
    }
    for (int i = from; i - from < want; ++i) {
        const uint32_t r = world.nextRandom();
        const int type = jsonInt(pool[r % pool.size()]);
        if (places && i >= 0 && static_cast<size_t>(i) < places->size()) {
            spawnEnemy(type, (*places)[static_cast<size_t>(i)]);
        }
    }
}

void Stage::updateDirector() {
    const json& d = description->description;
    const auto bossIt = d.find("boss");
    if (bossIt == d.end() || !bossIt->is_object()) {
        return;
    }
    const json& block = *bossIt;
    if (intOr(block, "checkpoint", -1) != checkpoint ||
        stringOr(block, "director", "") == "script") {
        return;
    }
    if (boss) {
        if (boss->removed) {
            boss = nullptr;
            strikeEnemies(*this, true);
            logInfo("boss defeated");
        }
        directorClock += world.worldDt;
        if (directorClock > floatOr(block, "interval", 10.0f)) {
            directorClock = 0.0f;
            sendReinforcement(block);
        }
        return;
    }
    if (!world.enemies.empty()) {
        strikeEnemies(*this, false);
        return;
    }
    const bool lastCheckpoint = static_cast<size_t>(checkpoint) + 1 >= checkpoints.size();
    if (stringOr(block, "whenCleared", "end") == "next" && !lastCheckpoint) {
        ++checkpoint;
        logInfo("stage {}: boss section cleared, checkpoint {} t={:.1f}", name, checkpoint, world.stageClock);
        startCheckpoint(checkpoint);
        hints.release(checkpoint);
        hints.endArrows();
        checkpointChangeTimer = description->number("camera.ckChangeTime", 1.0f);
        return;
    }
    if (!playerJoin.selectionOpen) {
        phase = PhaseEnd;
        logInfo("stage {}: end (boss section cleared) t={:.1f}", name, world.stageClock);
    }
}

void Stage::updateBossMusic() {
    if (bossMusicFade < 0.0f) {
        return;
    }
    const float fadeTime = description->number("timing.bossMusicFade", 5.0f);
    const int m = context->settings ? context->settings->musicVolume : 0;
    Audio* audio = context->audio;
    if (audio) {
        audio->setMusicVolume((1.0f - bossMusicFade / fadeTime) * static_cast<float>(m) * 250.0f - 2500.0f);
    }
    bossMusicFade += world.worldDt;
    if (bossMusicFade < fadeTime) {
        return;
    }
    bossMusicFade = -1.0f;
    musicTrack = stringOr(description->description, "bossMusic", "Io.mp3");
    if (audio) {
        audio->playMusic(context->assets->musicPath(musicTrack), true);
        audio->setMusicLevel(m);
    }
    logInfo("stage {}: boss music", name);
}

}  // namespace vexa::gameplay
