/*
 * Loads characters through a CharacterCache on headless services, and checks the records that come
 * back, what stays in entries() and which log lines appear. A test works either on the pack's
 * assets or on a folder it fills itself, which ownRoot hands to the services. The order matters:
 * folder and environment switches first, then the services, the log capture and the cache on their
 * context. Counting a log line shows whether a load did its work again or was answered from
 * memory.
 */
#include "gameplay/characters/character_assets.h"

#include "models/model_data.h"
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vexa::gameplay {
namespace {

namespace fs = std::filesystem;

// An asset folder of the test's own: an empty texture table, character descriptions written by
// the test, and the pack's max model under any names asked for.
class OwnAssets {
public:
    OwnAssets() { test::writeFile(dir / "textures" / "index.json", R"({"textures":{}})"); }
    void description(const std::string& file, const std::string& text) {
        test::writeFile(dir / "gamedata" / "characters" / (file + ".json"), text);
    }
    // Each name gets the same contents, so tests tell one model from another by the names in the
    // log, not by the nodes.
    void model(const std::string& name) {
        fs::create_directories(dir / "models" / "characters");
        fs::copy_file(test::packAssets() / "models" / "characters" / "max.glb",
                      dir / "models" / "characters" / (name + ".glb"), fs::copy_options::overwrite_existing);
    }
    // Locals are destroyed in reverse order, so the tests declare the OwnAssets ahead of the
    // services that read from this folder.
    test::TempDir dir;
};

// Options other than the asset root keep their defaults. Only the path is handed over, so the
// OwnAssets must outlive the services built from it.
test::HeadlessServices::Options ownRoot(const OwnAssets& own) {
    test::HeadlessServices::Options options;
    options.assetRoot = own.dir.path();
    return options;
}

TEST(CharacterCache, OneRecordPerName) {
    test::HeadlessServices services;
    test::LogCapture log;
    CharacterCache cache(services.context);
    const auto first = cache.load("max");
    const auto second = cache.load("max");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.entries().size(), 1u);
    // Two loads but one line: the second is answered from the stored record.
    EXPECT_EQ(log.count("character max: 46 anims, 5 voices, 1 skins"), 1u);
    EXPECT_EQ(first->def->id, "max");
    EXPECT_FALSE(first->model->nodes.empty());
    EXPECT_FALSE(first->model->animations.empty());
    // Loading alone does not analyse the clips.
    EXPECT_FALSE(first->clipsAnalysed);
    ASSERT_EQ(first->skins.size(), 1u);
    EXPECT_NE(first->skins[0], nullptr);
    EXPECT_FALSE(first->model2001);
}

// A stored record is found by the id inside its description, not by the name asked for. "odd"
// stores "other" and "none" stores no id, so neither is ever found again: two names over two
// rounds give four records, and each load logs its line anew.
TEST(CharacterCache, TheMatchIsOnTheStoredId) {
    OwnAssets own;
    own.model("max");
    own.description("odd", R"({"id":"other","model":"max"})");
    own.description("none", R"({"model":"max"})");
    test::HeadlessServices services(ownRoot(own));
    test::LogCapture log;
    CharacterCache cache(services.context);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(cache.load("odd"));
        EXPECT_TRUE(cache.load("none"));
    }
    EXPECT_EQ(cache.entries().size(), 4u);
    EXPECT_EQ(log.count("character odd: 0 anims, 0 voices, 0 skins"), 2u);
    EXPECT_EQ(log.count("character none: 0 anims, 0 voices, 0 skins"), 2u);
}

// A missing file, a broken text and a missing model each give null and a log line, while a value
// of the wrong type throws out of load.
TEST(CharacterCache, MissingAndBrokenDescriptions) {
    OwnAssets own;
    own.description("max", R"({"id": "max", )");
    // Reading stops at the closing brace, so this description gets as far as its model, which does
    // not exist.
    own.description("trailing", R"({"id":"trailing","model":"nothing"} this is not looked at)");
    // Well-formed JSON: the parser accepts the number, and the error comes only when the field is
    // read.
    own.description("strict", R"({"id":"strict","held":{"holdable":1}})");
    test::HeadlessServices services(ownRoot(own));
    test::LogCapture log;
    CharacterCache cache(services.context);
    EXPECT_FALSE(cache.load("nobody"));
    EXPECT_FALSE(cache.load("nobody"));
    // A failure is not remembered, so asking again tries again and logs again.
    EXPECT_EQ(log.count("character 'nobody': no definition"), 2u);
    EXPECT_FALSE(cache.load("max"));
    EXPECT_TRUE(log.contains("character 'max': [json.exception.parse_error"));
    EXPECT_FALSE(cache.load("trailing"));
    EXPECT_TRUE(log.contains("character 'trailing': cannot load model nothing"));
    EXPECT_THROW(cache.load("strict"), nlohmann::json::type_error);
    // No failed load leaves a record behind, not even the one that threw.
    EXPECT_TRUE(cache.entries().empty());
}

