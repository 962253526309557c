// The enemies as the bot meets them in a playable stage: stage6b played through by the bot,
// headless, with two seeds. The logs show what makes each kind distinct: the brutes and gunners
// walk in and their entrances end; the stick fighter fetches the stick laid by it and its swing
// lands on a hero (the weapon blow, id 10); a gunner opens fire; a thug's counter lands on the
// hero as its model's one-sphere punch; a knocked-down brute rises with its flip-rise, airborne
// and landing.
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

constexpr int kStepCap = 36000;  // 10 minutes of 1/60 s steps
constexpr int kGunnerBullet = 1;  // the gunners' shot type (the bosses fire others)
// The counter's model sphere as the model's hits deliver it: (counter blow id 9 + 96) x 16 + 1000.
constexpr int kCounterSphereBlow = (9 + 96) * 16 + 1000;

struct BotRun {
    std::string log;
    int shotSteps = 0;        // steps in which the stage's shot list grew
    int thugCounterHits = 0;  // steps in which a countering thug's sphere took a hero's life
    int gunnerShots = 0;       // bullets fired by gunners
    int shotsAlongFacing = 0;  // of those, the ones flying within 20 degrees of the shooter's facing
};

// Whether a level direction lies within 20 degrees of a unit forward direction.
bool alongFacing(const Vec3& flat, const Vec3& forward) {
    const Vec3 d = flat.normalized();
    return d.x * forward.x + d.z * forward.z > std::cos(0.35f);
}

// Counts the gunners' bullets fired since the last call (by their running numbers), and those
// that fly the way their shooter faces: (0, 0, 1) turned by the facing f.
void countGunnerShots(const gameplay::Weapons& weapons, int& lastSerial, BotRun& out) {
    for (const gameplay::Shot& shot : weapons.shots) {
        if (shot.serial <= lastSerial) continue;
        lastSerial = std::max(lastSerial, shot.serial);
        if (shot.shooterPlayer >= 0 || shot.type != kGunnerBullet) continue;
        ++out.gunnerShots;
        const Vec3 forward(-std::sin(shot.shooterFacing), 0.0f, -std::cos(shot.shooterFacing));
        const Vec3 flat(shot.dir.x, 0.0f, shot.dir.z);
        out.shotsAlongFacing += alongFacing(flat, forward);
    }
}

bool thugCountering(const gameplay::Stage& stage) {
    for (const gameplay::Enemy* e : stage.world.enemies) {
        if (e->def().id == "thug" && e->status == gameplay::Reacting) return true;
    }
    return false;
}

// Heroes whose life went down in the last step to the counter's sphere while a thug counters.
int thugCounterHits(const gameplay::Stage& stage, const std::vector<int>& lifeBefore) {
    if (!thugCountering(stage)) return 0;
    int hits = 0;
    for (size_t i = 0; i < stage.world.heroes.size() && i < lifeBefore.size(); ++i) {
        const gameplay::Hero& h = *stage.world.heroes[i];
        hits += h.life < lifeBefore[i] && h.lastBlowId == kCounterSphereBlow;
    }
    return hits;
}

BotRun playStage6b(const char* seed) {
    SCOPED_TRACE(std::string("seed ") + seed);
    ScopedEnv autoplay("VEXA_AUTOPLAY", "1");
    ScopedEnv players("VEXA_PLAYERS", "max");
    ScopedEnv fixedSeed("VEXA_SEED", seed);
    ScopedEnv blowTrace("VEXA_TRACE_EHIT", "1");
    LogCapture log;
    HeadlessStage::Options options;
    options.stage = "stage6b";
    options.load = true;
    options.services.audio = false;
    HeadlessStage run(options);
    BotRun out;
    EXPECT_TRUE(run.loaded);
    if (!run.loaded) return out;
    int steps = 0;
    int lastSerial = 0;
    while (steps < kStepCap && !run->ended && !run.services.context.quit) {
        const size_t shots = run->weapons.shots.size();
        std::vector<int> life;
        for (const gameplay::Hero* h : run->world.heroes) life.push_back(h->life);
        run.step(1, 1.0f / 60.0f);
        out.shotSteps += run->weapons.shots.size() > shots;
        countGunnerShots(run->weapons, lastSerial, out);
        out.thugCounterHits += thugCounterHits(*run, life);
        ++steps;
    }
    out.log = log.text();
    EXPECT_TRUE(run->ended) << steps;
    EXPECT_EQ(out.log.find("autoplay FAILED"), std::string::npos);
    return out;
}

bool has(const std::string& text, const std::string& line, size_t from = 0) {
    return text.find(line, from) != std::string::npos;
}

TEST(EnemyBotRun, Stage6bShowsEntrancesAFetchedWeaponLandingGunfireCountersAndTheFlipRise) {
    const std::vector<BotRun> runs = {playStage6b("1"), playStage6b("3")};
    for (const BotRun& r : runs) {
        EXPECT_TRUE(has(r.log, "enemy brute entrance ends at ("));
        EXPECT_TRUE(has(r.log, "enemy gunner entrance ends at ("));
        // The stick fighter takes the stick, swings it and the swing lands: the hero's hit line
        // of the weapon blow follows the attack line.
        const size_t taken = r.log.find("enemy nox takes weapon 62 type 1");
        ASSERT_NE(taken, std::string::npos);
        const size_t swing = r.log.find("enemy nox attack weapon", taken);
        ASSERT_NE(swing, std::string::npos);
        EXPECT_TRUE(has(r.log, "hero hit: power 6 blow 10 ", swing));
        EXPECT_TRUE(has(r.log, "enemy gunner attack gun"));
        EXPECT_GT(r.shotSteps, 0);
        // The gunners' bullets fly at the hero they face, not across their bodies.
        EXPECT_GT(r.gunnerShots, 0);
        EXPECT_EQ(r.shotsAlongFacing, r.gunnerShots);
    }
    // A brute rises with its flip-rise from the knock-downs the fight gives it: in one of the
    // two runs at least, airborne and then landing.
    int flipRises = 0;
    for (const BotRun& r : runs) {
        const size_t airborne = r.log.find("enemy brute flip-rise airborne: t ");
        flipRises += airborne != std::string::npos && has(r.log, "enemy brute flip-rise lands: t ", airborne);
    }
    EXPECT_GT(flipRises, 0);
    // A counter answers a run of hits, which not every fight gives: one of the two runs. A
    // thug's lands on the hero with the model's single power-6 sphere, where the description
    // names two fists of power 10: the blow trace's line offers one source, the hit line follows.
    const std::string both = runs[0].log + runs[1].log;
    const std::string id = std::to_string(kCounterSphereBlow);
    const size_t landed = both.find("hero hit: power 6 blow " + id + " ");
    ASSERT_NE(landed, std::string::npos);
    const size_t offered = both.rfind(" blow=" + id + " gate=1 ", landed);
    ASSERT_NE(offered, std::string::npos);
    EXPECT_EQ(both.substr(both.find(" sources ", offered), 11), " sources 1\n");
    EXPECT_GT(runs[0].thugCounterHits + runs[1].thugCounterHits, 0);
}

}  // namespace
}  // namespace vexa::test
