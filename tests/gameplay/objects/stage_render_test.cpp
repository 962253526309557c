// The stage's frame on the RenderWorld records: projection, ambient, fog, the light list and the
// baked list, the debug light, the drawing order and what the pipeline choice leaves out.
#include "core/window/window.h"
#include "objects_fixture.h"
#include "render/render_world.h"

#include <string>
#include <vector>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// A light as a stage description writes it: white, with range 10, at height 3 and shining down.
// The x position and the switch are what the caller varies besides the type.
json light(const char* type, float x, bool on) {
    return {{"type", type},           {"diffuse", {1, 1, 1, 1}}, {"specular", {0, 0, 0, 1}},
            {"ambient", {0, 0, 0, 1}}, {"position", {x, 3, 0}},  {"direction", {0, -1, 0}},
            {"range", 10},            {"onAfterInit", on}};
}

// The pack's stage1 with three lights (the second one switched off), a camera light and a bake.
json litStage() {
    json d = packStage();
    d["lights"] = {light("directional", 0, true), light("point", 1, false), light("spot", 2, true)};
    // These are indices into "lights", while "cameraLight" is an index into this list. Entry 1
    // holds 0, so the camera light is the directional one.
    d["stageLights"] = {2, 0};
    d["cameraLight"] = 1;
    d["ambientColor"] = {0.4, 0.5, 0.6};
    // The bake names lights by their index in "lights" and doubles their range, from 10 to 20.
    d["bake"] = {{"rangeScale", 2}, {"lights", {1, 2}}};
    return d;
}

// The lights are set up once, when the object is made, so a description has to be changed before
// it is passed in. Settings and clocks may still change between draws.
struct Rendered {
    explicit Rendered(const json& d) : run(stageOptions(d)) { run->setupLights(); }
    render::RenderWorld& draw() {
        run.draw();
        return run.services.renderWorld;
    }
    HeadlessStage run;
};

// The aspect is height over width. Without widescreen it is 0.75 whatever the window measures;
// with it 1920 by 1080 gives 0.5625. A height of 0 counts as 1, giving 1 / 640.
TEST(StageRender, TheAspectFollowsTheWidescreenSetting) {
    struct Case {
        bool widescreen;
        int width, height;
        float aspect;
    };
    const Case cases[] = {{false, 640, 0, 0.75f}, {false, 1920, 1080, 0.75f}, {true, 640, 0, 1.0f / 640.0f},
                          {true, 1920, 1080, 1080.0f / 1920.0f}};
    Rendered r(litStage());
    Window window;
    r.run.services.context.window = &window;
    for (const Case& c : cases) {
        window.drawableWidth = c.width;
        window.drawableHeight = c.height;
        r.run.services.settings.widescreen = c.widescreen;
        // The aspect enters the projection through m[0], so this one element is enough to tell the
        // cases apart.
        EXPECT_FLOAT_EQ(r.draw().projection.m[0], Mat4::perspective(0.785375f, c.aspect, 1.5f, 140.0f).m[0])
            << c.widescreen << " " << c.width << "x" << c.height;
    }
    // The window was made after the stage and so goes first. The context must not keep pointing at
    // it.
    r.run.services.context.window = nullptr;
}

// By the description of litStage the colour counts at detail 0 and is black at 2. With
// "lowDetailOnly" false it counts at detail 2 as well.
TEST(StageRender, TheAmbientColourAppliesAtLowLightDetail) {
    {
        Rendered r(litStage());
        r.run.services.settings.lightsDetail = 2;
        EXPECT_EQ(r.draw().ambient.y, 0.0f);
        r.run.services.settings.lightsDetail = 0;
        EXPECT_FLOAT_EQ(r.draw().ambient.y, 0.5f);
    }
    json always = litStage();
    always["ambient"] = {{"lowDetailOnly", false}};
    Rendered a(always);
    a.run.services.settings.lightsDetail = 2;
    EXPECT_FLOAT_EQ(a.draw().ambient.z, 0.6f);
}

