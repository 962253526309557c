// The HUD's panels, enemy bars and portraits, drawn headless into the frame's 2D quads.
#include "core/assets/assets.h"
#include "gameplay/objects/stage_hud.h"
#include "gl/texture.h"
#include "hud_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

// The folder goes into the services' options before the stage is built, because the tests
// afterwards call hud.load on that same services context and expect it to find the overlay's
// pictures there.
HeadlessStage::Options withOverlay(const std::filesystem::path& folder) {
    HeadlessStage::Options options;
    options.services.overlayFolder = folder;
    options.players = 0;  // the tests add heroes of the pack's descriptions
    return options;
}

// The corners run top left, bottom left, bottom right, top right, so points 0 and 2 lie on a
// diagonal and the difference of their x is the width.
float width(const render::Quad2D& q) { return q.points[2].x - q.points[0].x; }

TEST(StageHud, WithoutOverlayThePictureAndFontsAndNoPortraits) {
    HeadlessStage run;
    StageHud& hud = run->hud;
    hud.load(run.services.context);
    ASSERT_NE(hud.panels, nullptr);
    EXPECT_EQ(hud.fontNormal.atlas, hud.panels);
    // A small letter takes 0.6 of its height of 8, so each one moves the text on by 4.8 units.
    EXPECT_FLOAT_EQ(hud.fontSmall.advance, 0.6f * 8.0f);
    EXPECT_EQ(hud.panels2001, nullptr);
    EXPECT_TRUE(hud.portraits.empty());
    EXPECT_TRUE(listPortraitFiles(run.services.context).empty());
}

// The HUD has columns 160 units apart. Player index 1 therefore gets its portrait at 4 + 160 =
// 164, and the same rule puts index 2 at 324 in the portrait test below.
TEST(StageHud, PlayerTwosPanelLaysOutItsColumn) {
    HeadlessStage run;
    StageHud& hud = run->hud;
    hud.load(run.services.context);
    Hero* hero = addHero(run, "alfred", 1, "alfred.bmp");
    hero->points = 1250;
    render::RenderWorld world;
    // The last argument is the number of lives and comes out as the text "X3".
    hud.drawHeroPanel(world, *hero, 3);
    // The name at 196, the lives at 302 (small), the points at 252: alfred's "hudPointsX" puts
    // them a letter after the end of his name, so the two stand apart.
    EXPECT_TRUE(holdsText(world.quads, 0, hudText(hud, "Alfred", 196, 30, 0, kHudWhite, 1)));
    EXPECT_TRUE(holdsText(world.quads, 6, hudText(hud, "X3", 302, 16, 1, kHudWhite, 1)));
    EXPECT_TRUE(holdsText(world.quads, 8, hudText(hud, "1250", 252, 30, 0, kHudWhite, 1)));
    // Quad 5 is the last letter of the name and quad 8 the first digit of the points, as the two
    // glyphs of "X3" lie between them. More than 4 units must stay free.
    EXPECT_LT(world.quads[5].points[2].x + 4.0f, world.quads[8].points[0].x);
    ASSERT_EQ(world.quads.size(), 15u);  // 12 glyphs, two bar parts, the portrait
    const render::Quad2D& portrait = world.quads[14];
    EXPECT_EQ(portrait.texture, hero->skin);
    EXPECT_FLOAT_EQ(portrait.points[0].x, 164.0f);
    EXPECT_FLOAT_EQ(portrait.points[2].x, 194.0f);
    // The texture is the hero's whole skin, so the texture coordinates have to cut the face out of
    // it. A change to them shows another part of the skin.
    EXPECT_FLOAT_EQ(portrait.uvs[0].x, 0.7617f);
    EXPECT_FLOAT_EQ(portrait.uvs[2].y, 0.2187f);
    for (size_t i = 0; i < world.quads.size(); ++i) {
        const render::Quad2D& q = world.quads[i];
        EXPECT_FLOAT_EQ(q.anchor, 1.0f / 3.0f);
        if (i >= 12) {  // the HUD's own quads: no flag set
            // Adding the four fields lets one comparison cover them all. The first 12 quads are
            // glyphs and are passed over.
            EXPECT_EQ(q.alphaTest + q.nearest + q.textFlag + q.kind, 0);
        }
    }
}

