/*
 * Loads whole stages against headless services and compares what the load leaves in the stage, the
 * shared context, the log, the progress reports and the recorded audio calls. A typical test
 * writes a description into a private asset root, builds the services on that root, sets switches
 * through settings, the environment or the stage's own flags, and then calls load(). Those
 * switches must be set before load(), since the checks look only at its results. Tests of the
 * pack's own stages use default services instead. A few checks call the description readers
 * directly, without a stage.
 */
#include "gameplay/stage/stage_load_steps.h"
#include "support/stage/headless_services.h"
#include "support/stage/test_recorder.h"
#include "support/test_support.h"

#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "io/audio/audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using gameplay::Stage;
using nlohmann::json;
namespace fs = std::filesystem;

// An asset root that is the pack's, but for the stage descriptions, which are the test's own:
// every folder of the pack is linked in, gamedata/stages is a real folder.
class StageRoot {
public:
    // Rebuilds the pack's tree in two levels: top folders are linked whole, while gamedata is made
    // anew and its entries linked singly, leaving stages out. A fresh root therefore knows no
    // stage at all, not even stage1, until write() adds one.
    StageRoot() {
        for (const fs::directory_entry& entry : fs::directory_iterator(packAssets())) {
            // Linking gamedata as a whole would send the files of write() through the link into
            // the pack itself.
            if (entry.path().filename() != "gamedata") {
                fs::create_directory_symlink(entry.path(), dir / entry.path().filename().string());
            }
        }
        // Has to come before the second loop, which places its links inside the new gamedata
        // folder.
        fs::create_directories(dir / "gamedata" / "stages");
        for (const fs::directory_entry& entry : fs::directory_iterator(packAssets() / "gamedata")) {
            if (entry.path().filename() != "stages") {
                fs::create_symlink(entry.path(), dir / "gamedata" / entry.path().filename().string());
            }
        }
    }
    // The name goes without folder or extension and is the one later given to the Stage
    // constructor.
    void write(const std::string& name, const std::string& text) const {
        writeFile(dir / "gamedata" / "stages" / (name + ".json"), text);
    }
    void copyPack(const std::string& name) const {
        write(name, readFile(packAssets() / "gamedata" / "stages" / (name + ".json")));
    }
    // Hands over only the folder's path, so the tests declare the root before the services: locals
    // are destroyed in reverse order, and the folder outlasts its users.
    HeadlessServices::Options options() const {
        HeadlessServices::Options o;
        o.assetRoot = dir.path();
        return o;
    }

    TempDir dir;
};

// The smallest description that loads: a street of the given checkpoints.
json loadStreet(int checkpoints) {
    // Made an array explicitly, so that a street of 0 checkpoints has an empty list and not a JSON
    // null; the clamping test loads such a street.
    json list = json::array();
    for (int i = 0; i < checkpoints; ++i) {
        // Checkpoints are 10 long and join end to start: number 2 runs from x = 20 to x = 30, with
        // a view of the same width.
        const double x = 10.0 * i;
        list.push_back({{"start", {x, 0.0, 0.0}},
                        {"end", {x + 10.0, 0.0, 0.0}},
                        {"view", {{"minX", x}, {"maxX", x + 10.0}, {"minZ", -5.0}, {"maxZ", 5.0}}}});
    }
    // The braces become an object because each element is a pair that begins with a string. The id
    // stays "t" even when a test writes the street under another stage's name.
    return {{"id", "t"}, {"meshes", {{"stage", "stage1.mme"}}}, {"music", {{"track", "theme.flac"}}}, {"checkpoints", list}};
}

