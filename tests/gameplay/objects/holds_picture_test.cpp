// Pictures of holds in stage1's street through the classic pipeline: max holding a thug from the
// front and striking it in the hold, then vaulting over it, and a thrown thug in its tumble.
#include "stage_picture.h"

#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "support/stage/character_steps.h"

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

struct HoldsPicture : StagePicture {
    PlayerInput input;
    void SetUp() override {
        StagePicture::SetUp();
        streetHero({5.5f, 0.0f, 2.2f}, &input);
    }
    Hero& hero() { return *stage->world.heroes[0]; }
    Enemy& thug(const Vec3& at, float facing) {
        EnemySpawn spawn;
        spawn.pos = at;
        spawn.dir = facing;
        spawn.life = 60;
        spawn.behaviour = 1;
        stage->ownedEnemies.push_back(makeEnemy(&stage->world, stage->characterCache.load("thug"), nullptr, spawn));
        stage->world.enemies.push_back(stage->ownedEnemies.back().get());
        stage->ownedEnemies.back()->inactive = 1;
        return *stage->ownedEnemies.back();
    }
    void step(int n) { stepCharacters(stage->world, n); }
    Image draw(const char* name) {
        return picture(name, {9.0f, 1.6f, 1.6f}, {5.5f, 0.8f, 1.6f}, {-0.3f, -1.0f, -0.4f}, [&](render::RenderWorld& world) {
            stage->drawScene(world);
            for (Enemy* e : stage->world.enemies) e->draw(world);
            for (Hero* h : stage->world.heroes) h->draw(world);
        });
    }
};

TEST_F(HoldsPicture, AHoldABlowInItAVaultAndAThrow) {
    Enemy& e = thug({hero().pelvisPosition.x, hero().position.y, hero().pelvisPosition.z - 0.6f}, 3.1416f);
    step(1);
    // The grab step as the hero's own step runs it, with the pose about the origin.
    hero().status = HeroWalking;
    hero().measureEnemies();
    hero().modelOffset = Vec3{0, 0, 0};
    hero().stepGrab();
    hero().modelOffset = hero().position + hero().rootOffset;
    ASSERT_EQ(hero().status, HeroHolding);
    step(30);
    const Image held = draw("holds_held.png");
    input.punch = true;
    step(1);
    input.punch = false;
    step(12);  // the first hook lands
    const Image blow = draw("holds_blow.png");
    EXPECT_GT(differing(held, blow), 300);
    EXPECT_EQ(e.status, Held);
    step(60);  // the row pauses after its first blow
    ASSERT_EQ(hero().combo, -1);
    input.jump = true;
    step(1);
    input.jump = false;
    ASSERT_EQ(hero().holdMove, 0);
    step(30);  // over the thug
    draw("holds_vault.png");
    step(60);
    ASSERT_EQ(hero().status, HeroHolding);
    ASSERT_TRUE(hero().holdFromBehind);
    input.punch = true;  // from behind at rest: the throw of type 3 knocks it forward
    step(1);
    input.punch = false;
    step(25);
    const Image thrown = draw("holds_throw.png");
    EXPECT_EQ(e.status, IsHit);
    EXPECT_GT(differing(held, thrown), 300);
}

}  // namespace
}  // namespace vexa::test
