// The bot's step for the whole stage: its clock, the wait in cleared checkpoints, the warp of
// the heroes ahead, the inputs of the four player slots (a punch now and then for an empty slot,
// so that a waiting player drops in) and the heroes it plays.
#include "gameplay/autoplay/autoplay_switches.h"
#include "gameplay/stage/stage.h"

#include "core/base/log.h"

#include <cmath>

namespace vexa::gameplay {

namespace {

// The checkpoint's direction in x and z, start to end; false when it is no longer than 0.01 m.
bool checkpointDirection(const CheckpointDef& ck, float& dx, float& dz) {
    dx = ck.end.x - ck.start.x;
    dz = ck.end.z - ck.start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0.01f) {
        return false;
    }
    dx /= length;
    dz /= length;
    return true;
}

// The first enemy, else 1 m past the checkpoint's end; y is the top of the highest floor there
// (for an enemy, only floors below its height + 1).
Vec3 warpTarget(const Stage& stage) {
    const StageGeometry& g = stage.world.geometry;
    Vec3 target;
    float ceiling = 1e9f;
    if (!stage.world.enemies.empty()) {
        target = stage.world.enemies.front()->pelvisPosition;
        ceiling = target.y + 1.0f;
    } else {
        const CheckpointDef& ck = stage.currentCheckpoint();
        target = ck.end;
        float dx = 0.0f;
        float dz = 0.0f;
        if (checkpointDirection(ck, dx, dz)) {
            target.x += dx;
            target.z += dz;
        }
    }
    float top = 0.0f;
    for (int i = 0; i < g.floorCount; ++i) {
        const FloorRect& f = g.floors[i];
        if (f.contains(target.x, target.z) && f.y > top && f.y < ceiling) {
            top = f.y;
        }
    }
    return {target.x, top, target.z};
}

float floorTopAt(const Stage& stage, const Vec3& p) {
    const int floor = stage.floorIndexAt(p);
    return floor < 0 ? 0.0f : stage.world.geometry.floors[floor].y;
}

void warpHeroes(Stage& stage) {
    const Vec3 target = warpTarget(stage);
    for (Hero* hero : stage.world.heroes) {
        const Vec3 p = hero->pelvisPosition;
        const Vec3 move{target.x - p.x, target.y - floorTopAt(stage, p) + 0.2f, target.z - p.z};
        hero->pelvisPosition = hero->pelvisPosition + move;
        hero->position = hero->position + move;
        logInfo("autoplay: warp P{} to ({:.1f},{:.1f},{:.1f}) at checkpoint {} t={:.1f}", hero->player + 1, target.x,
                target.y, target.z, stage.checkpoint, stage.world.stageClock);
    }
}

}  // namespace

void Stage::autoplayStep() {
    const float dt = world.worldDt;
    autoplayClock += dt;
    if (checkpoint != autoplayCheckpoint) {
        autoplayCheckpoint = checkpoint;
        warpTimer = 0.0f;
        lingerTimer = 0.0f;
    }
    const float linger = autoplayLingerTime();
    if (linger > 0.0f && phase == PhasePlay && world.enemies.empty()) {
        if (lingerTimer < linger) {
            lingerTimer += dt;
            if (lingerTimer >= linger) {
                logInfo("autoplay: lingered {:.1f} s in the clear checkpoint {} t={:.1f}", linger, checkpoint,
                        world.stageClock);
            }
        }
    } else {
        lingerTimer = 0.0f;
    }
    const bool lingering = linger > 0.0f && phase == PhasePlay && world.enemies.empty() && lingerTimer < linger;

    const float warp = autoplayWarpPeriod();
    if (warp > 0.0f && phase == PhasePlay) {
        warpTimer += dt;
        if (warpTimer > warp) {
            warpTimer = warp * 0.5f;
            warpHeroes(*this);
        }
    }

    for (int p = 0; p < 4; ++p) {
        botInputs[p] = PlayerInput{};
        world.playerInputs[p] = &botInputs[p];
        bool hasHero = false;
        for (const Hero* hero : world.heroes) {
            hasHero = hasHero || hero->player == p;
        }
        if (!hasHero && p < world.playerCount) {
            botInputs[p].punch = int(autoplayClock * 4.0f) % 2 == 0;
        }
    }

    const bool replaying = recorder && recorder->replaying();
    for (const std::unique_ptr<Hero>& owned : ownedHeroes) {
        Hero* hero = owned.get();
        if (hero->player < 0 || hero->player > 3) {
            continue;
        }
        if (!replaying) {
            hero->inputOverride = &botInputs[hero->player];
        }
        bool inPlay = false;
        for (const Hero* h : world.heroes) {
            inPlay = inPlay || h == hero;
        }
        if (inPlay && !lingering) {
            autoplayHero(hero, botInputs[hero->player], autoStates[hero->player]);
        }
    }
    if (lingering) {
        runWatch.stillTimer = 0.0f;  // standing in a cleared checkpoint is the wait asked for
    } else {
        autoplayWatchRun();
    }
}

}  // namespace vexa::gameplay