TEST(StageLoad, ThePackStageLoadsAtItsFirstCheckpoint) {
    ScopedEnv seed("VEXA_SEED", "12345");
    LogCapture log;
    HeadlessServices services;
    // Left over from an imagined earlier stage, so that the check for an empty string below shows
    // the load clearing it.
    services.context.game.musicToContinue = "pigi.mp3";
    Stage stage(services.context, "stage1");
    ASSERT_TRUE(stage.load());
    EXPECT_TRUE(log.contains("stage stage1: seed 12345"));
    // The crate's random drop took two or three draws of the seeded generator.
    uint32_t x = 12345;
    // Replays the generator from the same seed: 12345 * 214013 + 2531011 gives 2644521496 as the
    // first state, and uint32_t wraps later ones at 32 bits. The states after two and three draws
    // are after[1] and after[2]; a load that drew once, or four times, would miss both.
    std::vector<uint32_t> after;
    for (int i = 0; i < 3; ++i) {
        x = x * 214013u + 2531011u;
        after.push_back(x);
    }
    EXPECT_TRUE(stage.world.random == after[1] || stage.world.random == after[2]);
    EXPECT_TRUE(log.contains("stage stage1: checkpoint 0 ("));
    EXPECT_TRUE(log.contains("stage stage1 loaded: 8 props, 2 checkpoints, 3 lights, 1 heroes"));
    EXPECT_EQ(stage.phase, 0);
    EXPECT_EQ(stage.checkpoint, 0);
    EXPECT_EQ(stage.checkpointSegments.size(), 2u);
    EXPECT_EQ(stage.viewBoxes.size(), 2u);
    EXPECT_EQ(services.context.loadingStage, "stage1");
    EXPECT_TRUE(services.context.game.musicToContinue.empty());
    EXPECT_EQ(stage.world.services, &stage);
}

// The camera starts at the first checkpoint's base distance: the playroom's camDist is 4.
TEST(StageLoad, TheCameraStartsAtTheFirstCheckpointsDistance) {
    HeadlessServices services;
    Stage stage(services.context, "playroom");
    ASSERT_TRUE(stage.load());
    // Stops the test here on an empty list, as front() on an empty vector is undefined.
    ASSERT_FALSE(stage.checkpoints.empty());
    // Pins the pack's own value first, so a changed description can be told from a camera that
    // ignores it.
    EXPECT_FLOAT_EQ(stage.checkpoints.front().camDist[0], 4.0f);
    EXPECT_FLOAT_EQ(stage.camera.distance, 4.0f);
}

// The planes overlay is merged by the load only with an overlay folder and without
// VEXA_NO_PLANES_OVERLAY; VEXA_PLANES_OVERLAY names another file; a broken one is logged.
TEST(StageLoad, ThePlanesOverlayOfTheOverlayFolder) {
    struct Case {
        bool folder;           // the asset index has an overlay folder
        const char* noSwitch;  // VEXA_NO_PLANES_OVERLAY
        bool given;            // VEXA_PLANES_OVERLAY names the second file
        const char* overlay;   // the folder's file
        float maxX;            // checkpoint 0's view after the load
        const char* line;      // a line of the log, "" none
    };
    const char* const widen = R"({"checkpoints": {"0": {"view": {"maxX": 25}}}})";
    // An unmerged street keeps maxX at 10, the folder's file makes it 25 and the named file 30.
    // The fourth row has both files, and the named one wins. The last row's JSON breaks off: the
    // load still succeeds with 10, and the log still gets a line for the overlay.
    const Case cases[] = {
        {true, nullptr, false, widen, 25.0f, "stage t: planes overlay "},
        {false, nullptr, false, widen, 10.0f, ""},
        {true, "1", false, widen, 10.0f, ""},
        {true, nullptr, true, widen, 30.0f, "other.planes.json: "},
        {true, nullptr, false, "{\"checkpoints\": ", 10.0f, "stage t: planes overlay "},
    };
    for (const Case& c : cases) {
        StageRoot root;
        root.write("t", loadStreet(1).dump());
        TempDir overlay;
        // Written for every row, so the second row shows that the file does nothing unless the
        // options name its folder.
        writeFile(overlay / "gamedata" / "stages" / "t.planes.json", c.overlay);
        writeFile(overlay / "other.planes.json", R"({"checkpoints": {"0": {"view": {"maxX": 30}}}})");
        const ScopedEnv off("VEXA_NO_PLANES_OVERLAY", c.noSwitch);
        // The pointer comes from a temporary path that lives until the end of this statement, long
        // enough for the constructor's call.
        const ScopedEnv given("VEXA_PLANES_OVERLAY", c.given ? (overlay / "other.planes.json").c_str() : nullptr);
        HeadlessServices::Options options = root.options();
        if (c.folder) options.overlayFolder = overlay.path();
        HeadlessServices services(options);
        LogCapture log;
        Stage stage(services.context, "t");
        ASSERT_TRUE(stage.load()) << c.overlay;
        ASSERT_FALSE(stage.checkpoints.empty());
        EXPECT_FLOAT_EQ(stage.checkpoints[0].view.maxX, c.maxX) << c.folder << " " << c.given;
        // An empty line in the table asks for more than no match: the log must not mention an
        // overlay at all.
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        } else {
            EXPECT_FALSE(log.contains("planes overlay")) << log.text();
        }
    }
}