TEST(CharacterCache, TheModelFromTheEnvironment) {
    OwnAssets own;
    own.model("max");
    own.description("max", R"({"id":"max","model":"max"})");
    const fs::path x = own.dir / "x.glb";
    fs::copy_file(own.dir / "models" / "characters" / "max.glb", x);
    // The path is used as given: relative to the working folder.
    const test::ScopedWorkingFolder inOwn(own.dir.path());
    // Pairs of name and path, split at semicolons. Both pairs for max are taken in order and the
    // last one wins: a.glb is logged but, as no such file exists and no load error appears, never
    // opened. The pair for thug leaves max alone.
    const test::ScopedEnv switchOn("VEXA_CHARACTER_MODEL", "max:a.glb;thug:b;max:x.glb");
    test::HeadlessServices services(ownRoot(own));
    test::LogCapture log;
    CharacterCache cache(services.context);
    ASSERT_TRUE(cache.load("max"));
    const std::string text = log.text();
    const size_t a = text.find("character 'max': model a.glb (VEXA_CHARACTER_MODEL)");
    const size_t b = text.find("character 'max': model x.glb (VEXA_CHARACTER_MODEL)");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_FALSE(log.contains("model b"));
    EXPECT_FALSE(log.contains("cannot load"));
    // The base folder holds a max of its own beside the replacement: its 2001 model.
    EXPECT_TRUE(log.contains("character 'max': its 2001 model (max.glb)"));
}

// Without a colon there is no name to match, so max loads its usual model and the switch leaves no
// line in the log.
TEST(CharacterCache, AnEnvironmentWithoutAColonChangesNothing) {
    const test::ScopedEnv switchOn("VEXA_CHARACTER_MODEL", "maxx.glb");
    test::HeadlessServices services;
    test::LogCapture log;
    CharacterCache cache(services.context);
    EXPECT_TRUE(cache.load("max"));
    EXPECT_FALSE(log.contains("VEXA_CHARACTER_MODEL"));
}

TEST(CharacterCache, AFileSystemErrorOnTheBasePathCountsAsNoFile) {
    OwnAssets own;
    // Far longer than the 255 characters common file systems allow for one name, so looking for
    // the file yields an error instead of a plain "not there".
    const std::string longName(5000, 'm');
    own.description("odd", R"({"id":"odd","model":")" + longName + R"("})");
    const fs::path replacement = test::packAssets() / "models" / "characters" / "max.glb";
    // The replacement supplies the model, so the load can succeed although the described name
    // cannot be opened.
    const test::ScopedEnv switchOn("VEXA_CHARACTER_MODEL", ("odd:" + replacement.string()).c_str());
    test::HeadlessServices services(ownRoot(own));
    test::LogCapture log;
    CharacterCache cache(services.context);
    std::shared_ptr<CharacterAssets> assets;
    EXPECT_NO_THROW(assets = cache.load("odd"));
    ASSERT_TRUE(assets);
    EXPECT_FALSE(assets->model2001);
    EXPECT_FALSE(log.contains("2001 model"));
}

// The drop is taken off the loaded description: 0.12 - 0.05 gives 0.07. Reading the same file
// again still gives 0.12, so readCharacterDef itself applies no drop.
TEST(CharacterCache, TheFootDropLowersACopyOfTheDescription) {
    test::HeadlessServices services;
    test::LogCapture log;
    CharacterCache cache(services.context);
    const auto max = cache.load("max");
    ASSERT_TRUE(max);
    EXPECT_TRUE(log.contains("character 'max': footDrop 0.050, translationY 0.070"));
    EXPECT_FLOAT_EQ(max->def->translationY, 0.12f - 0.05f);
    std::ifstream file(services.assets.gameDataPath("characters/max.json"));
    nlohmann::json root;
    file >> root;
    EXPECT_EQ(readCharacterDef(root)->translationY, 0.12f);
    const auto alfred = cache.load("alfred");
    ASSERT_TRUE(alfred);
    // Loaded from the same cache after max, and compared exactly: the drop of one character does
    // not reach another.
    EXPECT_EQ(alfred->def->translationY, 0.12f);
    EXPECT_FALSE(log.contains("character 'alfred': footDrop"));
}

