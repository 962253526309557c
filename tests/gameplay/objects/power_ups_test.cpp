// Power-ups: the reach, what a take gives (points, life, extra lives), the removal of taken
// items, the labels' fade and the draw's highlight and glow records.
#include "pickups_fixture.h"

#include "models/model_data.h"

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

TEST(PowerUps, TheReachCountsHeight) {
    struct Case {
        Vec3 at;
        bool found;
    };
    // The results fit a sum of the absolute offsets, not a straight-line distance. The sums are
    // 1.9, 1.7, 1.75, 1.8 and 1.8, and the limit lies between 1.75 and 1.8. The last case is just
    // 1.27 m away in a straight line and is still out of reach.
    const Case cases[] = {{{1.7f, 0.2f, 0.0f}, false}, {{1.5f, 0.2f, 0.0f}, true}, {{0.0f, 0.0f, 1.75f}, true},
                          {{0.0f, -1.8f, 0.0f}, false}, {{-0.9f, 0.0f, 0.9f}, false}};
    for (const Case& c : cases) {
        Pickups p;
        p.run->powerUps.spawn(2, 41, c.at);
        EXPECT_EQ(p.run->findPowerUp({0, 0, 0}), c.found ? 41 : -1) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
}

TEST(PowerUps, SpawnKeepsTypesAndTheCap) {
    Pickups p;
    LogCapture log;
    // Valid types run from 0 to 9; one past either end adds no item.
    p.run->powerUps.spawn(10, 1, {});
    p.run->powerUps.spawn(-1, 1, {});
    EXPECT_TRUE(p.run->powerUps.items.empty());
    // The 201st spawn meets the cap of 200 and is dropped, so the last item kept is id 199, whose
    // type is 199 % 10 = 9.
    for (int i = 0; i < 201; ++i) {
        p.run->powerUps.spawn(i % 10, i, {1.0f, 0.0f, 2.0f});
    }
    EXPECT_EQ(p.run->powerUps.items.size(), 200u);
    EXPECT_TRUE(log.contains("powerup type 9 (id 199) at (1.0,0.0,2.0)"));
}

TEST(PowerUps, LifeUpToAHundredThenPoints) {
    Pickups p;
    LogCapture log;
    Hero& hero = p.hero();
    hero.life = 95;
    const int points = hero.points;
    // Two items of the same kind at the same spot: the first is taken below full life and the
    // second at full life, where it pays 4000 points instead.
    p.run->powerUps.spawn(6, 7, {});
    p.run->powerUps.spawn(6, 8, {});
    EXPECT_EQ(p.run->takePowerUp(7, hero), 6);
    EXPECT_EQ(hero.life, 100);
    // A gain of life is recorded as negative damage: 95 to 100 gives -5.
    EXPECT_EQ(hero.lastDamage, -5.0f);
    EXPECT_EQ(hero.points, points);
    EXPECT_EQ(p.run->takePowerUp(7, hero), -1);  // already taken
    // Both items lie at the origin, and the search passes over the taken one, though it has not
    // yet been removed.
    EXPECT_EQ(p.run->findPowerUp({}), 8);
    EXPECT_EQ(p.run->takePowerUp(8, hero), 6);
    EXPECT_EQ(hero.life, 100);
    EXPECT_EQ(hero.points, points + 4000);
    EXPECT_EQ(p.run->world.players[hero.player].points, hero.points);
    // Two takes succeeded; the refused repeat of item 7 plays no sound.
    EXPECT_EQ(p.sounds("hlifeup.wav"), 2);
    EXPECT_TRUE(log.contains("powerup 8 taken (type 6)"));
}

TEST(PowerUps, AnExtraLifeAtEachFurther300000) {
    Pickups p;
    Hero& hero = p.hero();
    PlayerSlot& slot = p.run->world.players[hero.player];
    const int lives = slot.lives;
    struct Take {
        int start;  // the score before, -1 as it stands
        int type;
        int lives;  // gained since the start
    };
    // A life is due when a take carries the score past a further multiple of 300000. The first
    // take does so from 299000 and the third from 590000, past 600000; the other takes cross no
    // new multiple. The last column is the running total, not the gain of one take.
    const Take takes[] = {{299000, 0, 1}, {-1, 4, 1}, {590000, 4, 2}, {-1, 3, 2}, {-1, 4, 2}};
    int id = 0;
    for (const Take& t : takes) {
        if (t.start >= 0) {
            // Writing the score directly grants nothing by itself, so the life is earned by the
            // take that follows.
            hero.points = t.start;
        }
        p.run->powerUps.spawn(t.type, id, {});
        EXPECT_EQ(p.run->takePowerUp(id, hero), t.type);
        EXPECT_EQ(slot.lives - lives, t.lives) << "take " << id;
        EXPECT_EQ(slot.points, hero.points);
        ++id;
    }
    EXPECT_EQ(p.sounds("honelife.wav"), 2);
    EXPECT_EQ(p.sounds("hpoints1.wav"), 5);
    hero.points = 0;
    // 900000 points cross three multiples at once, yet the count goes up from 2 to 3 and no
    // further.
    hero.addScore(900000);  // never more than one a call
    EXPECT_EQ(slot.lives - lives, 3);
    hero.addScore(0);       // adds nothing, gives nothing
    EXPECT_EQ(slot.lives - lives, 3);
}

TEST(PowerUps, OneTakenItemLeavesAStep) {
    Pickups p;
    PowerUps& pu = p.run->powerUps;
    pu.spawn(0, 1, {});
    pu.spawn(1, 2, {});
    pu.spawn(2, 3, {});
    ASSERT_EQ(pu.take(p.run->world, 1, p.hero()), 0);
    ASSERT_EQ(pu.take(p.run->world, 2, p.hero()), 1);
    // The second argument is the same time counted in steps of 0.0125 s: 0.49 / 0.0125 = 39.2. At
    // 0.49 s both taken items are just short of their 0.5 s.
    pu.update(0.49f, 39.2f);
    EXPECT_EQ(pu.items.size(), 3u);
    pu.update(0.02f, 1.6f);  // both pass 0.5 s in this step: one leaves
    ASSERT_EQ(pu.items.size(), 2u);
    pu.update(0.02f, 1.6f);  // and the other in the next
    ASSERT_EQ(pu.items.size(), 1u);
    // The item that was never taken outlasts both removals.
    EXPECT_EQ(pu.items[0].id, 3);
}

// The alpha of the only label's first mesh instance.
int labelAlpha(Pickups& p, int labelType) {
    PowerUps& pu = p.run->powerUps;
    const scene::Model& m = *pu.model;
    // Follows the label's node to its mesh and takes the first primitive, whose address then
    // identifies the label among the drawn instances.
    const scene::Primitive* first = &m.meshes[size_t(m.nodes[size_t(pu.labelNodes[labelType])].mesh)].primitives[0];
    // Instances of an earlier draw would otherwise still be found, and a label that is gone could
    // not give -1.
    p.run.services.renderWorld.clear();
    pu.draw(p.run.services.renderWorld);
    for (const render::MeshInstance& instance : p.run.services.renderWorld.meshInstances) {
        if (instance.primitive == first) {
            // The alpha is the top byte of the texture factor.
            return int(instance.material->textureFactor >> 24);
        }
    }
    return -1;
}

TEST(PowerUps, LabelsFadeFromTheirFirstSecond) {
    struct Case {
        int type;
        int alphas[5];  // at 0, 0.5, 1, 1.75 and 2.5 s (-1: gone)
    };
    // After the first second the alpha falls evenly to nothing at 2.5 s: at 1.75 s half of the 1.5
    // s is left, giving 127. During the first second type 0 is held at half and type 7 at full.
    const Case cases[] = {{0, {127, 127, 255, 127, -1}}, {7, {255, 255, 255, 127, -1}}};
    for (const Case& c : cases) {
        Pickups p;
        PowerUps& pu = p.run->powerUps;
        pu.spawn(c.type, 5, {2, 0, 1});
        pu.take(p.run->world, 5, p.hero());
        ASSERT_EQ(pu.labels.size(), 1u);
        // Types above 5 share label 5, so type 7 is looked up there.
        EXPECT_EQ(labelAlpha(p, std::min(c.type, 5)), c.alphas[0]);
        const float steps[4] = {0.5f, 0.5f, 0.75f, 0.75f};
        for (int i = 0; i < 4; ++i) {
            pu.update(steps[i], steps[i] / 0.0125f);
            EXPECT_EQ(labelAlpha(p, std::min(c.type, 5)), c.alphas[i + 1]) << c.type << " step " << i;
        }
        EXPECT_TRUE(pu.labels.empty());
    }
}

TEST(PowerUps, LabelsRiseAndSpin) {
    Pickups p;
    PowerUps& pu = p.run->powerUps;
    pu.spawn(5, 1, {2, 0, 1});
    pu.take(p.run->world, 1, p.hero());
    // Forty steps are 0.5 s, which stays inside the first second, where the rise per step is
    // constant: 40 x 0.025 = 1.0.
    for (int i = 0; i < 40; ++i) {
        pu.update(0.0125f, 1.0f);
    }
    const PowerUpItem& label = pu.labels[0];
    EXPECT_NEAR(label.pos.y, 40 * 0.025f, 1e-4f);  // the first second rises 0.025 a step
    EXPECT_GT(std::fabs(label.transform.m[2]), 0.1f);  // turned about y
}

TEST(PowerUps, LyingItemsAreHighlightedAndGlowByKind) {
    Pickups p;
    PowerUps& pu = p.run->powerUps;
    pu.spawn(3, 1, {1, 0, 2});
    pu.spawn(8, 2, {3, 0, 2});
    render::RenderWorld& out = p.run.services.renderWorld;
    out.clear();
    pu.draw(out);
    ASSERT_FALSE(out.meshInstances.empty());
    for (const render::MeshInstance& instance : out.meshInstances) {
        // An item still lying is drawn with kind 7; once taken, it is drawn with kind 0 as it
        // fades.
        EXPECT_EQ(instance.kind, 7);
    }
    ASSERT_EQ(out.pickupPoints.size(), 2u);
    // A record starts with the item's position and ends with its glow: 1 for type 3 and 2 for type
    // 8.
    EXPECT_EQ(out.pickupPoints[0], (std::array<float, 5>{1, 0, 2, -1, 1}));
    EXPECT_EQ(out.pickupPoints[1], (std::array<float, 5>{3, 0, 2, -1, 2}));
    pu.take(p.run->world, 2, p.hero());
    pu.update(0.1f, 8.0f);
    out.clear();
    pu.draw(out);
    EXPECT_EQ(out.pickupPoints.size(), 1u);  // a taken item fades without a glow
    bool fading = false;
    for (const render::MeshInstance& instance : out.meshInstances) {
        // A taken item fades over the 0.5 s before its removal, so 0.1 s after the take 0.8 of the
        // alpha is left, which is 204.
        fading |= instance.kind == 0 && (instance.material->textureFactor >> 24) == uint32_t(0.8f * 255.0f);
    }
    EXPECT_TRUE(fading);
}

TEST(PowerUps, TheLabelMaterialsFollowTheirTechniques) {
    Pickups p;
    const PowerUps& pu = p.run->powerUps;
    // Must stop the test on failure, since the next line reads the name through this pointer.
    ASSERT_NE(pu.pointsLabel.texture, nullptr);
    EXPECT_EQ(pu.pointsLabel.texture->name, "spheremap.bmp");
    EXPECT_EQ(pu.pointsLabel.technique, "KOVR_1LTGen1Alf");
    EXPECT_TRUE(pu.pointsLabel.sphereMap);
    EXPECT_EQ(pu.lifeLabel.technique, "KOVR_1LAlf");
    EXPECT_EQ(pu.lifeLabel.colorOp, 2);
    EXPECT_EQ(pu.lifeLabel.blend, 2);
    for (int i = 0; i < kPowerUpTypes; ++i) {
        // The node numbers are used as indices into the model's nodes, so a negative one would
        // reach outside the list.
        EXPECT_GE(pu.itemNodes[i], 0) << i;
    }
    for (int i = 0; i < kLabelTypes; ++i) {
        EXPECT_GE(pu.labelNodes[i], 0) << i;
    }
}

}  // namespace
}  // namespace vexa::test
