// The menu's set, gauge and hero preview loaded from the content pack (and copies of it) with a
// GL context, as the menu loads them.
#include "frontend/material_overrides.h"
#include "frontend/menu/hero_preview.h"
#include "frontend/menu/menu_gauge.h"
#include "frontend/menu/options_scene.h"

#include "core/assets/assets.h"
#include "core/assets/shared_files.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::frontend {
namespace {

namespace fs = std::filesystem;

// A run's services over an asset folder: the pack's, or a copy made by the test.
struct MenuSet : test::GlTest {
    // The cache is built on a plain pointer to these assets, so they must outlive it. Members die
    // in reverse order, which is why the cache is declared after them.
    std::unique_ptr<Assets> assets;
    std::unique_ptr<gl::TextureCache> textures;
    GameContext context;

    void SetUp() override {
        test::GlTest::SetUp();
        use(test::packAssets());
    }
    void TearDown() override {
        // Prefetched models are shared between tests, so they are dropped here, before the cache
        // and the GL teardown.
        scene::Model::clearPrefetched();
        textures.reset();
        test::GlTest::TearDown();
    }
    // Switches the fixture to another asset folder. The old cache goes first because it points at
    // the old assets, and the context is pointed at the new pair at the end, so a scene or hero
    // must be loaded after this call.
    void use(const fs::path& root) {
        textures.reset();
        assets = std::make_unique<Assets>();
        ASSERT_TRUE(assets->load(root));
        textures = std::make_unique<gl::TextureCache>(assets.get());
        context.assets = assets.get();
        context.textures = textures.get();
    }
    // A copy of the pack's assets without the given files.
    fs::path copyWithout(const test::TempDir& dir, const std::vector<std::string>& left) {
        const fs::path root = dir / "assets";
        fs::copy(test::packAssets(), root, fs::copy_options::recursive);
        // fs::remove does not fail on an absent file, so a name has to match the pack's path
        // exactly to have any effect.
        for (const std::string& file : left) fs::remove(root / file);
        return root;
    }
};

TEST_F(MenuSet, ThePacksSetLoadsEveryNode) {
    // The capture has to exist before load(), since the checks below read what load() logs.
    test::LogCapture log;
    OptionsScene scene;
    scene.load(context);
    EXPECT_TRUE(log.contains("menu: players bar 5 sides, 4 players"));
    EXPECT_TRUE(log.contains("menu: controls bar 5 sides, 4 players"));
    // "has no" is part of the warning for a missing node, so one search covers every node of the
    // set.
    EXPECT_FALSE(log.contains("has no"));
    ASSERT_EQ(scene.tweens.size(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_GE(scene.tweens[i].node, 0) << i;
    EXPECT_FALSE(scene.tweens[DoorTopObject].hidden);
    EXPECT_FALSE(scene.tweens[TitleObject].hidden);
    EXPECT_TRUE(scene.tweens[DoorRightObject].hidden);
    EXPECT_NEAR(scene.tweens[PlayersBarObject].angle.z, 3.14159265f, 1e-6f);
    // The full-size distance; with the tween scale at 0.5 the left door's becomes 1.15, as the
    // next test checks.
    EXPECT_FLOAT_EQ(scene.tweens[DoorRightObject].xPlus, 2.3f);
    EXPECT_TRUE(scene.tweens[TitleObject].pendulum);
    EXPECT_GE(scene.knobNode, 0);
    EXPECT_GE(scene.houseNode, 0);
}

TEST_F(MenuSet, TwoPlayersTakeTheThreeSidedBars) {
    // Both values are read during load(), so they are set before it.
    context.maxPlayers = 2;
    context.menuTweenScale = 0.5f;
    test::LogCapture log;
    OptionsScene scene;
    scene.load(context);
    EXPECT_TRUE(log.contains("menu: players bar 3 sides, 2 players"));
    EXPECT_TRUE(log.contains("menu: controls bar 3 sides, 2 players"));
    ASSERT_TRUE(scene.playersBar.model);
    // The three-sided bar is a model of its own with its own drawer and node, while the first bar
    // still draws from the options model.
    EXPECT_EQ(&scene.drawerOf(PlayersBarObject), &scene.playersBar.drawer);
    EXPECT_EQ(&scene.drawerOf(FirstBarObject), &scene.optionsDrawer);
    EXPECT_EQ(scene.tweens[PlayersBarObject].node, scene.playersBar.node);
    // Half of 2.3, with the sign of the left side.
    EXPECT_FLOAT_EQ(scene.tweens[DoorLeftObject].xMinus, -1.15f);
    EXPECT_FLOAT_EQ(scene.tweens[DoorLeftObject].scale, 0.5f);
}

TEST_F(MenuSet, WithoutOptionsTheObjectsDrawNothing) {
    test::TempDir dir;
    use(copyWithout(dir, {"models/x/options.glb"}));
    test::LogCapture log;
    OptionsScene scene;
    scene.load(context);
    EXPECT_TRUE(log.contains("menu: options.glb missing"));
    // Nine set objects and the five street and knob nodes, one warning each.
    EXPECT_EQ(log.count("menu: options.x has no '"), 15u);
    ASSERT_EQ(scene.tweens.size(), 10);
    // -1 marks an object without a node; whoever draws the set has to skip it.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(scene.tweens[i].node, -1) << i;
}

TEST_F(MenuSet, TheTitleShotNeedsThreeNumbers) {
    const struct {
        const char* value;
        bool shot;
    } cases[] = {{"0,0,1", true}, {"0,0", false}, {"", false}};
    // A shot needs all three numbers: two numbers or an empty value leave the title swinging. The
    // pendulum is the opposite of titleShot in each case.
    for (const auto& c : cases) {
        test::ScopedEnv env("VEXA_TITLE_SHOT", c.value);
        OptionsScene scene;
        scene.load(context);
        EXPECT_EQ(scene.titleShot, c.shot) << c.value;
        EXPECT_EQ(scene.tweens[TitleObject].pendulum, !c.shot) << c.value;
    }
}

TEST_F(MenuSet, GaugesTurnTheirNeedleAndLightUp) {
    MenuGauge gauge;
    gauge.load(context);
    ASSERT_TRUE(gauge.model);
    render::RenderWorld world;
    MaterialOverrides overrides;
    // The two rows take opposite ends: value 0 with full highlight, and value 1 with none.
    std::vector<GaugeRow> rows(2);
    rows[0].y = 120;
    rows[0].value = 0.0f;
    rows[0].highlight = 1.0f;
    rows[1].y = 200;
    rows[1].value = 1.0f;
    rows[1].highlight = 0.0f;
    gauge.submit(world, rows, overrides);
    // Each row adds three instances in the order body, dial, needle, so row 0 has 0 to 2 and row 1
    // has 3 to 5. The indices below rest on that order.
    ASSERT_EQ(world.meshInstances.size(), 6u);
    for (const render::MeshInstance& m : world.meshInstances) EXPECT_EQ(m.kind, 6);
    const render::MeshInstance& body0 = world.meshInstances[0];
    // Highlight raises the body's diffuse from 0.8 to 1.0 and its emissive from 0.12 to 0.2; the
    // dial's emissive goes from 0.24 to 0.55.
    EXPECT_FLOAT_EQ(body0.material->diffuse[0], 1.0f);
    EXPECT_NEAR(body0.material->emissive[0], 0.2f, 1e-6f);
    EXPECT_NEAR(world.meshInstances[1].material->emissive[0], 0.55f, 1e-6f);
    const render::MeshInstance& body1 = world.meshInstances[3];
    EXPECT_FLOAT_EQ(body1.material->diffuse[0], 0.8f);
    EXPECT_NEAR(body1.material->emissive[0], 0.12f, 1e-6f);
    EXPECT_NEAR(world.meshInstances[4].material->emissive[0], 0.24f, 1e-6f);
    // Element 14 is the z of the translation in these column-major matrices.
    EXPECT_FLOAT_EQ(body0.world[14], -1.14f);
    // The needle: at rest for 0, three quarters of a turn about z for 1.
    const Mat4& rest = world.meshInstances[2].world;
    const Mat4& full = world.meshInstances[5].world;
    EXPECT_FLOAT_EQ(rest[0], body0.world[0]);
    // At 270 degrees the cosine is 0 and the sine is -1. The absolute value below leaves the
    // direction of the turn open.
    EXPECT_NEAR(full[0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(full[1]), 1.0f, 1e-5f);
    EXPECT_EQ(overrides.size(), 6u);
}

TEST_F(MenuSet, AGaugeWithoutItsNeedleIsDropped) {
    test::TempDir dir;
    const fs::path root = copyWithout(dir, {"models/x/menu_gauge.glb"});
    // Another valid model takes the gauge's name, so the file loads but its nodes are missing.
    // copy_file refuses an existing target, which is why the real gauge was left out of the copy
    // first.
    fs::copy_file(root / "models/x/flag.glb", root / "models/x/menu_gauge.glb");
    use(root);
    test::LogCapture log;
    MenuGauge gauge;
    gauge.load(context);
    EXPECT_FALSE(gauge.model);
    EXPECT_TRUE(log.contains("menu: menu_gauge has no body, dial or needle"));
    render::RenderWorld world;
    MaterialOverrides overrides;
    // Submitting a row after the failed load must add nothing, so callers need not check for the
    // model.
    gauge.submit(world, std::vector<GaugeRow>(1), overrides);
    EXPECT_TRUE(world.meshInstances.empty());
}

// A copy of the pack without lisa, whose timing files the tests rewrite.
struct HeroSet : MenuSet {
    // A member, so that the folder stays on disk as long as the assets that read from it.
    test::TempDir dir;
    fs::path root;
    void SetUp() override {
        MenuSet::SetUp();
        root = copyWithout(dir, {"models/characters/lisa.glb"});
        use(root);
    }
    // Replaces Max's timing file in the copy. The assets are loaded by then and the hero's load
    // reads the file, so call this before HeroPreview::load().
    void timing(const std::string& text) {
        fs::create_directories(root / "gamedata/raw/characters");
        test::writeFile(root / "gamedata/raw/characters/Max.raw.json", text);
    }
};

TEST_F(HeroSet, LoadKeepsTheYawWithinHalfATurn) {
    HeroPreview preview;
    ASSERT_TRUE(preview.load(context, 0, 4.0f, {1, 0, 2}));
    // 4.0 is more than half a turn, so a full turn is taken off, leaving about -2.28.
    EXPECT_FLOAT_EQ(preview.yaw, 4.0f - 6.2832f);
    EXPECT_EQ(preview.skin, "max.bmp");
    // The caller gave a height of 0; load() sets its own.
    EXPECT_FLOAT_EQ(preview.position.y, 0.12f);
}

TEST_F(HeroSet, TheTimingFileTunesClipsZeroAndThirtyEight) {
    // Clip 38 gives no start and so keeps 0, and the entry for clip 5 must change neither of the
    // two clips checked.
    timing(R"({"anims": [{"index": 0, "start": 0.1, "end": 0.9, "hitTime": 5.0},
                         {"index": 38, "end": 2.0}, {"index": 5, "start": 9.0}]})");
    HeroPreview preview;
    ASSERT_TRUE(preview.load(context, 0, 0.0f, {0, 0, 0}));
    EXPECT_FLOAT_EQ(preview.guard.start, 0.1f);
    EXPECT_FLOAT_EQ(preview.guard.end, 0.9f);
    EXPECT_FLOAT_EQ(preview.guard.third, 5.0f);
    // The clock begins at the tuned start, not at 0.
    EXPECT_FLOAT_EQ(preview.guard.time, 0.1f);
    EXPECT_FLOAT_EQ(preview.selected.start, 0.0f);
    EXPECT_FLOAT_EQ(preview.selected.end, 2.0f);
}

TEST_F(HeroSet, AnUnreadableTimingFileKeepsTheClipTimes) {
    // The start is text instead of a number. The hero still loads, with the clip's own 0 to 0.833
    // s.
    timing(R"({"anims": [{"index": 0, "start": "x"}]})");
    test::LogCapture log;
    HeroPreview preview;
    ASSERT_TRUE(preview.load(context, 0, 0.0f, {0, 0, 0}));
    EXPECT_TRUE(log.contains("frontend: Max gamedata unreadable ("));
    EXPECT_FLOAT_EQ(preview.guard.start, 0.0f);
    EXPECT_FLOAT_EQ(preview.guard.end, 0.833f);
}

TEST_F(HeroSet, AMissingHeroModelIsReported) {
    test::LogCapture log;
    HeroPreview preview;
    // Hero 3 is lisa, whose model SetUp left out of the copy.
    EXPECT_FALSE(preview.load(context, 3, 0.0f, {0, 0, 0}));
    EXPECT_TRUE(log.contains("frontend: cannot load hero lisa"));
}

TEST_F(HeroSet, ThePacksHeroesHaveTheirClipsMouthAndVoices) {
    // Stops before hero 3, which this copy lacks.
    for (int hero = 0; hero < 3; ++hero) {
        HeroPreview preview;
        ASSERT_TRUE(preview.load(context, hero, 0.0f, {0, 0, 0})) << hero;
        EXPECT_GE(preview.guard.animation, 0) << hero;
        EXPECT_GE(preview.selected.animation, 0) << hero;
        EXPECT_GE(preview.jaw, 0) << hero;
        EXPECT_GE(preview.pelvis, 0) << hero;
        EXPECT_GE(preview.leftFoot, 0) << hero;
        EXPECT_FALSE(preview.mouthWindows["selected"].empty()) << hero;
        EXPECT_TRUE(fs::exists(assets->soundPath(std::string("h") + kSelectableHeroes[hero].name + "v3.wav")));
        EXPECT_TRUE(fs::exists(assets->soundPath(std::string("h") + kSelectableHeroes[hero].name + "v4.wav")));
    }
    SkinPictures skins;
    skins.collect(*assets, "max");
    EXPECT_EQ(skins.names, (std::vector<std::string>{"max.bmp", "max2.bmp"}));
}

TEST_F(HeroSet, TheMouthOpensWhileTheLockedHeroSpeaks) {
    HeroPreview preview;
    ASSERT_TRUE(preview.load(context, 0, 0.0f, {0, 0, 0}));
    preview.select(context);
    float widest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        preview.update(1.0f / 60.0f);
        // The mouth opens and shuts during the clip, so the largest opening over one second is
        // kept instead of the last one.
        widest = std::max(widest, preview.mouthOpening("selected", preview.selected.time));
    }
    EXPECT_NEAR(widest, 1.0f, 1e-4f);
    // The foot stands on the ground: the root is lowered by the foot's height.
    EXPECT_NE(preview.offset.y, 0.0f);
}

TEST_F(HeroSet, SelectingKeepsTheFigureWhereItStands) {
    HeroPreview preview;
    ASSERT_TRUE(preview.load(context, 0, 0.5f, {1, 0, 2}));
    preview.update(0.1f);
    // The figure stands at position plus offset. Height is left at 0 because only the place on the
    // ground is compared.
    const Vec3 before{preview.position.x + preview.offset.x, 0, preview.position.z + preview.offset.z};
    preview.select(context);
    EXPECT_TRUE(preview.isSelected);
    EXPECT_FLOAT_EQ(preview.blend, 0.0f);
    if (preview.pelvis >= 0) {
        // No update() runs after select(), so select() itself must have posed the skeleton.
        // Elements 12 and 14 are the pelvis's x and z in the world.
        const Mat4& pelvis = preview.working.world[size_t(preview.pelvis)];
        EXPECT_NEAR(pelvis[12], preview.position.x, 1e-4f);
        EXPECT_NEAR(pelvis[14], preview.position.z, 1e-4f);
    } else {
        EXPECT_NEAR(preview.position.x + preview.offset.x, before.x, 1e-4f);
    }
    // 40 steps of 1/30 s are about 1.33 s, enough for the blend to go from 0 to full.
    for (int i = 0; i < 40; ++i) preview.update(1.0f / 30.0f);
    EXPECT_GE(preview.blend, 1.0f);
}

}  // namespace
}  // namespace vexa::frontend