TEST(StageHud, TheLifeBarFillsByLifeAndTheDamageStillShown) {
    struct Case {
        int life;
        float lastDamage;
        float filled;
    };
    // The bar is 105 units long for a life of 100, and damage not yet drained counts as life: 60 +
    // 15 = 75 gives 0.75 * 105 = 78.75. With no life and no damage the full part has width 0 but
    // is still emitted.
    for (const Case& c : {Case{100, 0.0f, 105.0f}, Case{60, 15.0f, 78.75f}, Case{0, 0.0f, 0.0f}}) {
        HeadlessStage run;
        StageHud& hud = run->hud;
        hud.load(run.services.context);
        Hero* hero = addHero(run, "max", 0, "max.bmp");
        hero->life = c.life;
        hero->lastDamage = c.lastDamage;
        render::RenderWorld world;
        hud.drawHeroPanel(world, *hero, 2);
        // The panel ends with the full part, the empty part and the portrait. Counting from the
        // end keeps these indices right whatever the number of glyphs before them.
        const size_t n = world.quads.size();
        const render::Quad2D& full = world.quads[n - 3];
        const render::Quad2D& empty = world.quads[n - 2];
        const float g = c.filled / 105.0f;
        EXPECT_FLOAT_EQ(full.points[0].x, 36.0f) << c.life;
        EXPECT_NEAR(width(full), c.filled, 1e-4f) << c.life;
        EXPECT_NEAR(width(empty), 105.0f - c.filled, 1e-4f) << c.life;
        // The full part ends and the empty part begins at the same place in the picture, so the
        // seam does not show. At g = 0.75 that is 0.75 * 130 / 256 = 0.381.
        EXPECT_NEAR(full.uvs[2].x, g * 130.0f / 256.0f, 1e-6f);
        EXPECT_NEAR(empty.uvs[0].x, g * 130.0f / 256.0f, 1e-6f);
        // The right end of the empty part is fixed at 132 / 256 and does not move with g, so it
        // lies slightly beyond the 130 pixels that the fraction is scaled by.
        EXPECT_FLOAT_EQ(empty.uvs[2].x, 0.5156f);
        EXPECT_FLOAT_EQ(full.points[0].y, 8.0f);
        EXPECT_FLOAT_EQ(full.points[1].y, 18.0f);
        EXPECT_EQ(full.texture, hud.panels);
        EXPECT_EQ(full.blend, 0);
    }
}

// A maximum life of 100 in 4 segments makes one segment 25. A life of 40 shows one star, and 40 -
// 25 = 15 is left for the bar.
TEST(StageHud, AnEnemyOfFourSegmentsShowsStarsAndOneSegment) {
    struct Case {
        float lastDamage;     // before the draw
        float filled;         // of the 25-unit bar
        float drainedTo;      // after the draw
    };
    // One draw drains 0.3 of the damage: 5 becomes 4.7 and the bar shows 15 + 4.7 = 19.7. A damage
    // of 20 would overflow the segment, so it is cut to the 10 that still fit and the bar is full
    // at 25.
    for (const Case& c : {Case{0.0f, 15.0f, 0.0f}, Case{5.0f, 19.7f, 4.7f}, Case{20.0f, 25.0f, 10.0f}}) {
        HeadlessStage run;
        StageHud& hud = run->hud;
        hud.load(run.services.context);
        ASSERT_TRUE(run.spawnThugs(1));
        Enemy& thug = *run->world.enemies[0];
        // The numbers of the cases hold for four segments, so a pack with another count stops the
        // test here.
        ASSERT_EQ(thug.def().lifeBar.segments, 4);
        thug.life = 40;
        thug.maxLife = 100;
        thug.lastDamage = c.lastDamage;
        thug.lifeBarX = 160;
        thug.lifeBarTimer = 2.5f;
        render::RenderWorld world;
        // Drawing also advances the enemy's own state: it drains lastDamage by the frame time
        // times the rate. 0.0125 s at rate 1 takes 0.3, and rate 2 in the next test takes 0.6.
        hud.drawEnemyBar(world, thug, 0.0125f, 1.0f);
        EXPECT_NEAR(thug.lastDamage, c.drainedTo, 1e-4f);
        // h = 25: one star of 40 / 26 at x + 95 on the stars' row, A = 15.
        EXPECT_TRUE(holdsText(world.quads, 0, hudText(hud, "THUG", 190, 55, 1, kHudWhite, 1)));
        EXPECT_TRUE(holdsText(world.quads, 4, hudText(hud, "*", 255, thug.def().lifeBar.starsY, 1, kHudWhite, 1)));
        // Four letters, one star, the two bar parts and the face, in that order; the indices below
        // rely on it.
        ASSERT_EQ(world.quads.size(), 8u);
        const render::Quad2D& full = world.quads[5];
        const render::Quad2D& empty = world.quads[6];
        EXPECT_FLOAT_EQ(full.points[0].x, 190.0f);
        EXPECT_NEAR(width(full), c.filled, 1e-4f);
        EXPECT_FLOAT_EQ(empty.points[2].x, 215.0f);  // f + h
        EXPECT_FLOAT_EQ(full.points[0].y, 39.0f);
        EXPECT_FLOAT_EQ(full.points[1].y, 47.0f);
        const render::Quad2D& face = world.quads[7];
        EXPECT_EQ(face.texture, thug.skin);
        EXPECT_FLOAT_EQ(face.points[0].x, 164.0f);
        EXPECT_FLOAT_EQ(face.points[1].y, 62.0f);
        for (const render::Quad2D& q : world.quads) {
            EXPECT_FLOAT_EQ(q.anchor, 1.0f / 3.0f);
        }
    }
}