TEST(StageRender, SwitchedLightsAreDrawnAndNamedOnesBaked) {
    Rendered r(litStage());
    EXPECT_EQ(r.run->cameraLight, 0);  // "stageLights"[1]
    // The first flag marks the camera light; the test with an entry that names no light expects it
    // to be 0 on all of them.
    EXPECT_EQ(r.run->lights[0].flags[0], 1);
    EXPECT_EQ(r.run->lights[1].enabled, 1);  // switched off, yet usable once switched on
    render::RenderWorld& rw = r.draw();
    ASSERT_EQ(rw.lights.size(), 2u);  // the second is switched off
    // The types are 3 for directional, 2 for spot and 1 for point. The two drawn lights keep the
    // order of the description.
    EXPECT_EQ(rw.lights[0].type, 3);
    EXPECT_EQ(rw.lights[1].type, 2);
    ASSERT_EQ(rw.bakeLights.size(), 2u);  // the second is baked all the same
    EXPECT_EQ(rw.bakeLights[0].type, 1);
    // The description's 10 times the bake's "rangeScale" of 2.
    EXPECT_EQ(rw.bakeLights[0].range, 20.0f);
    EXPECT_EQ(rw.bakeLights[0].enabled, 1);
    EXPECT_FLOAT_EQ(rw.bakeAmbient.x, 0.4f);
    EXPECT_FLOAT_EQ(rw.clearColor[3], 1.0f);
}

// The list has three lights, so -1 and 99 name none and are passed over without an error. An index
// of 5 into the two entries of "stageLights" likewise gives -1 instead of a read beyond the end.
TEST(StageRender, BakeIndicesOutsideTheListBakeNothing) {
    json d = litStage();
    d["bake"]["lights"] = {-1, 99};
    d["cameraLight"] = 5;  // no entry of "stageLights": no camera light
    Rendered r(d);
    EXPECT_EQ(r.run->cameraLight, -1);
    EXPECT_TRUE(r.draw().bakeLights.empty());
}

// The list is walked as the JSON library walks any value: an object gives its values in the order
// of its keys, a single number gives itself, and null gives nothing. Entries are turned into whole
// numbers, so true is light 1 and 2.9 is light 2.
TEST(StageRender, BakeListsOfEveryShape) {
    struct Case {
        json lights;
        // Light 0 is type 3, light 1 is type 1 and light 2 is type 2, so the types also show which
        // lights were picked.
        std::vector<uint8_t> types;  // of the baked lights, in order
    };
    const Case cases[] = {{json::array({true, 2.9}), {1, 2}},
                          {json{{"a", 0}, {"b", 2}}, {3, 2}},
                          {json(0), {3}},
                          {json(nullptr), {}}};
    for (const Case& c : cases) {
        json d = litStage();
        d["bake"]["lights"] = c.lights;
        Rendered r(d);
        std::vector<uint8_t> types;
        for (const render::Light& l : r.draw().bakeLights) {
            types.push_back(l.type);
        }
        EXPECT_EQ(types, c.types) << c.lights.dump();
    }
}

// Here the index into "stageLights" is good but the entry it finds is 7, and there are three
// lights. This second step has to be checked as well as the first.
TEST(StageRender, ACameraLightEntryThatNamesNoLightIsNone) {
    json d = litStage();
    d["stageLights"] = {7, 0};
    d["cameraLight"] = 0;
    Rendered r(d);
    EXPECT_EQ(r.run->cameraLight, -1);
    for (const render::Light& l : r.run->lights) {
        EXPECT_EQ(l.flags[0], 0);
    }
}