TEST(StageLoad, AMissingOrBrokenDescriptionFailsTheLoad) {
    StageRoot root;
    root.write("broken", "{\"id\": ");
    HeadlessServices services(root.options());
    LogCapture log;
    // The pack has a stage1, but this root does not link it, so the name serves as a missing one.
    Stage missing(services.context, "stage1");
    EXPECT_FALSE(missing.load());
    EXPECT_TRUE(log.contains("stage stage1: no StageDef"));
    Stage broken(services.context, "broken");
    EXPECT_FALSE(broken.load());
    // Matches only the beginning of the library's message, leaving out the error number and the
    // position.
    EXPECT_TRUE(log.contains("stage broken: [json.exception.parse_error."));
}

TEST(StageLoad, AWrongTypeLeavesTheLoad) {
    StageRoot root;
    root.write("t", R"({"id": 5})");
    HeadlessServices services(root.options());
    Stage stage(services.context, "t");
    // Unlike broken syntax, which makes load() return false, a value of the wrong type comes out
    // as an exception. It is caught by hand because the message is compared too; another exception
    // type would pass this handler and fail the test.
    try {
        stage.load();
        FAIL() << "no error";
    } catch (const json::type_error& error) {
        EXPECT_STREQ(error.what(), "[json.exception.type_error.302] type must be string, but is number");
    }
}

TEST(StageLoad, ProgressWithFourEnemyKinds) {
    StageRoot root;
    json d = loadStreet(1);
    // Repeated kinds and the unknown "nobody" keep places of their own, so four names give four
    // slots and spawns can go on naming a kind by its index.
    d["enemies"] = {"thug", "thug", "nobody", "thug"};
    root.write("t", d.dump());
    HeadlessServices services(root.options());
    Stage stage(services.context, "t");
    ASSERT_TRUE(stage.load());
    const std::vector<float> want = {0.02f, 0.14f, 0.18f, 0.22f, 0.26f, 0.30f, 0.34f, 0.4f};
    // The sizes must agree before the loop, which indexes the reports by the length of the wanted
    // list.
    ASSERT_EQ(services.loadingProgress.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(services.loadingProgress[i], want[i], 1e-5f) << i;
    }
    ASSERT_EQ(stage.enemyTypes.size(), 4u);
    EXPECT_TRUE(stage.enemyTypes[0]);
    EXPECT_FALSE(stage.enemyTypes[2]);  // kept empty so the indices stay aligned
}

TEST(StageLoad, SilentModeStartsNoSoundAndReportsNothing) {
    HeadlessServices services;
    services.settings.atmosphereDetail = 4;
    // A marker: an ordinary load replaces it with the stage's name, as the first test shows.
    services.context.loadingStage = "before";
    // One null entry is enough as a marker, because afterwards only the list's length is looked
    // at.
    services.renderWorld.preloadPrimitives.push_back(nullptr);
    Stage stage(services.context, "stage1");
    stage.silent = true;
    ASSERT_TRUE(stage.load());
    EXPECT_TRUE(services.loadingProgress.empty());
    EXPECT_TRUE(callsOf(services.audio, "play").empty());
    EXPECT_TRUE(stage.loopingVoices.empty());
    EXPECT_EQ(services.context.loadingStage, "before");
    EXPECT_EQ(services.renderWorld.preloadPrimitives.size(), 1u);  // not rebuilt
}

