/*
 * Runs the last fight from the boss hook and lifts the camera when its checkpoint begins. Before
 * checkpoint 3, and there while the boss is engaged, reinforce sends timed waves. Once the boss is
 * no longer engaged, finishFollowers strikes the enemies each step until one is left, and the
 * stage then moves to its end phase. The lift is a countdown set by onCheckpointEnter and spent by
 * adjustCameraTarget.
 */
#include "gameplay/scripts/stage6b_script.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "state/game_context.h"

namespace vexa::gameplay {

namespace {

constexpr int kBossCheckpoint = 3;
constexpr float kLiftSeconds = 3.0f;
constexpr float kLiftHeight = 3.0f;
constexpr float kWaveSeconds = 20.0f;

}  // namespace

Stage6bScript::~Stage6bScript() = default;

void Stage6bScript::onCheckpointEnter(Stage& stage, int checkpoint) {
    const Settings* settings = stage.context->settings;
    // The lift happens only with the music turned up; at volume 0 the camera keeps its usual aim.
    if (checkpoint == kBossCheckpoint && settings && settings->musicVolume > 0) {
        liftTimer = kLiftSeconds;
    }
}

void Stage6bScript::adjustCameraTarget(Stage& stage, Vec3& target) {
    liftTimer -= stage.world.worldDt;
    if (liftTimer > 0.0f) {
        target.y += kLiftHeight;
    }
}

void Stage6bScript::bossUpdate(Stage& stage, float dt, int phase) {
    if (phase != PhasePlay || !stage.boss) {
        return;
    }
    if (stage.checkpoint != kBossCheckpoint) {
        // Other checkpoints scale the wave by the heroes in the world, the boss fight by the
        // player count.
        reinforce(stage, dt, int(stage.world.heroes.size()));
    } else if (stage.boss->engaged) {
        reinforce(stage, dt, stage.world.playerCount);
    } else if (stage.world.enemies.size() == 1) {
        if (!stage.playerJoin.selectionOpen && stage.phase != PhaseEnd) {
            stage.phase = PhaseEnd;
            logInfo("stage6b: Mr Drug defeated, end");
        }
    } else {
        finishFollowers(stage);
    }
}

// Every enemy takes the finishing blow where it stands; one left below life 1 takes no more.
void Stage6bScript::finishFollowers(Stage& stage) {
    const std::vector<Enemy*> enemies = stage.world.enemies;
    for (Enemy* enemy : enemies) {
        Blow blow;
        blow.power = 10;
        blow.blowId = 1001;
        blow.count = 1;
        // The blow is centred on the enemy itself, so distance cannot make it miss.
        blow.sources[0] = enemy->position;
        enemy->hit(blow);
        if (enemy->life < 1) {
            enemy->immune = 1;
        }
    }
}

void Stage6bScript::reinforce(Stage& stage, float dt, int count) {
    reinforcementTimer += dt;
    if (reinforcementTimer <= kWaveSeconds) {
        return;
    }
    reinforcementTimer = 0.0f;
    // Two heroes facing three enemies want 2 * 2 - 3 + 1 = 2 more. A full field gives zero or
    // less, and the loop then does nothing.
    const int wanted = 2 * count - int(stage.world.enemies.size()) + 1;
    const std::vector<EnemySpawn>& spawns = stage.currentCheckpoint().enemies;
    const int g = int(spawns.size());
    const int n = wanted <= g - 1 ? wanted : g;
    for (int i = 1; i <= n; ++i) {
        // The number is drawn before the bounds test. When n equals g, the last turn draws one
        // without spawning, so moving the call would alter how many random numbers a wave uses.
        const int r = int(stage.world.nextRandom());
        if (i < g) {
            stage.spawnEnemy(r % 3, spawns[size_t(i)]);
        }
    }
}

}  // namespace vexa::gameplay