TEST(StageHud, AnEnemyOfOneSegmentShowsItsWholeLife) {
    HeadlessStage run;
    StageHud& hud = run->hud;
    hud.load(run.services.context);
    ASSERT_TRUE(run.spawnThugs(1));
    Enemy& thug = *run->world.enemies[0];
    // The description is copied before it is changed, then the copy is put into the enemy's
    // assets, where the assertion on def() above found four segments. The loaded description
    // itself stays as it was.
    auto plain = std::make_shared<CharacterDef>(thug.def());
    plain->lifeBar.segments = 1;
    thug.assets->def = plain;
    thug.life = 30;
    thug.maxLife = 50;
    thug.lastDamage = 10.0f;
    // Zero is a real position, that of the first column. A hidden bar has -1 instead.
    thug.lifeBarX = 0;
    thug.lifeBarTimer = 1.0f;
    render::RenderWorld world;
    hud.drawEnemyBar(world, thug, 0.0125f, 2.0f);
    ASSERT_EQ(world.quads.size(), 7u);  // no stars
    // 30 + 10 - 0.6 = 39.4, one unit of width for each point of life.
    EXPECT_NEAR(width(world.quads[4]), 39.4f, 1e-4f);  // life + the damage drained by 0.6
    // The right end is 0 + 31 + 50, one unit further than the x + 30 + h of the segmented bar.
    EXPECT_FLOAT_EQ(world.quads[5].points[2].x, 81.0f);  // x + 31 + maxLife
    EXPECT_NEAR(world.quads[4].uvs[2].x, 39.4f / 50.0f * 130.0f / 256.0f, 1e-6f);
}

TEST(StageHud, TheBarShowsForTwoAndAHalfSecondsAfterTheLastHit) {
    HeadlessStage run;
    StageHud& hud = run->hud;
    hud.load(run.services.context);
    ASSERT_TRUE(run.spawnThugs(2));
    Enemy* a = run->world.enemies[0];
    Enemy* b = run->world.enemies[1];
    Hero* hero = addHero(run, "max", 1, "max.bmp");
    // The bar's timer runs down inside drawEnemyBar, so drawing is what lets time pass here. At
    // 0.0125 s a draw, 80 draws make a second.
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            render::RenderWorld world;
            for (Enemy* e : run->world.enemies) hud.drawEnemyBar(world, *e, 0.0125f, 1.0f);
        }
    };
    hero->showLifeBarOf(a);
    EXPECT_EQ(a->lifeBarX, 160);
    frames(160);  // 2 s
    // The second hit has to restart the 2.5 s. Counted from the first hit the bar would be gone by
    // the next check, which comes 352 draws or 4.4 s after it.
    hero->showLifeBarOf(a);  // hit again
    frames(192);  // 2.4 s after it
    EXPECT_EQ(a->lifeBarX, 160);
    frames(16);   // 2.6 s
    EXPECT_EQ(a->lifeBarX, -1);

    hero->showLifeBarOf(a);
    // A hero has one bar at a time: naming b takes the bar away from a at once, without waiting
    // for the timer of a.
    hero->showLifeBarOf(b);
    EXPECT_EQ(a->lifeBarX, -1);
    EXPECT_EQ(b->lifeBarX, 160);
    render::RenderWorld world;
    hud.drawEnemyBar(world, *a, 0.0125f, 1.0f);
    EXPECT_TRUE(world.quads.empty());
}