// When the model comes from the overlay, the base model of the same name is kept beside it in
// model2001.
TEST(CharacterCache, TheOverlayModelBringsThe2001Model) {
    test::HeadlessServices::Options options;
    options.overlay = true;
    test::HeadlessServices services(options);
    test::LogCapture log;
    CharacterCache cache(services.context);
    const auto max = cache.load("max");
    ASSERT_TRUE(max);
    EXPECT_TRUE(log.contains("character 'max': its 2001 model (max.glb)"));
    ASSERT_TRUE(max->model2001);
    EXPECT_FALSE(max->model2001->nodes.empty());
    const auto thug = cache.load("thug");
    ASSERT_TRUE(thug);
    EXPECT_TRUE(thug->model2001);
    // The overlay has no alfred: no 2001 model beside it.
    const auto alfred = cache.load("alfred");
    ASSERT_TRUE(alfred);
    EXPECT_FALSE(alfred->model2001);
    EXPECT_FALSE(log.contains("character 'alfred': its 2001 model"));
}

TEST(CharacterCache, VoicesAndSkins) {
    test::HeadlessServices services;
    CharacterCache cache(services.context);
    const auto max = cache.load("max");
    const auto alfred = cache.load("alfred");
    const auto thug = cache.load("thug");
    ASSERT_TRUE(max && alfred && thug);
    ASSERT_EQ(max->voiceIds.size(), 5u);
    ASSERT_EQ(alfred->voiceIds.size(), 2u);
    EXPECT_GE(max->voiceIds[0], 0);
    EXPECT_GE(alfred->voiceIds[0], 0);
    // Each character's first voice is a sound of its own, so the ids must differ.
    EXPECT_NE(max->voiceIds[0], alfred->voiceIds[0]);
    // The voice both name is loaded once.
    EXPECT_EQ(max->voiceIds[1], alfred->voiceIds[1]);
    ASSERT_EQ(thug->skins.size(), 2u);
    EXPECT_NE(thug->skins[0], nullptr);
    EXPECT_NE(thug->skins[0], thug->skins[1]);
}

// Names match whatever their case. A failed name is remembered too: the second spelling of the
// missing file gives -1 without another attempt, hence a single line in the log.
TEST(CharacterCache, SoundIdsByName) {
    test::HeadlessServices services;
    test::LogCapture log;
    const int blow = soundIdByName(services.context, "hblow1.wav");
    EXPECT_GE(blow, 0);
    EXPECT_EQ(soundIdByName(services.context, "HBLOW1.WAV"), blow);
    EXPECT_EQ(soundIdByName(services.context, "nosuch.wav"), -1);
    EXPECT_EQ(soundIdByName(services.context, "NoSuch.wav"), -1);
    EXPECT_EQ(log.count("audio: cannot load"), 1u);
}

TEST(CharacterCache, WithoutAudioEverySoundIsMissing) {
    test::HeadlessServices::Options options;
    options.audio = false;
    test::HeadlessServices services(options);
    CharacterCache cache(services.context);
    const auto max = cache.load("max");
    ASSERT_TRUE(max);
    // Each voice keeps its slot with -1, so voice numbers still match the description's list.
    EXPECT_EQ(max->voiceIds, (std::vector<int>(5, -1)));
}

// Neither file is in the folder. The load still succeeds, and each missing skin holds its place as
// null, so skin numbers do not shift.
TEST(CharacterCache, AMissingSkinIsNull) {
    OwnAssets own;
    own.model("max");
    own.description("max", R"({"id":"max","model":"max","skins":{"files":["none.png","max_skin.png"]}})");
    test::HeadlessServices services(ownRoot(own));
    CharacterCache cache(services.context);
    const auto max = cache.load("max");
    ASSERT_TRUE(max);
    EXPECT_EQ(max->skins, (std::vector<gl::Texture*>{nullptr, nullptr}));
}

}  // namespace
}  // namespace vexa::gameplay
