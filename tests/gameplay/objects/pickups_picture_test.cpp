// A picture of stage1's pick-ups through the classic pipeline: the street with the laid weapons,
// their highlight and ring, a row of power-ups, a rising label and a missile in flight.
#include "stage_picture.h"

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

struct PickupsPicture : StagePicture {
    void SetUp() override {
        StagePicture::SetUp();
        ASSERT_TRUE(stage->loadScene());
        stage->setupProps();
        stage->buildCheckpointGeometry();
        ASSERT_TRUE(stage->powerUps.load(context));
        ASSERT_TRUE(stage->weapons.load(context, stage->world));
    }
    Image draw(const char* name) {
        return picture(name, {5.5f, 1.6f, 4.6f}, {5.5f, 0.2f, 1.5f}, {-0.3f, -1.0f, -0.4f}, [&](render::RenderWorld& world) {
            stage->drawScene(world);
            stage->weapons.draw(world);
            stage->powerUps.draw(world);
        });
    }
};

TEST_F(PickupsPicture, WeaponsPowerUpsALabelAndAMissile) {
    const Image empty = draw("pickups_empty.png");
    for (int type = 0; type < kWeaponTypeCount; ++type) {
        stage->weapons.add(type, type, {3.5f + 0.5f * float(type), 0.0f, 2.2f});
        stage->weapons.items.back().pulse = 0.08f * float(type);
    }
    for (int type = 0; type < kPowerUpTypes; ++type) {
        stage->powerUps.spawn(type, type, {3.3f + 0.45f * float(type), 0.0f, 1.2f});
    }
    stage->weapons.fire(ShotMissile, {3.0f, 1.1f, 2.8f}, {1, 0.1f, 0}, 0.0f, -1);
    const Image laid = draw("pickups_laid.png");
    EXPECT_GT(differing(empty, laid), 3000);
    // A points label a moment after its take.
    stage->powerUps.items[2].taken = true;
    PowerUpItem label;
    label.type = 2;
    label.pos = {4.2f, 0.6f, 1.2f};
    label.transform = stage->powerUps.labelRest[2];
    label.transform.m[12] += label.pos.x, label.transform.m[13] += label.pos.y, label.transform.m[14] += label.pos.z;
    stage->powerUps.labels.push_back(label);
    const Image taken = draw("pickups_label.png");
    EXPECT_GT(differing(laid, taken), 200);
}

}  // namespace
}  // namespace vexa::test