TEST(StageHud, TheOverlaysPortraitFilesAndTheirKeys) {
    HeadlessStage run(withOverlay(packHudOverlay()));
    const std::vector<std::string> files = listPortraitFiles(run.services.context);
    // Compared as sets, so the order in which the folder lists its files does not matter.
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()),
              (std::set<std::string>{"portrait_max.png", "portrait_lisa2.png"}));  // not Portrait_Max.png
    StageHud& hud = run->hud;
    hud.load(run.services.context);
    ASSERT_EQ(hud.portraits.size(), 2u);
    // The key is what stands between "portrait_" and ".png".
    gl::Texture* max = hud.portraits.at("max");
    ASSERT_NE(max, nullptr);
    ASSERT_NE(hud.portraits.at("lisa2"), nullptr);
    struct Case {
        const char* skin;
        gl::Texture* portrait;
    };
    // The skin's folder, extension, capitals and trailing digits are dropped before the lookup, so
    // "textures/max12.png" asks for "max". "lisa2.bmp" asks for "lisa", which is no key here, and
    // finds nothing.
    for (const Case& c : {Case{"max.bmp", max}, Case{"max2.bmp", max}, Case{"Max.tga", max},
                          Case{"textures/max12.png", max}, Case{"lisa2.bmp", nullptr}, Case{"lisa.bmp", nullptr},
                          Case{"alfred.bmp", nullptr}}) {
        gl::Texture skin;
        skin.name = c.skin;
        EXPECT_EQ(hud.portraitFor(&skin), c.portrait) << c.skin;
    }
    EXPECT_EQ(hud.portraitFor(nullptr), nullptr);

    // A portrait stands in for the skin's own face, over a larger square, blended.
    render::RenderWorld world;
    // The skin's name leads to the portrait of max. Index 2 puts the plain face at 324, and the
    // portrait's larger square starts 5.15 further left.
    hud.drawPortrait(world, run.services.textures->get("max.bmp"), 2);
    ASSERT_EQ(world.quads.size(), 1u);
    EXPECT_EQ(world.quads[0].texture, max);
    EXPECT_FLOAT_EQ(world.quads[0].points[0].x, 324.0f - 5.15f);
    EXPECT_FLOAT_EQ(world.quads[0].points[2].y, 37.63f);
    EXPECT_EQ(world.quads[0].blend, 2);
}

TEST(StageHud, AnOverlayFolderWithoutTexturesListsNothing) {
    // Declared before the stage, so the folder is removed after the stage that was given it has
    // gone.
    TempDir empty;
    HeadlessStage run(withOverlay(empty.path()));
    EXPECT_TRUE(listPortraitFiles(run.services.context).empty());
}

TEST(StageHud, TheClassicLookWithAReplacedPictureUsesThe2001PictureAndNoPortraits) {
    struct Case {
        const char* pipeline;
        bool classic;
    };
    // Both runs load the same two pictures. The pipeline's name alone decides which of them the
    // frame uses, and any name other than "classic" would do for the second case.
    for (const Case& c : {Case{"classic", true}, Case{"loading", false}}) {
        HeadlessStage run(withOverlay(packHudOverlay()));
        run.services.settings.renderPipeline = c.pipeline;
        StageHud& hud = run->hud;
        hud.load(run.services.context);
        ASSERT_NE(hud.panels2001, nullptr);
        EXPECT_NE(hud.panels2001, hud.panels);
        EXPECT_EQ(hud.font2001Normal.atlas, hud.panels2001);
        Hero* hero = addHero(run, "max", 0, "max.bmp");
        run->phase = PhasePlay;
        run.draw();
        EXPECT_EQ(hud.classicLook, c.classic) << c.pipeline;
        const std::vector<render::Quad2D>& quads = run.services.renderWorld.quads;
        // The checks below index from both ends, so a shorter list has to stop the test first.
        ASSERT_GE(quads.size(), 3u);
        gl::Texture* picture = c.classic ? hud.panels2001 : hud.panels;
        EXPECT_EQ(quads[0].texture, picture) << c.pipeline;              // the name's first glyph
        EXPECT_EQ(quads[quads.size() - 2].texture, picture) << c.pipeline;  // the bar
        // The portrait comes last. The classic look takes the face from the hero's skin although a
        // portrait for "max" is loaded.
        EXPECT_EQ(quads.back().texture, c.classic ? hero->skin : hud.portraits.at("max")) << c.pipeline;
    }
}

// The classic look needs the pipeline's name and a second picture. This overlay brings portraits
// but no picture, so the setting alone changes nothing.
TEST(StageHud, WithoutAReplacedPictureTheClassicLookStaysOff) {
    HeadlessStage run(withOverlay(packOverlay()));
    run.services.settings.renderPipeline = "classic";
    run->hud.load(run.services.context);
    EXPECT_EQ(run->hud.panels2001, nullptr);
    EXPECT_EQ(run->hud.portraits.size(), 2u);
    run->phase = PhasePlay;
    run.draw();
    EXPECT_FALSE(run->hud.classicLook);
}

}  // namespace
}  // namespace vexa::test
