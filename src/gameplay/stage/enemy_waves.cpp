// A checkpoint's second wave: once per checkpoint start it refills the enemy entries from the
// description, after a time or earlier when the field is clear, and re-arms the spawner.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"
#include "core/base/number_text.h"
#include "gameplay/stage/stage_json.h"

#include <algorithm>
#include <string>

namespace vexa::gameplay {

namespace {

// The entry count the wave asks for: a number, or the member keyed by the player count.
int waveCount(const nlohmann::json& wave, int current, int playerCount) {
    const nlohmann::json* count = memberOf(wave, "count");
    if (!count) {
        return current;
    }
    if (count->is_number()) {
        return jsonInt(*count);
    }
    const std::string key = std::to_string(playerCount);
    if (count->is_object() && count->contains(key)) {
        return jsonInt((*count)[key]);
    }
    return current;
}

void setTypes(const nlohmann::json& types, std::vector<EnemySpawn>& entries) {
    const auto setOne = [&entries](int index, const nlohmann::json& value) {
        if (index >= 0 && static_cast<size_t>(index) < entries.size()) {
            entries[size_t(index)].type = jsonInt(value);
        }
    };
    if (types.is_object()) {
        for (const auto& [key, value] : types.items()) {
            setOne(stoi32(key), value);  // a key that is no number ends the run
        }
    } else if (types.is_array()) {
        for (size_t i = 0; i < types.size(); ++i) {
            setOne(static_cast<int>(i), types[i]);
        }
    }
}

}  // namespace

void Stage::updateWave() {
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return;
    }
    CheckpointDef& ck = checkpoints[size_t(checkpoint)];
    if (ck.wave.is_null() || waveStarted != 0) {
        return;
    }
    const nlohmann::json& wave = ck.wave;
    waveClock += world.worldDt;
    if (waveClock < floatOr(wave, "after", 20.0f) &&
        !(world.enemies.empty() && waveClock >= floatOr(wave, "afterClear", 5.0f))) {
        return;
    }
    waveStarted = 1;
    const int count = waveCount(wave, static_cast<int>(ck.enemies.size()), world.playerCount);
    const std::vector<EnemySpawn>& own = description->checkpoints[size_t(checkpoint)].enemies;
    const int e = std::min(count, static_cast<int>(own.size()));
    while (static_cast<int>(ck.enemies.size()) < e) {
        ck.enemies.push_back(own[ck.enemies.size()]);
    }
    ck.enemies.resize(static_cast<size_t>(std::max(e, 0)));
    if (const nlohmann::json* types = memberOf(wave, "types")) {
        setTypes(*types, ck.enemies);
    }
    prepareCheckpointEnemies(boolOr(wave, "playerFactor", true));
    if (const nlohmann::json* onStart = memberOf(wave, "onStart")) {
        runActions(*onStart);
    }
    logInfo("stage {}: checkpoint {} second wave ({} enemies) t={:.1f}", name, checkpoint, ck.enemies.size(),
            world.stageClock);
}

}  // namespace vexa::gameplay