TEST(StageLoad, ABackdropHasNoRecorderKindsPlayersOrMusic) {
    HeadlessServices services;
    int made = 0;
    Stage stage(services.context, "stage1b");
    stage.backdrop = true;
    // Would hand over a working recorder if asked, so a missing recorder at the end means the load
    // never called it. The counter is captured by reference and declared before the stage, so it
    // outlives the lambda kept there.
    stage.recorderMaker = [&made](GameContext&, const std::string&) {
        ++made;
        return std::make_unique<TestRecorder>(TestRecorder::Mode::Recording);
    };
    // The first and third meshes are on and the second off. The load packs these flags into one
    // word, 1 + 4 = 5, which is the 0b101 expected below.
    for (const bool on : {true, false, true}) {
        stage.seeThroughMeshes.emplace_back();
        stage.seeThroughMeshes.back().on = on;
    }
    ASSERT_TRUE(stage.load());
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(stage.recorder);
    EXPECT_TRUE(stage.enemyTypes.empty());
    EXPECT_TRUE(stage.ownedHeroes.empty());
    EXPECT_TRUE(callsOf(services.audio, "playMusic").empty());
    // A backdrop leaves the load in phase 1, where the ordinary stage1 load ends in phase 0.
    EXPECT_EQ(stage.phase, 1);
    ASSERT_EQ(stage.savedSeeThrough.size(), 1u);
    EXPECT_EQ(stage.savedSeeThrough[0], 0b101u);
    EXPECT_EQ(stage.savedLightSwitches, stage.lightSwitches);
}

TEST(StageLoad, ThePlayroomNeverAsksForARecorder) {
    ScopedEnv record("VEXA_RECORD", "take.rec");
    StageRoot root;
    // Both names get the same description, so only the stage's name can explain why one load asks
    // for a recorder and the other does not.
    root.write("playroom", loadStreet(1).dump());
    root.write("t", loadStreet(1).dump());
    HeadlessServices services(root.options());
    int made = 0;
    // Each stage receives a copy of this lambda, but the copies share one counter, so the 1
    // expected at the end is the total over both loads.
    auto maker = [&made](GameContext&, const std::string&) {
        ++made;
        return std::make_unique<TestRecorder>(TestRecorder::Mode::Recording);
    };
    Stage playroom(services.context, "playroom");
    playroom.recorderMaker = maker;
    ASSERT_TRUE(playroom.load());
    EXPECT_EQ(made, 0);
    Stage other(services.context, "t");
    other.recorderMaker = maker;
    ASSERT_TRUE(other.load());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(other.recorder);
}

TEST(StageLoad, TheStartCheckpointIsClamped) {
    struct Case {
        int checkpoints;
        const char* wanted;
        int expected;
    };
    // With 5 checkpoints the last index is 4, so 99 becomes 4 and -2 becomes 0. With none, the
    // result must be 0 and not the -1 that "count minus one" would give.
    const Case cases[] = {{5, "99", 4}, {5, "-2", 0}, {5, "2", 2}, {0, "3", 0}};
    for (const Case& c : cases) {
        ScopedEnv at("VEXA_CHECKPOINT", c.wanted);
        StageRoot root;
        root.write("t", loadStreet(c.checkpoints).dump());
        HeadlessServices services(root.options());
        Stage stage(services.context, "t");
        ASSERT_TRUE(stage.load());
        EXPECT_EQ(stage.checkpoint, c.expected) << c.checkpoints << " " << c.wanted;
    }
}

TEST(StageLoad, RainFollowsTheAtmosphereDetail) {
    // Pairs of detail and rain level. The level is the detail minus one, held within 0 to 3:
    // detail 1 gives 0, 3 gives 2, and 5 gives 3 rather than 4.
    const int levels[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}};
    for (const auto& level : levels) {
        EXPECT_EQ(gameplay::rainLevel(level[0]), level[1]) << level[0];
        StageRoot root;
        json d = loadStreet(1);
        d["rain"] = {{"subdiv", 8}};
        root.write("t", d.dump());
        HeadlessServices services(root.options());
        services.settings.atmosphereDetail = level[0];
        Stage stage(services.context, "t");
        ASSERT_TRUE(stage.load());
        // A stage without a rain object counts as level 0, so the low details need no case of
        // their own.
        EXPECT_EQ(stage.rain ? stage.rain->count : 0, level[1]) << level[0];
    }
}

