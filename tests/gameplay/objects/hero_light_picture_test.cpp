// Pictures of the hero's own light in stage1's street through the classic pipeline: max firing
// the pistol with its muzzle flash lit, the same pose once the flash is out, and the yellow light
// of a combo row's last blow.
#include "stage_picture.h"

#include "gameplay/heroes/hero.h"
#include "support/stage/character_steps.h"

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

struct HeroLightPicture : StagePicture {
    PlayerInput input;
    void SetUp() override {
        StagePicture::SetUp();
        streetHero({5.5f, 0.0f, 2.2f}, &input);
        ASSERT_TRUE(stage->weapons.load(context, stage->world));
        stage->world.services = stage.get();
    }
    Hero& hero() { return *stage->world.heroes[0]; }
    // The street a little dimmed, the hero, his weapon and the frame's lights as the stage lists them.
    Image draw(const char* name) {
        return picture(name, {8.0f, 1.4f, 0.4f}, {5.5f, 1.0f, 1.8f}, {-0.3f, -1.0f, -0.4f}, [&](render::RenderWorld& world) {
            world.ambient = {0.2f, 0.2f, 0.25f};
            world.lights[0].diffuse[0] = world.lights[0].diffuse[1] = world.lights[0].diffuse[2] = 0.3f;
            stage->renderLights(world);
            stage->drawScene(world);
            hero().draw(world);
            stage->weapons.draw(world);
        });
    }
};

TEST_F(HeroLightPicture, ThePistolsMuzzleFlashAndAFinisherLight) {
    Hero& h = hero();
    stage->weapons.add(7, 0, h.position);
    WeaponInfo info;
    ASSERT_GE(stage->takeWeapon(0, h, "rHand", &info), 0);
    h.heldWeapon = info.type;
    h.weaponLength = info.length;
    h.ammo = info.ammo;
    input.punch = true;
    stepCharacters(stage->world, 1);
    input.punch = false;
    ASSERT_EQ(h.status, HeroWeaponBlow);
    ClipInfo& clip = h.clipInfo(h.clipIds[ClipWeaponBlow1 + h.weaponAnim]);
    clip.runTime = clip.hitTime;
    h.deliverBlows();
    ASSERT_TRUE(h.lightOn);
    const Image lit = draw("hero_muzzle_light.png");
    for (int i = 0; i < 60 && h.lightOn; ++i) {
        h.lightStep();
    }
    ASSERT_FALSE(h.lightOn);
    const Image out = draw("hero_muzzle_out.png");
    EXPECT_GT(differing(lit, out), 300);

    // A firm-hold row's last blow lights its limb without a landing.
    stage->weapons.items.clear();  // the pistol put away
    stage->weapons.shots.clear();
    h.heldWeapon = -1;
    h.status = HeroWaiting;
    stepCharacters(stage->world, 20);
    const ComboDef& row = h.combos[3];
    h.combo = 3;
    h.comboRowState[3].blow = int(row.blows.size()) - 1;
    h.comboTime = row.blows.back().hit + 0.01f;
    h.lightStep();
    ASSERT_TRUE(h.lightOn);
    const Image finisher = draw("hero_finisher_light.png");
    EXPECT_GT(differing(out, finisher), 300);
}

}  // namespace
}  // namespace vexa::test
