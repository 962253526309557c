// The enemies as the bot meets them in a playable stage: stage6b played through by the bot,
// headless, with two seeds. The logs show what makes each kind distinct: the brutes and gunners
// walk in and their entrances end; the stick fighter fetches the stick laid by it and its swing
// lands on a hero (the weapon blow, id 10); a gunner opens fire; a thug's or a brute's counter
// strikes as its model's one-sphere punch (the blow trace's lines of the counter's id 9); a
// knocked-down brute rises with its flip-rise, airborne and landing.
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::test {
namespace {

constexpr int kStepCap = 36000;  // 10 minutes of 1/60 s steps

struct BotRun {
    std::string log;
    int shotSteps = 0;  // steps in which the stage's shot list grew
};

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
    while (steps < kStepCap && !run->ended && !run.services.context.quit) {
        const size_t shots = run->weapons.shots.size();
        run.step(1, 1.0f / 60.0f);
        out.shotSteps += run->weapons.shots.size() > shots;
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
        const size_t airborne = r.log.find("enemy brute flip-rise airborne: t ");
        ASSERT_NE(airborne, std::string::npos);
        EXPECT_TRUE(has(r.log, "enemy brute flip-rise lands: t ", airborne));
    }
    // A counter answers a run of hits, which not every fight gives: one of the two runs. It
    // strikes with the model's single sphere, where the description names two fists.
    const std::string both = runs[0].log + runs[1].log;
    const size_t counter = both.find(" blow=9 gate=1 ");
    ASSERT_NE(counter, std::string::npos);
    EXPECT_EQ(both.substr(both.find(" sources ", counter), 11), " sources 1\n");
}

}  // namespace
}  // namespace vexa::test