// The rain's sound and the ambient loops are started by the load and listed as its looping
// voices: each ambient loop at the front, the rain's behind them; an entry without a file is
// passed over.
TEST(StageLoad, TheRainAndAmbientLoopsAreTheLoopingVoices) {
    StageRoot root;
    json d = loadStreet(1);
    d["rain"] = {{"subdiv", 8}, {"sound", "hwind1.wav"}};
    d["sounds"] = {{"ambient", {{{"file", "hwind2.wav"}, {"volume", -500}}, {{"volume", 3}}, {{"file", "hfall1.wav"}}}}};
    root.write("t", d.dump());
    HeadlessServices services(root.options());
    // The lowest detail that still gives rain; at 0 or 1 the level would be 0.
    services.settings.atmosphereDetail = 2;
    Stage stage(services.context, "t");
    ASSERT_TRUE(stage.load());
    std::vector<std::string> looping;
    // The list holds only voice numbers, so each is matched with the recorded play call of that
    // voice to get its file name. Calls that do not loop are left out, which would shorten the
    // result and fail the comparison.
    for (const int voice : stage.loopingVoices) {
        for (const Audio::Call& call : callsOf(services.audio, "play")) {
            if (call.voice == voice && call.loop) looping.push_back(call.sound);
        }
    }
    // The ambient loops come out in reverse of the description: hwind2 goes to the front first,
    // then hfall1 goes in before it, and the rain's hwind1 stays last.
    EXPECT_EQ(looping, (std::vector<std::string>{"hfall1.wav", "hwind2.wav", "hwind1.wav"}));
    for (const Audio::Call& call : callsOf(services.audio, "play")) {
        if (call.sound == "hwind2.wav") EXPECT_EQ(call.value, -500);
    }
}