// These values have no default. The JSON library's exception has to come out of draw unchanged, so
// that its message names the missing key or the wrong type.
TEST(StageRender, AMissingOrBadValueRaisesTheLibrarysError) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"bake index", [](json& d) { d["bake"]["lights"] = {"x"}; }, "type must be number, but is string"},
        {"no clear colour", [](json& d) { d["render"].erase("clearColor"); }, "key 'clearColor' not found"},
        {"short clear colour", [](json& d) { d["render"]["clearColor"] = {0.1, 0.2}; }, "array index 2 is out of range"},
        {"no fog", [](json& d) { d.erase("fog"); }, "key 'fog' not found"},
        {"no fog colour", [](json& d) { d["fog"].erase("color"); }, "key 'color' not found"},
        {"no ambient colour in use", [](json& d) {
             // The colour is read only when it is used, so its absence shows only once
             // "lowDetailOnly" is false and the detail setting no longer matters.
             d.erase("ambientColor");
             d["ambient"] = {{"lowDetailOnly", false}};
         }, "key 'ambientColor' not found"},
    };
    for (const Case& c : cases) {
        json d = litStage();
        c.spoil(d);
        // The lights are set up here, outside the try block. The errors looked for are those that
        // arise while drawing.
        Rendered r(d);
        try {
            r.draw();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const json::exception& e) {
            // The library puts its own prefix before the message, so the text is searched for and
            // not compared as a whole.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// The hero's, the enemy's, the debug light and the stage's, told apart by their ranges.
TEST(StageRender, TheDebugLightShinesInItsTimeWindowAfterTheCharactersLights) {
    // In order: the position (0, 2, 0), the brightness 1.5, the range 4, and the stage clock from
    // which and until which the light shines, 10 and 20.
    const ScopedEnv at("VEXA_LIGHT_AT", "0,2,0,1.5,4,10,20");
    Rendered r(litStage());
    LogCapture log;
    const auto debugLights = [&](float clock) {
        r.run->world.stageClock = clock;
        int n = 0;
        for (const render::Light& l : r.draw().lights) {
            // Several values are compared together, so that no light of the stage is taken for the
            // debug light.
            n += l.type == 1 && l.range == 4.0f && l.diffuse[0] == 1.5f && l.diffuse[3] == 1.0f && l.position.y == 2.0f &&
                         l.ambient[0] == 0.0f && l.attenuation0 == 1.0f
                     ? 1
                     : 0;
        }
        return n;
    };
    // The start belongs to the window and the end does not: 10 shines, 20 no longer does.
    EXPECT_EQ(debugLights(9.99f), 0);
    EXPECT_EQ(debugLights(10.0f), 1);
    EXPECT_EQ(debugLights(15.0f), 1);
    EXPECT_EQ(debugLights(20.0f), 0);
    // The light was drawn twice, at 10 and at 15, but it is logged once, when it comes on. The
    // shorter text below makes sure that there is no second line for another position or time.
    EXPECT_EQ(log.count("debug: a light at (0.00,2.00,0.00) on t=10.00"), 1u);
    EXPECT_EQ(log.count("debug: a light at"), 1u);

    ASSERT_TRUE(r.run.spawnThugs(1));
    Hero& hero = *r.run->world.heroes.at(0);
    Enemy& enemy = *r.run->world.enemies.at(0);
    hero.lightOn = true;
    hero.light.range = 1.0f;
    enemy.lightOn = 1;
    enemy.light.range = 2.0f;
    r.run->world.stageClock = 12.0f;
    std::vector<float> ranges;
    for (const render::Light& l : r.draw().lights) {
        ranges.push_back(l.range);
    }
    // The characters' lights come first, then the debug light, then the stage's directional and
    // spot lights with 10 each. The point light is switched off and missing.
    EXPECT_EQ(ranges, (std::vector<float>{1.0f, 2.0f, 4.0f, 10.0f, 10.0f}));
}

// The end of the time window is the seventh number. Without it the whole setting is ignored, and
// at second 12 there are just the two switched-on lights of the stage.
TEST(StageRender, SixNumbersAddNoDebugLight) {
    const ScopedEnv at("VEXA_LIGHT_AT", "0,2,0,1.5,4,10");
    Rendered r(litStage());
    r.run->world.stageClock = 12.0f;
    EXPECT_EQ(r.draw().lights.size(), 2u);
}

TEST(StageRender, TheFogComesFromTheDescription) {
    json d = litStage();
    // The whole entry is replaced, and it has no "end", so the 50 expected for fogEnd below is the
    // default.
    d["fog"] = {{"enabled", true}, {"start", 5}, {"color", {0.1, 0.2, 0.3}}};
    Rendered r(d);
    render::RenderWorld& rw = r.draw();
    EXPECT_TRUE(rw.fogEnabled);
    EXPECT_EQ(rw.fogStart, 5.0f);
    EXPECT_EQ(rw.fogEnd, 50.0f);
    EXPECT_FLOAT_EQ(rw.fogColor.z, 0.3f);
}

// In play the progress follows from the hero's position on the checkpoint's route. A backdrop uses
// its own stored value instead, and a world without heroes gives 0 and must not read the first
// one.
TEST(StageRender, TheRouteProgressIsTheBackdropsOrTheHeroes) {
    Rendered r(litStage());
    Stage& s = *r.run;
    s.world.heroes.at(0)->position = {10.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(s.routeProgress(), s.description->checkpointProgress(0, {10.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(r.draw().pathParameter, s.routeProgress());
    s.backdrop = true;
    s.backdropProgress = 0.25f;
    EXPECT_EQ(s.routeProgress(), 0.25f);
    s.backdrop = false;
    // The list is kept and put back, so the stage ends the test with the heroes it began with.
    const std::vector<Hero*> heroes = s.world.heroes;
    s.world.heroes.clear();
    EXPECT_EQ(s.routeProgress(), 0.0f);
    s.world.heroes = heroes;
}

// The loaded stage1: its sky, scene, enemies and hero.
struct LoadedStage {
    LoadedStage() : run(loaded()) {}
    static HeadlessStage::Options loaded() {
        HeadlessStage::Options options;
        options.load = true;
        return options;
    }
    HeadlessStage run;
};

// The sky's records are known by the address of its material. The stage has to have a sky, or
// there is no material to compare with.
size_t skyRecords(const render::RenderWorld& rw, const Stage& s) {
    size_t n = 0;
    for (const render::DrawRecord& d : rw.drawRecords) {
        n += d.material == &s.sky->material ? 1 : 0;
    }
    return n;
}

TEST(StageRender, TheClassicPipelineDrawsTheSkyOnlyWithItsFlagAndNoCorpses) {
    LoadedStage l;
    ASSERT_TRUE(l.run.loaded);
    Stage& s = *l.run;
    ASSERT_TRUE(s.sky);
    ASSERT_TRUE(l.run.spawnThugs(1));
    // The thug lies as a kept corpse.
    std::erase(s.world.enemies, s.ownedEnemies.back().get());
    // The world's list holds plain pointers, so the thug has been struck from it before its owner
    // moves to the corpses. The entry left behind in ownedEnemies is empty and is removed next.
    s.corpses.push_back({std::move(s.ownedEnemies.back()), -1.0f});
    s.ownedEnemies.pop_back();
    // The mesh instances the corpse adds to the frame.
    const auto corpseInstances = [&] {
        l.run.draw();
        const size_t with = l.run.services.renderWorld.meshInstances.size();
        // The same frame is drawn with and without corpses, and the difference is their share.
        // After the move the list is cleared explicitly, as a moved-from vector has no promised
        // content, and the corpses are put back for the next case.
        std::vector<CorpseEntry> kept = std::move(s.corpses);
        s.corpses.clear();
        l.run.draw();
        s.corpses = std::move(kept);
        return with - l.run.services.renderWorld.meshInstances.size();
    };
    struct Case {
        const char* pipeline;
        bool skyFlag;
        bool sky;
        bool corpse;
    };
    // The sky flag counts for the classic pipeline only: another pipeline draws the sky although
    // the flag is off, and it draws the corpses too.
    const Case cases[] = {{"classic", true, true, false}, {"classic", false, false, false}, {"other", false, true, true}};
    for (const Case& c : cases) {
        l.run.services.settings.renderPipeline = c.pipeline;
        s.skyIn2001Pass = c.skyFlag;
        EXPECT_EQ(corpseInstances() > 0, c.corpse) << c.pipeline;
        l.run.draw();
        EXPECT_EQ(skyRecords(l.run.services.renderWorld, s) > 0, c.sky) << c.pipeline << " " << c.skyFlag;
    }
}

// The scene first, then the enemies, then the heroes.
TEST(StageRender, TheSceneEnemiesAndHeroesDrawInThatOrder) {
    LoadedStage l;
    ASSERT_TRUE(l.run.loaded);
    Stage& s = *l.run;
    ASSERT_TRUE(l.run.spawnThugs(1));
    // Each part is drawn into a world of its own, which gives its first primitive and its number
    // of instances to look for in the whole frame.
    render::RenderWorld scene, enemy, hero;
    s.drawScene(scene);
    s.ownedEnemies.at(0)->draw(enemy);
    s.ownedHeroes.at(0)->draw(hero);
    ASSERT_FALSE(scene.meshInstances.empty() || enemy.meshInstances.empty() || hero.meshInstances.empty());
    l.run.draw();
    const std::vector<render::MeshInstance>& all = l.run.services.renderWorld.meshInstances;
    const auto firstOf = [&](const render::RenderWorld& part) {
        for (size_t i = 0; i < all.size(); ++i) {
            // The address of the part's first primitive marks where the part begins. If it is not
            // found the result is all.size(), which the last check rules out for the hero.
            if (all[i].primitive == part.meshInstances.front().primitive) {
                return i;
            }
        }
        return all.size();
    };
    EXPECT_EQ(firstOf(scene), 0u);
    EXPECT_EQ(firstOf(enemy), scene.meshInstances.size());
    // The enemy has to follow the scene directly, but the hero only has to come after both, so
    // other instances may lie between them.
    EXPECT_GE(firstOf(hero), scene.meshInstances.size() + enemy.meshInstances.size());
    EXPECT_LT(firstOf(hero), all.size());
}

// The 2D layer: the HUD in play, nothing of it as a backdrop, the exit menu alone in its phase.
TEST(StageRender, TheHudOnlyInPlayAndNeverAsABackdrop) {
    LoadedStage l;
    ASSERT_TRUE(l.run.loaded);
    Stage& s = *l.run;
    const auto quads = [&] {
        l.run.draw();
        return l.run.services.renderWorld.quads.size();
    };
    render::RenderWorld menuAlone;
    // The menu's own number of quads is measured first. Equality with it below shows that the HUD
    // adds nothing in that phase.
    s.exitMenu.draw(menuAlone, s.hud, l.run.services.context);
    ASSERT_FALSE(menuAlone.quads.empty());
    struct Case {
        int32_t phase;
        bool backdrop;
        size_t quads;  // 99: some, from the HUD
    };
    // The HUD's count depends on its texts, so 99 stands for any number above 0. As a backdrop the
    // game-over phase still has its one fade quad, while play has none.
    const Case cases[] = {{PhasePlay, false, 99},
                          {PhasePlay, true, 0},
                          {PhaseExitMenu, false, menuAlone.quads.size()},
                          {PhaseStart, false, 1},  // only the title's fade
                          {PhaseGameOver, true, 1}};
    for (const Case& c : cases) {
        s.phase = c.phase;
        s.backdrop = c.backdrop;
        const size_t n = quads();
        if (c.quads == 99) {
            EXPECT_GT(n, 0u) << c.phase;
        } else {
            EXPECT_EQ(n, c.quads) << c.phase << " " << c.backdrop;
        }
    }
}

// Drawing every frame leaves the played state as it is: one scripted play, drawn and not.
TEST(StageRender, DrawingChangesNoGameplayState) {
    // Set before either stage is built, so both plays start from the same seed and can differ only
    // through the drawing.
    const ScopedEnv seed("VEXA_SEED", "4242");
    const auto play = [](bool drawn) {
        LoadedStage l;
        EXPECT_TRUE(l.run.loaded);
        l.run.services.input.addScriptedEvent("key:Right:80");
        for (int frame = 0; frame < 240; ++frame) {
            // The drawn play draws after each of the 240 steps. If drawing took a random number or
            // moved something that the digest covers, the later steps would drift apart and the
            // two digests would differ.
            l.run.step(1);
            if (drawn) {
                l.run.draw();
            }
        }
        return l.run.digest();
    };
    EXPECT_EQ(play(true), play(false));
}

}  // namespace
}  // namespace vexa::test
