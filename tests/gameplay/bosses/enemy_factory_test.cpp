// The enemy factory: the class by the description's exact id, a malformed "boss" block passed
// out of the factory and the spawn, and the boss life cap of the spawn.
#include "boss_bench.h"
#include "gameplay/bosses/mrdrug.h"
#include "gameplay/bosses/roger.h"

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// Both the description and the assets are copied before the id changes, so the cached originals
// keep theirs. Everything else in the copy, such as the model, is that of the base.
std::shared_ptr<CharacterAssets> withId(const std::shared_ptr<CharacterAssets>& base, const std::string& id) {
    auto def = std::make_shared<CharacterDef>(*base->def);
    def->id = id;
    auto a = std::make_shared<CharacterAssets>(*base);
    a->def = def;
    return a;
}

TEST(EnemyFactory, TheExactIdPicksTheClass) {
    BossBench bench;
    const auto cj100 = bench.arena.stage->characterCache.load("cj100");
    ASSERT_TRUE(cj100 && cj100->model);
    struct Case {
        const char* id;
        const char* made;  // "cj100", "mrdrug", "roger" or "" for a plain enemy
    };
    // Every case uses cj100's assets, so the id alone can decide the class. A capital letter or an
    // empty id must give a plain enemy, which shows as "" when none of the three casts succeeds.
    for (const Case c : {Case{"cj100", "cj100"}, Case{"Cj100", ""}, Case{"roger", "roger"}, Case{"Roger", ""},
                         Case{"mrdrug", "mrdrug"}, Case{"MrDrug", ""}, Case{"", ""}}) {
        EnemySpawn spawn;
        spawn.behaviour = 5;
        const std::unique_ptr<Enemy> e = makeEnemy(&bench.world(), withId(cj100, c.id), nullptr, spawn);
        ASSERT_TRUE(e);
        const std::string made = dynamic_cast<Cj100*>(e.get())    ? "cj100"
                                 : dynamic_cast<MrDrug*>(e.get()) ? "mrdrug"
                                 : dynamic_cast<Roger*>(e.get())  ? "roger"
                                                                  : "";
        EXPECT_EQ(made, c.made) << c.id;
    }
}

// The fixture: the pack's cj100 with a "boss" that is a number, saved outside the pack and read back.
std::shared_ptr<CharacterAssets> bossIsFive(BossBench& bench, const test::TempDir& dir) {
    const auto base = bench.arena.stage->characterCache.load("cj100");
    json d = base->def->root;
    d["boss"] = 5;
    const auto path = dir / "cj100.json";
    // The temporary stream closes at the end of this statement, so the text is fully written
    // before the next line opens the file to read it.
    std::ofstream(path) << d.dump(1);
    std::ifstream in(path);
    auto a = std::make_shared<CharacterAssets>(*base);
    a->def = readCharacterDef(json::parse(in));
    return a;
}

TEST(EnemyFactory, ABossBlockThatIsNoObjectLeavesTheFactoryAndTheSpawn) {
    BossBench bench;
    test::TempDir dir;
    const auto fixture = bossIsFive(bench, dir);
    EnemySpawn spawn;
    // The message is compared as well as the type, which EXPECT_THROW cannot do. It shows that the
    // error is the json library's own, raised by calling value() on the number 5 and not reworded
    // on the way out.
    try {
        makeEnemy(&bench.world(), fixture, nullptr, spawn);
        FAIL() << "no exception";
    } catch (const json::type_error& e) {
        EXPECT_STREQ(e.what(), "[json.exception.type_error.306] cannot use value() with number");
    }
    Stage& s = *bench.arena.stage;
    // The fixture becomes the last enemy type, hence the index size - 1. The count taken before
    // the spawn proves that a throwing constructor leaves no entry behind in the world's enemy
    // list.
    s.enemyTypes.push_back(fixture);
    const size_t before = s.world.enemies.size();
    EXPECT_THROW(s.spawnEnemy(int(s.enemyTypes.size()) - 1, spawn), json::type_error);
    EXPECT_EQ(s.world.enemies.size(), before);
}

TEST(EnemyFactory, TheBossLifeCapLowersOnlyTheLife) {
    struct Case {
        const char* cap;
        int life;
    };
    // The life becomes the smaller of the cap and the spawn's 40: a cap of 1 gives 1, while 100
    // and 40 leave it at 40. The maximum stays 40 in each case, so anything measured against it is
    // not shifted by the cap.
    for (const Case c : {Case{"1", 1}, Case{"100", 40}, Case{"40", 40}}) {
        test::ScopedEnv env("VEXA_BOSS_LIFE", c.cap);
        BossBench bench;
        Stage& s = *bench.arena.stage;
        const int type = s.enemyTypeIndex("cj100");
        ASSERT_GE(type, 0);
        EnemySpawn spawn;
        spawn.life = 40;
        spawn.behaviour = 5;
        Enemy* e = s.spawnEnemy(type, spawn);
        ASSERT_NE(dynamic_cast<Cj100*>(e), nullptr);
        EXPECT_EQ(e->life, c.life) << c.cap;
        EXPECT_EQ(e->maxLife, 40);
    }
}

}  // namespace
}  // namespace vexa::gameplay