TEST(StageLoad, EmitterReaders) {
    EXPECT_EQ(gameplay::collisionMode("elastic"), 1);
    EXPECT_EQ(gameplay::collisionMode("inelastic"), 2);
    EXPECT_EQ(gameplay::collisionMode("none"), 0);
    // The words are case-sensitive, and an unknown one falls back to 0, the same as "none".
    EXPECT_EQ(gameplay::collisionMode("Elastic"), 0);
    // Six digits leave the top byte at zero, while eight digits fill it.
    EXPECT_EQ(gameplay::hexColor(json("ff8000")), 0xFF8000u);
    EXPECT_EQ(gameplay::hexColor(json("FFF0F000")), 0xFFF0F000u);
    EXPECT_THROW(gameplay::hexColor(json("zz")), std::invalid_argument);
    // Nine digits, 0x1FFFFFFFF, need 33 bits; the value must be refused, not cut down to 32.
    EXPECT_THROW(gameplay::hexColor(json("1ffffffff")), std::out_of_range);
    // Starts at 7 so that a refused array can be seen to leave the vector untouched. Too few
    // numbers are refused; a fourth is ignored.
    Vec3 v{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(gameplay::vec3FromJson(json::array({1, 2}), v));
    EXPECT_EQ(v.x, 7.0f);
    EXPECT_TRUE(gameplay::vec3FromJson(json::array({1, 2, 3, 4}), v));
    EXPECT_EQ(v.z, 3.0f);
}

TEST(StageLoad, EmittersOfTheDescription) {
    StageRoot root;
    json d = loadStreet(1);
    d["emitters"] = {{{"pos", {1, 2, 3}}, {"velocity", {0, 1, 0}}, {"baseColor", "ff8000"}, {"collision", "elastic"}},
                     {{"pos", {1, 2}}, {"velocity", {0, 1, 0}}},  // too short: skipped
                     {{"velocity", {0, 1, 0}}},                      // no position: skipped
                     {{"pos", {0, 0, 0}}, {"velocity", {0, 1, 0}}, {"type", "blood"}, {"collision", "bounce"}}};
    root.write("t", d.dump());
    HeadlessServices services(root.options());
    Stage stage(services.context, "t");
    ASSERT_TRUE(stage.load());
    // Two of four entries survive and close up, so emitters[1] is the description's fourth entry.
    // Its unknown collision word does not cost it its place.
    ASSERT_EQ(stage.emitters.size(), 2u);
    EXPECT_EQ(stage.emitters[0]->position.z, 3.0f);
    EXPECT_EQ(stage.emitters[0]->kind, 0);
    EXPECT_EQ(stage.emitters[1]->kind, 1);
}

TEST(StageLoad, ThePistolChangeInTheYard) {
    struct Case {
        const char* stage;
        bool change;
        int type;
    };
    // The descriptions are identical, id "t" included, so the swap from type 6 to 7 hangs on the
    // name given to the Stage together with the switch; either alone leaves 6.
    const Case cases[] = {{"stage1b", true, 7}, {"stage1b", false, 6}, {"t", true, 6}};
    for (const Case& c : cases) {
        StageRoot root;
        json d = loadStreet(1);
        d["weapons"] = {{{"type", 6}, {"id", 3}, {"pos", {1, 0, 2}}}, {{"type", 6}, {"pos", {1, 0, 2}}}};
        root.write(c.stage, d.dump());
        HeadlessServices services(root.options());
        services.context.gameplayChanges.rogerPistol = c.change;
        LogCapture log;
        Stage stage(services.context, c.stage);
        ASSERT_TRUE(stage.load());
        ASSERT_EQ(stage.weapons.items.size(), 1u) << "the entry without an id is not laid";
        EXPECT_EQ(stage.weapons.items[0].type, c.type) << c.stage << c.change;
        // Compares two booleans, so the log line must be there when the weapon is swapped and
        // absent when it is not.
        EXPECT_EQ(log.contains(std::string("stage ") + c.stage +
                               ": weapon 3 a pistol, not the machine gun (gameplay change)"),
                  c.type == 7);
    }
}

TEST(StageLoad, AMissingTitleModelStillLoads) {
    StageRoot root;
    json d = loadStreet(1);
    // Names a model that does not exist; the load then goes on without a title and still returns
    // true.
    d["intro"] = {{"titleFile", "nothing.x"}};
    root.write("t", d.dump());
    HeadlessServices services(root.options());
    Stage stage(services.context, "t");
    ASSERT_TRUE(stage.load());
    EXPECT_FALSE(stage.titleModel);
}

TEST(StageLoad, Music) {
    struct Case {
        json music;
        std::string carried;
        int volume;
        const char* line;
    };
    // "@continue" takes the track carried over from the stage before, then the fallback, then
    // nothing. Volume 0 gives no music even with a good track, and a missing file is logged
    // without failing the load. In the last row the carried track is ignored, since the
    // description does not ask for it.
    const Case cases[] = {
        {{{"track", "theme.flac"}}, "", 10, "stage t: music theme.flac ready"},
        {{{"track", "theme.flac"}}, "", 0, "stage t: no music (music volume 0)"},
        {{{"track", "@continue"}, {"fallback", "pigi.mp3"}}, "theme.flac", 10, "stage t: music theme.flac ready"},
        {{{"track", "@continue"}, {"fallback", "pigi.mp3"}}, "", 10, "stage t: music pigi.mp3 ready"},
        {{{"track", "@continue"}}, "", 10, "stage t: no music (none loaded)"},
        {{{"track", "gone.mp3"}}, "", 10, "stage t: music gone.mp3 failed to load"},
        {json::object(), "theme.flac", 10, "stage t: no music (none loaded)"},
    };
    for (const Case& c : cases) {
        StageRoot root;
        json d = loadStreet(1);
        d["music"] = c.music;
        root.write("t", d.dump());
        HeadlessServices services(root.options());
        services.settings.musicVolume = c.volume;
        services.context.game.musicToContinue = c.carried;
        LogCapture log;
        Stage stage(services.context, "t");
        ASSERT_TRUE(stage.load());
        EXPECT_TRUE(log.contains(c.line)) << c.line << "\n" << log.text();
        // Holds for every row, including those that never used the carried track, so it cannot
        // leak into a later stage.
        EXPECT_TRUE(services.context.game.musicToContinue.empty());
    }
}

TEST(StageLoad, TheTraceNamesTwelveSteps) {
    ScopedEnv trace("VEXA_LOAD_TRACE", "1");
    HeadlessServices services;
    LogCapture log;
    Stage stage(services.context, "stage1");
    ASSERT_TRUE(stage.load());
    const char* steps[] = {"its data", "its effects", "its sounds", "its models", "its enemies", "its HUD and hints",
                           "its particles and shells", "its players, props and lights", "its pick-ups and weapons",
                           "its sky, rain and ambient sounds", "its title and music", "its path and first checkpoint"};
    const std::string text = log.text();
    EXPECT_EQ(log.count("stage stage1: load - "), 12u);
    // Each search starts just past the previous hit, so the steps must appear in this order and
    // not merely be present. The assertion in the loop also guards the position: npos + 1 would
    // wrap to 0 and restart the search from the top.
    size_t at = 0;
    for (const char* step : steps) {
        const size_t found = text.find(std::string("stage stage1: load - ") + step + " ", at);
        ASSERT_NE(found, std::string::npos) << step;
        at = found + 1;
    }
}

}  // namespace
}  // namespace vexa::test
