// The hero selection: its file's defaults and clamps, the work ahead, the page's locks and skins,
// the stage backdrop's model list, cull and preload, and the skin matrices placed into a stage.
#include "menu_fixture.h"

#include "frontend/hero_selection.h"
#include "frontend/selection/selection_file.h"
#include "frontend/selection/stage_backdrop.h"
#include "support/pack_copy.h"

#include <fmt/format.h>

namespace vexa::frontend {
namespace {

using nlohmann::json;

// The smallest root that reads without an error. A key in extra replaces the whole value of the
// same key here, so a test can break "place" without touching "stage".
json fileWith(const json& extra) {
    json root = {{"stage", "stage1"}, {"place", {1, 2, 3}}};
    root.update(extra);
    return root;
}

// Out-of-range numbers are pulled to the nearest limit instead of failing: spot -2 becomes 0, grow
// 0.2 becomes 0.5 and tint 3 becomes 1. Entries of the hide list that are not strings are dropped
// and the rest keep their order.
TEST(SelectionFile, ClampsItsFactorsAndKeepsTheHideListsStrings) {
    const SelectionFile file = readSelectionFile(fileWith(
        {{"spot", -2}, {"beam", 0.5}, {"hide", {"lamp", 3, "crate", {1}}}, {"marker", {{"grow", 0.2}, {"tint", 3}}}}));
    EXPECT_EQ(file.spot, 0.0f);
    EXPECT_EQ(file.beam, 0.5f);
    EXPECT_EQ(file.hide, (std::vector<std::string>{"lamp", "crate"}));
    EXPECT_EQ(file.marker.grow, 0.5f);
    EXPECT_EQ(file.marker.tint, 1.0f);
    EXPECT_EQ(file.marker.shade, 0.0f);
    const SelectionFile plain = readSelectionFile(fileWith({{"marker", "big"}}));
    EXPECT_NEAR(plain.marker.tint, 143.0f / 255.0f, 1e-7f) << "a marker that is not an object leaves the defaults";
    EXPECT_EQ(plain.yawDegrees, 0.0f);
    EXPECT_EQ(plain.spot, 1.0f);
}

// The reader is strict about the type of these keys but lenient inside the hide list: a number
// among its entries is skipped, while a string in place of the list throws. "place" needs three
// numbers, so two of them are an error too.
TEST(SelectionFile, AMissingOrMistypedKeyIsAnError) {
    json noStage = fileWith(json::object());
    noStage.erase("stage");
    const json broken[] = {noStage, fileWith({{"place", "here"}}), fileWith({{"place", {1, 2}}}),
                           fileWith({{"yaw", "north"}}), fileWith({{"hide", "lamp"}})};
    for (const json& root : broken) EXPECT_THROW(readSelectionFile(root), json::exception) << root.dump();
}

// The order matters. A yaw of 90 takes the eye's z of -4.5 to x = -4.5, and adding the place (6,
// 0, 1) gives (1.5, 1.5, 1). Moving first would swing the place itself about the origin and put
// the eye at x = -3.5.
TEST(SelectionFile, ThePlacementTurnsMenuSpaceAboutTheUpAxisThenMovesIt) {
    const Mat4 m = selectionPlacement({6, 0, 1}, 90.0f);
    const Vec3 p = m.transformPoint({0, 1.5f, -4.5f});  // the menu's eye
    EXPECT_NEAR(p.x, 6.0f - 4.5f, 1e-5f);
    EXPECT_NEAR(p.y, 1.5f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

TEST(HeroTraits, EachValueIsHeldToTheStarsThatFitWithOneWarningPerHero) {
    test::PackCopy pack;
    // The rows stand in hero index order, because the loop below uses the same number for the row
    // and for readHeroTraits. Max has two values out of range, which tells one warning per hero
    // from one per value.
    const struct {
        const char* file;
        const char* traits;
        int power, speed, technique;
        bool warned;
    } cases[] = {
        {"Max", R"({"power": 100, "speed": -3, "technique": 2})", kMaxTraitStars, 0, 2, true},
        {"Alfred", R"({"power": 100000000, "speed": 4, "technique": 0})", kMaxTraitStars, 4, 0, true},
        {"Bruce", R"({"power": 4, "speed": 1})", 4, 1, 2, false},  // technique: the built-in 2
        {"Lisa", R"({"name": "LISA", "power": 1, "speed": 4, "technique": 3})", 1, 4, 3, false},
    };
    // The files have to be in the copied pack before the assets are loaded from it. In the format
    // string a doubled brace stands for a literal one, so the text becomes {"traits": {...}}.
    for (const auto& c : cases) {
        pack.write(fmt::format("gamedata/raw/characters/{}.raw.json", c.file), fmt::format(R"({{"traits": {}}})", c.traits));
    }
    Assets assets;
    ASSERT_TRUE(assets.load(pack.assets()));
    GameContext context;
    context.assets = &assets;
    for (int hero = 0; hero < 4; ++hero) {
        const auto& c = cases[hero];
        // A new capture for each hero keeps the counts separate, so a warning about one hero
        // cannot satisfy the check for the next.
        test::LogCapture log;
        const HeroTraits t = readHeroTraits(context, hero);
        EXPECT_EQ(t.power, c.power) << c.file;
        EXPECT_EQ(t.speed, c.speed) << c.file;
        EXPECT_EQ(t.technique, c.technique) << c.file;
        const std::string line = fmt::format("menu: the traits of {} in raw/characters/{}.raw.json are held to 0..4 stars",
                                             c.file, c.file);
        EXPECT_EQ(log.count(line), c.warned ? 1u : 0u) << log.text();
        EXPECT_EQ(log.count("menu: the traits of"), c.warned ? 1u : 0u) << "one warning for the hero";
    }
}

// Step 3 is the finished state. With no overlay the first call already returns true and reaches
// it, so a caller that repeats the call until it returns true does not wait, and the menu then
// starts without a backdrop.
TEST_F(Menu, WithoutAnOverlayTheWorkAheadIsDoneAtOnce) {
    ASSERT_TRUE(assets.overlay().empty());
    EXPECT_TRUE(prepareMenuAhead(context));
    EXPECT_EQ(context.menuAhead.step, 3);
    start();
    EXPECT_FALSE(menu->selection.backdrop);
}

// The preload holds pointers to the model's own primitives, so they are looked up by address and a
// copied primitive would not match. The equal material counts show that in this setup the gauge is
// the only source of materials in the preload.
TEST_F(Menu, TheGaugesMaterialsAndMeshesJoinTheSelectionsPreload) {
    context.optionPanels = true;
    start();
    ASSERT_TRUE(menu->gauge.model);
    size_t primitives = 0;
    for (const scene::Mesh& mesh : menu->gauge.model->meshes) {
        for (const scene::Primitive& p : mesh.primitives) {
            ++primitives;
            EXPECT_NE(std::find(menu->preload.primitives.begin(), menu->preload.primitives.end(), &p),
                      menu->preload.primitives.end());
        }
    }
    // Guards against a model without meshes, for which the loop above would check nothing and
    // still pass.
    EXPECT_GT(primitives, 0u);
    EXPECT_EQ(menu->preload.materials.size(), menu->gauge.model->materials.size());
}

// Opens the hero selection with player i standing on hero i, then drives it one frame at a time.
// open() has to run before keys(), since the update works on the menu that start() makes.
struct Selection : Menu {
    void open(int players) {
        start();
        menu->playerCount = players;
        for (int i = 0; i < players; ++i) menu->heroChoice[i] = i;
        openHeroSelection(*menu, context);
        // A failed ASSERT leaves only this helper and not the test that called it, so the test
        // body would still go on.
        ASSERT_EQ(menu->previews.size(), 4u);
    }
    void keys(void (*press)(MenuKeys&)) {
        // The keys are cleared first, so a press lasts for exactly one update and does not repeat
        // in the next. The lambdas passed in capture nothing, which is what lets them convert to a
        // plain function pointer.
        menu->keys = MenuKeys{};
        press(menu->keys);
        updateHeroSelection(*menu, context, kDt);
    }
};

// A lock freezes the choice of hero but not the choice of skin. Up and down undo each other, and
// the preview takes the new skin name in the same update. The page stays because it changes only
// once both players have locked.
TEST_F(Selection, ALockedPlayerChangesSkinsButCannotMove) {
    open(2);
    keys([](MenuKeys& k) { k.playerPunch[0] = true; });
    ASSERT_TRUE(menu->heroLocked[0]);
    EXPECT_TRUE(menu->previews[0]->isSelected);
    keys([](MenuKeys& k) { k.playerRight[0] = true; });
    EXPECT_EQ(menu->heroChoice[0], 0);
    const std::string before = menu->skinNames[0][0];
    keys([](MenuKeys& k) { k.playerUp[0] = true; });
    EXPECT_NE(menu->skinNames[0][0], before);
    EXPECT_EQ(menu->previews[0]->skin, menu->skinNames[0][0]);
    keys([](MenuKeys& k) { k.playerDown[0] = true; });
    EXPECT_EQ(menu->skinNames[0][0], before);
    EXPECT_EQ(menu->page, TitlePage) << "one player still chooses";
}

// Player two starts on hero 1 and moves left onto hero 0, which player one holds, so the punch has
// no effect and the player stays free to move. One more left wraps from 0 to 3, where the punch
// does lock.
TEST_F(Selection, TheSecondPunchOnAHeroAlreadyLockedIsIgnored) {
    open(2);
    keys([](MenuKeys& k) { k.playerPunch[0] = true; });
    keys([](MenuKeys& k) { k.playerLeft[1] = true; });
    ASSERT_EQ(menu->heroChoice[1], 0);
    keys([](MenuKeys& k) { k.playerPunch[1] = true; });
    EXPECT_FALSE(menu->heroLocked[1]);
    keys([](MenuKeys& k) { k.playerLeft[1] = true; });
    EXPECT_EQ(menu->heroChoice[1], 3) << "left from the first hero wraps to the last";
    keys([](MenuKeys& k) {
        k.playerPunch[1] = true;
        k.escape = true;
    });
    EXPECT_TRUE(menu->heroLocked[1]);
    EXPECT_EQ(menu->page, LastWordsPage) << "the last lock wins over Escape in the same frame";
    EXPECT_EQ(menu->mouthTimer, 0.0f);
}

// Two presses to the right bring the player from hero 0 to hero 2, which is Bruce. The punch there
// logs the refusal and leaves the player unlocked, so another hero can still be chosen.
TEST_F(Selection, TheDemoNamesAHeroItDoesNotOffer) {
    context.demo.demo = true;
    context.demo.heroBruce = false;
    open(1);
    keys([](MenuKeys& k) { k.playerRight[0] = true; });
    keys([](MenuKeys& k) { k.playerRight[0] = true; });
    test::LogCapture log;
    keys([](MenuKeys& k) { k.playerPunch[0] = true; });
    EXPECT_TRUE(log.contains("menu: bruce not available in the demo"));
    EXPECT_FALSE(menu->heroLocked[0]);
}

TEST_F(Selection, WarmingEverythingTakesSixSteps) {
    context.warmAll = true;
    start();
    test::LogCapture log;
    int steps = 0;
    // The limit of 20 turns warming that never ends into a failed count instead of a hanging test.
    while (menu->warming && steps < 20) {
        warmStep(*menu, context);
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(menu->warmProgress, 1.0f);
    EXPECT_TRUE(log.contains("menu: preload "));
    EXPECT_TRUE(log.contains("materials of the selection's heroes"));
    EXPECT_TRUE(log.contains("6 frames")) << log.text();
    // When warming ends, the world has been handed as many primitives as the menu collected.
    EXPECT_EQ(world.preloadPrimitives.size(), menu->preload.primitives.size());
    EXPECT_GT(world.preloadMaterials.size(), 4u);
}

// A primitive whose bounding box has half size (r, 0, 0): radius r.
scene::Primitive primitiveOfRadius(float r) {
    scene::Primitive p;
    p.boundsMin = {-r, 0, 0};
    p.boundsMax = {r, 0, 0};
    return p;
}

// Elements 12 to 14 of the matrix are its translation. The instance keeps only a pointer to the
// primitive, so the primitive has to outlive the world it is put in.
render::MeshInstance instanceAt(const scene::Primitive* p, const Vec3& at) {
    render::MeshInstance instance;
    instance.primitive = p;
    instance.world[12] = at.x;
    instance.world[13] = at.y;
    instance.world[14] = at.z;
    return instance;
}

TEST(StageBackdrop, TheCullKeepsWhatIsNearOrInTheConeAndDropsTheRest) {
    const scene::Primitive two = primitiveOfRadius(2), ten = primitiveOfRadius(10), one = primitiveOfRadius(1);
    const Mat4 bones[1];
    struct Case {
        const char* what;
        render::MeshInstance instance;
        bool stays;
    };
    // Distance and direction both count. The object 5 behind is outside the view but near enough
    // to stay, the one 100 ahead is in the view's direction but too far even with radius 10, and
    // the one 30 to the side falls outside the cone. Without a primitive there are no bounds to
    // test, so that instance stays wherever it is.
    std::vector<Case> cases = {
        {"5 behind, radius 2", instanceAt(&two, {0, 0, -5}), true},
        {"100 ahead, radius 10", instanceAt(&ten, {0, 0, 100}), false},
        {"30 ahead", instanceAt(&one, {0, 0, 30}), true},
        {"30 to the side", instanceAt(&one, {30, 0, 1}), false},
        {"no primitive, far behind", instanceAt(nullptr, {0, 0, -500}), true},
    };
    // An instance with bones stays although the same primitive without them would be far out of
    // reach: bones can carry the vertices away from the box that the primitive stores.
    Case skinned{"skinned, far behind", instanceAt(&one, {0, 0, -500}), true};
    skinned.instance.bones = bones;
    skinned.instance.boneCount = 1;
    cases.push_back(skinned);
    render::RenderWorld world;
    world.view = Mat4::lookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    world.cameraPos = {0, 0, 0};
    world.meshInstances.push_back(instanceAt(&ten, {0, 0, 500}));  // before first: never culled
    for (const Case& c : cases) world.meshInstances.push_back(c.instance);
    // The second argument is the index of the first instance the cull may drop. Instance 0 lies
    // 500 ahead and would fail the distance test, so its survival shows that earlier entries are
    // left alone.
    cullBackdrop(world, 1);
    std::vector<const char*> kept, expected;
    for (const Case& c : cases) {
        if (c.stays) expected.push_back(c.what);
    }
    // Culled instances are removed and the others move up, so an index no longer names a case.
    // Position and primitive together do: the two cases at z = -500 differ only in their
    // primitive. Walking the world in its order also checks that the cull keeps the order.
    for (size_t i = 1; i < world.meshInstances.size(); ++i) {
        for (const Case& c : cases) {
            if (c.instance.world[12] == world.meshInstances[i].world[12] &&
                c.instance.world[14] == world.meshInstances[i].world[14] &&
                c.instance.primitive == world.meshInstances[i].primitive)
                kept.push_back(c.what);
        }
    }
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(world.meshInstances[0].world[14], 500.0f);
}

// The returned counts cover what that call added, not the total. Three instances give three
// materials each time, so two calls leave six, while primitives are compared with those already in
// the list: a and b go in once and the second call adds none.
TEST(StageBackdrop, CollectingTwiceListsTheMaterialsTwiceAndEachPrimitiveOnce) {
    const scene::Primitive a = primitiveOfRadius(1), b = primitiveOfRadius(1);
    scene::Material m;
    render::RenderWorld world;
    for (const scene::Primitive* p : {&a, &a, &b}) {
        world.meshInstances.push_back(instanceAt(p, {}));
        world.meshInstances.back().material = &m;
    }
    render::RenderWorld::Preload out;
    const PreloadCount first = collectPreload(world, out);
    const PreloadCount second = collectPreload(world, out);
    EXPECT_EQ(first.materials, 3u);
    EXPECT_EQ(first.primitives, 2u);
    EXPECT_EQ(second.primitives, 0u);
    EXPECT_EQ(out.materials.size(), 6u);
    EXPECT_EQ(out.primitives, (std::vector<const scene::Primitive*>{&a, &b}));
}

// The description chooses the first entries and the shared models follow in a fixed order. The
// comparison is on whole lists, so a change of order fails as well.
TEST(StageBackdrop, TheModelListFollowsTheDescriptionsMeshes) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    const auto x = [&](const char* name) { return assets.modelPath("x", name); };
    const auto stages = [&](const char* name) { return assets.modelPath("stages", name); };
    const std::vector<fs::path> shared = {x("poligonalgfx2.x"), x("powerups.x"), x("weapons.x"), x("poligonalgfx1.x"),
                                          x("arrows.x")};
    struct Case {
        json description;
        std::vector<fs::path> first;
    };
    // A stage name ending in .x is looked up in the x folder and other names in the stages folder;
    // without one the stage's own .mme is used. An "x" entry that is not a string removes that
    // model, an "intro" key adds stext.x, and "meshes" of the wrong type counts as absent. A null
    // description leaves out the stage model altogether.
    const Case cases[] = {
        {{{"meshes", {{"stage", "abc.x"}}}}, {x("abc.x"), x("s.x")}},
        {{{"meshes", {{"stage", "ab"}}}}, {stages("ab"), x("s.x")}},
        {{{"meshes", {{"stage", "abc.mme"}}}}, {stages("abc.mme"), x("s.x")}},
        {{{"meshes", {{"x", 7}}}}, {stages("s.mme")}},
        {{{"meshes", {{"x", "other.x"}}}, {"intro", json::object()}}, {stages("s.mme"), x("other.x"), x("stext.x")}},
        {{{"meshes", 3}}, {stages("s.mme"), x("s.x")}},
        {json(), {x("s.x")}},
    };
    for (const Case& c : cases) {
        std::vector<fs::path> expected = c.first;
        expected.insert(expected.end(), shared.begin(), shared.end());
        EXPECT_EQ(backdropModels(assets, c.description, "s"), expected) << c.description.dump();
    }
}

TEST(StageBackdrop, ASecondPrefetchOfAStageReadsNoFile) {
    test::PackCopy pack;
    // The lookup below takes nothing but the stage's name, so the prefetched lists are shared
    // beyond this context. A name of its own keeps this test apart from others that prefetch a
    // stage.
    pack.write("gamedata/stages/selection_probe.json", R"({"meshes": {"stage": "probe_a.x"}})");
    Assets assets;
    ASSERT_TRUE(assets.load(pack.assets()));
    gl::TextureCache textures(&assets, gl::TextureMaking::SizesOnly);
    GameContext context;
    context.assets = &assets;
    context.textures = &textures;
    prefetchStageBackdrop(context, "selection_probe");
    // The file now names another model. If the second prefetch read it again, the list would start
    // with probe_b.x.
    pack.write("gamedata/stages/selection_probe.json", R"({"meshes": {"stage": "probe_b.x"}})");
    prefetchStageBackdrop(context, "selection_probe");
    const std::vector<fs::path>* models = prefetchedBackdropModels("selection_probe");
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->front(), assets.modelPath("x", "probe_a.x"));
}

// Both cases start from the pack's own stage1 and change only its lights and ambient. The lit one
// must show exactly the lights that are on after init, and the unlit one must come out black,
// which proves that the backdrop adds no light or ambient as a fallback.
TEST_F(Menu, TheBackdropIsLitByTheStageAloneWithNoAmbientOfItsOwn) {
    test::PackCopy pack;
    const std::string file = "gamedata/stages/stage1.json";
    json lit = json::parse(pack.original(file));
    lit["ambient"] = {{"lowDetailOnly", false}};
    lit["ambientColor"] = {0.1, 0.2, 0.4};
    json unlit = json::parse(pack.original(file));
    for (json& light : unlit["lights"]) light["onAfterInit"] = false;
    for (json& checkpoint : unlit["checkpoints"]) {  // nor does entering the first switch one on
        json& actions = checkpoint["onEnter"];
        actions.erase(std::remove_if(actions.begin(), actions.end(), [](const json& a) { return a["op"] == "lightOn"; }),
                      actions.end());
    }
    struct Case {
        const char* name;
        json description;
        std::vector<size_t> lights;  // the stage lights switched on, in order
        Vec3 ambient;                // at the default light detail 2
    };
    const Case cases[] = {{"lit", lit, {0, 1}, {0.1f, 0.2f, 0.4f}}, {"unlit", unlit, {}, {0, 0, 0}}};
    for (const Case& c : cases) {
        // Each round writes its description before the assets are taken into use, because the
        // backdrop is built from what the pack holds then.
        pack.write(file, c.description.dump());
        use(pack.assets());
        std::unique_ptr<StageBackdrop> backdrop = makeStageBackdrop(context, "stage1");
        ASSERT_TRUE(backdrop) << c.name;
        // This is the menu's camera moved by a place of (6, 0, 1) without a turn: the eye (0, 1.5,
        // -4.5) becomes (6, 1.5, -3.5) and the target (0, 1.15, 0) becomes (6, 1.15, 1).
        backdrop->setCamera({6, 1.5f, -3.5f}, {6, 1.15f, 1});
        // Clearing first keeps the lights and meshes of the previous case out of the counts.
        world.clear();
        backdrop->render(world);
        ASSERT_EQ(world.lights.size(), c.lights.size()) << c.name;
        for (size_t i = 0; i < c.lights.size(); ++i) {
            const json& from = c.description["lights"][c.lights[i]];
            EXPECT_FLOAT_EQ(world.lights[i].diffuse[1], from["diffuse"][1].get<float>()) << c.name << " " << i;
            EXPECT_FLOAT_EQ(world.lights[i].position.x, from["position"][0].get<float>()) << c.name << " " << i;
        }
        EXPECT_FLOAT_EQ(world.ambient.x, c.ambient.x) << c.name;
        EXPECT_FLOAT_EQ(world.ambient.y, c.ambient.y) << c.name;
        EXPECT_FLOAT_EQ(world.ambient.z, c.ambient.z) << c.name;
        EXPECT_GT(world.meshInstances.size(), 0u) << c.name;
    }
}

TEST_F(Selection, ASharedSkinListIsPlacedOncePerCall) {
    start();
    menu->selection.placement = selectionPlacement({10, 0, 0}, 0.0f);
    Mat4 bones[2];
    bones[1][12] = 1.0f;
    const scene::Primitive p = primitiveOfRadius(1);
    world.meshInstances.clear();
    world.lights.clear();
    world.meshInstances.push_back(instanceAt(&p, {}));  // the backdrop's own: left alone
    // Two instances share one bone list, as the parts of one skinned model do. Placing it for each
    // instance would move the bones twice and give 1 + 10 + 10 = 21 instead of 11.
    for (int i = 0; i < 2; ++i) {
        world.meshInstances.push_back(instanceAt(&p, {1, 0, 0}));
        world.meshInstances.back().bones = bones;
        world.meshInstances.back().boneCount = 2;
    }
    world.lights.emplace_back();
    world.lights.emplace_back();
    world.lights[1].position = {0, 3, 0};
    // The two ones are the first mesh and the first light to move. Entries before them belong to
    // the backdrop, which already stands in stage space, so mesh 0 and light 0 keep x = 0 while
    // the rest and the camera move by 10.
    placeSceneInBackdrop(*menu, world, 1, 1, {0, 1.5f, -4.5f}, {0, 1.15f, 0});
    EXPECT_EQ(world.meshInstances[0].world[12], 0.0f);
    EXPECT_EQ(world.meshInstances[1].world[12], 11.0f);
    // The caller's bones stay unchanged: the instances are pointed at a placed copy, and both at
    // the same one.
    ASSERT_NE(world.meshInstances[1].bones, bones);
    EXPECT_EQ(world.meshInstances[1].bones, world.meshInstances[2].bones);
    EXPECT_EQ(world.meshInstances[1].bones[1][12], 11.0f) << "placed once, not twice";
    EXPECT_EQ(world.lights[0].position.x, 0.0f);
    EXPECT_EQ(world.lights[1].position.x, 10.0f);
    EXPECT_EQ(world.cameraPos.x, 10.0f);
    EXPECT_EQ(menu->selection.placedSkins.size(), 1u);
}

// The menu over the pack's overlay: stage1 stands behind the selection.
struct StagedMenu : Menu {
    void SetUp() override {
        Menu::SetUp();
        // The overlay has to be set before a test calls start(), because the menu decides there
        // whether it gets a backdrop.
        assets.setOverlay(test::packAssets().parent_path() / "overlay");
        ASSERT_FALSE(assets.overlay().empty());
    }
    void TearDown() override {
        // A test may end with a backdrop made ahead that no menu took, so it is released before
        // the base fixture takes down what it was built from.
        context.menuAhead = GameContext::MenuAhead{};
        Menu::TearDown();
    }
};

// Here nothing was prepared ahead, so start() does the whole work itself, leaves the step at 3 and
// does not log that the intro made it. The preload is logged once for each lift, hence the count
// of 2.
TEST_F(StagedMenu, TheMenuBuildsItsStageSceneAndPreloadsItFromBothLifts) {
    test::LogCapture log;
    start();
    ASSERT_TRUE(menu->selection.backdrop) << log.text();
    EXPECT_TRUE(log.contains("menu: the hero selection in stage1 at (6.00, 0.00, 1.00), yaw 180 (loaded in ")) << log.text();
    EXPECT_FALSE(log.contains("made while the intro played"));
    EXPECT_EQ(log.count("stage backdrop: preload "), 2u);
    EXPECT_EQ(menu->selection.hide, (std::vector<std::string>{"billboard01"}));
    EXPECT_NE(menu->selection.marker.maskTexture, nullptr);
    EXPECT_GT(menu->preload.primitives.size(), 0u);
    EXPECT_EQ(context.menuAhead.step, 3);
}

TEST_F(StagedMenu, TheMenuTakesTheBackdropMadeAhead) {
    test::LogCapture log;
    // The work is split over many calls, each returning false until the last part is done. The
    // limit of 5000 ends the loop if that never happens.
    int calls = 0;
    while (!prepareMenuAhead(context) && calls < 5000) ++calls;
    EXPECT_EQ(context.menuAhead.step, 3);
    ASSERT_TRUE(context.menuAhead.backdrop);
    EXPECT_EQ(context.menuAhead.preload.primitives.empty(), false);
    EXPECT_TRUE(log.contains("menu: its stage backdrop stage1 made while the intro plays (")) << log.text();
    EXPECT_TRUE(log.contains("menu: its stage backdrop stage1 made ready while the intro plays"));
    EXPECT_TRUE(prepareMenuAhead(context));
    // Starting the menu moves the backdrop out of the context, so afterwards the menu has it and
    // the context's pointer is empty.
    start();
    EXPECT_TRUE(menu->selection.backdrop);
    EXPECT_FALSE(context.menuAhead.backdrop);
    EXPECT_TRUE(log.contains(", 0 of it the loader's; made while the intro played)")) << log.text();
}

// A selection that cannot be used is logged and the menu still starts, only without a backdrop.
// The first two files fail while being read; the third reads well but names a stage that does not
// load.
TEST_F(StagedMenu, BrokenFilesLeaveTheMenuItsOwnScene) {
    const fs::path ui = assets.overlay() / "ui";
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"selection_place_here.json", "menu: "},
        {"selection_no_stage.json", "menu: "},
        {"selection_nosuch.json", "stage backdrop: nosuch did not load"},
    };
    for (const Case& c : cases) {
        const std::string path = (ui / c.file).string();
        test::ScopedEnv chosen("VEXA_SELECTION_JSON", path.c_str());
        test::LogCapture log;
        start();
        EXPECT_FALSE(menu->selection.backdrop) << c.file;
        // Reading errors name the file, as in "menu: <path>: ", while the stage's error does not.
        // The first letter of the expected line tells the two kinds apart.
        const std::string expected = std::string(c.line) + (c.line[0] == 'm' ? path + ": " : "");
        EXPECT_TRUE(log.contains(expected)) << c.file << "\n" << log.text();
    }
    // The variable set in the loop is gone by now, so the overlay's usual selection would give a
    // backdrop again. This switch alone keeps it away.
    test::ScopedEnv off("VEXA_SELECTION_2001", "1");
    start();
    EXPECT_FALSE(menu->selection.backdrop);
}

// The call reports that it is finished at once, so the intro does not wait for work that is
// switched off.
TEST_F(StagedMenu, TheAheadSwitchLeavesTheIntroNothingToDo) {
    test::ScopedEnv off("VEXA_MENU_AHEAD_OFF", "1");
    EXPECT_TRUE(prepareMenuAhead(context));
    EXPECT_FALSE(context.menuAhead.backdrop);
}

}  // namespace
}  // namespace vexa::frontend
