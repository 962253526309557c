#include "core/assets/assets.h"
#include "gameplay/stage/planes_overlay.h"
#include "gameplay/stage/stage_def.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

json readJson(const std::filesystem::path& path) {
    return json::parse(test::readFile(path));
}

TEST(StagePack, Stage1) {
    const auto def = readStageDef(readJson(test::packAssets() / "gamedata/stages/stage1.json"));
    EXPECT_EQ(def->id, "stage1");
    ASSERT_EQ(def->checkpoints.size(), 2u);
    ASSERT_EQ(def->props.size(), 8u);
    EXPECT_TRUE(def->props[0].hasTops);
    EXPECT_EQ(def->props[0].result, -1);  // the crate's drop is drawn at the load
    ASSERT_EQ(def->lights.size(), 3u);
    EXPECT_EQ(def->lights[0].enabled, 1);
    EXPECT_EQ(def->lights[1].type, 1);
    EXPECT_EQ(def->lights[2].type, 2);
    EXPECT_EQ(def->lights[2].enabled, 0);  // the shop's spot waits for the second street
    EXPECT_EQ(def->stageLights, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(def->description["cameraLight"], 0);
    EXPECT_EQ(def->description["bake"]["lights"], json({0, 2}));
    for (const CheckpointDef& ck : def->checkpoints) {
        EXPECT_EQ(ck.vplanes.size(), 4u);  // each street closed at both ends
        EXPECT_EQ(ck.hplanes.size(), 1u);
        EXPECT_FLOAT_EQ(ck.camDist[0], 5.0f);
        EXPECT_GT(ck.view.maxX, ck.view.minX);
    }
    EXPECT_TRUE(def->checkpoints[0].exit.contains("branch"));
    EXPECT_FALSE(def->checkpoints[0].onEnter.empty());
    EXPECT_GT(def->cameraKeyEnd[1].x, def->cameraKeyStart[1].x);
    EXPECT_EQ(def->description["timing"]["startStage"], 40);
    EXPECT_EQ(def->description["sounds"]["ambient"].size(), 2u);
}

TEST(StagePack, Stage1Overlay) {
    json description = readJson(test::packAssets() / "gamedata/stages/stage1.json");
    const json overlay = readJson(test::packData() / "TheVexa/overlay/gamedata/stages/stage1.planes.json");
    EXPECT_EQ(mergePlanesOverlay(description, overlay),
              "1 floors, 8 walls in their checkpoints, 0 props' tops, 0 hit boxes, 0 enemies");
    const auto def = readStageDef(description);
    EXPECT_EQ(def->checkpoints.size(), 2u);
    EXPECT_EQ(def->props.size(), 8u);
    EXPECT_EQ(def->lights.size(), 3u);
    EXPECT_EQ(def->checkpoints[0].vplanes.size(), 4u);
    EXPECT_FLOAT_EQ(def->checkpoints[0].vplanes[0].az, -5.5f);
}

// The heliport yard: Roger rides in from the pad's checkpoint, the last of its thugs' entries so
// that their second wave leaves him out; every checkpoint before the boss section lets the heroes
// on while he flies, and the boss block names him.
TEST(StagePack, Stage1b) {
    const auto def = readStageDef(readJson(test::packAssets() / "gamedata/stages/stage1b.json"));
    EXPECT_EQ(def->description["script"], "stage1b");
    EXPECT_EQ(def->description["meshes"]["x"], "stage1b.x");
    EXPECT_EQ(def->enemyTypes, (std::vector<std::string>{"thug", "roger"}));
    ASSERT_EQ(def->checkpoints.size(), 4u);
    const std::vector<EnemySpawn>& pad = def->checkpoints[0].enemies;
    ASSERT_EQ(pad.size(), 4u);
    EXPECT_EQ(pad.back().type, 1);
    EXPECT_EQ(pad.back().behaviour, 0);
    EXPECT_EQ(def->checkpoints[0].wave["count"], 3);
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(def->checkpoints[c].exit["excludeBoss"], true) << c;
        EXPECT_LT(def->checkpoints[c + 1].start.z, def->checkpoints[c].start.z) << "along -z";
    }
    EXPECT_EQ(def->checkpoints[3].enemies.size(), 3u);
    EXPECT_EQ(def->description["boss"]["checkpoint"], 3);
    EXPECT_EQ(def->description["boss"]["type"], 1);
}

// Every file a stage description of the pack names, as the load and the director look it up: the
// music (its track and its fallback), the boss music of a stage with a boss section (the default
// name when it names none), the ambient and rain sounds, the title model and the scene models.
std::vector<std::filesystem::path> namedFiles(const Assets& assets, const json& d) {
    std::vector<std::filesystem::path> files;
    const auto text = [](const json& object, const char* key) {
        return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                     : std::string();
    };
    const json music = d.value("music", json::object());
    for (const std::string& track : {text(music, "track"), text(music, "fallback")}) {
        if (!track.empty() && track != "@continue") {
            files.push_back(assets.musicPath(track));
        }
    }
    if (d.contains("boss")) {
        const std::string boss = text(d, "bossMusic");
        files.push_back(assets.musicPath(boss.empty() ? "Io.mp3" : boss));
    }
    for (const json& ambient : d.value("sounds", json::object()).value("ambient", json::array())) {
        files.push_back(assets.soundPath(text(ambient, "file")));
    }
    if (const std::string rain = text(d.value("rain", json::object()), "sound"); !rain.empty()) {
        files.push_back(assets.soundPath(rain));
    }
    if (d.contains("intro")) {
        const std::string title = text(d["intro"], "titleFile");
        files.push_back(assets.modelPath("x", title.empty() ? d.value("id", std::string()) + "text.x" : title));
    }
    const json meshes = d.value("meshes", json::object());
    if (const std::string stage = text(meshes, "stage"); !stage.empty()) {
        files.push_back(assets.modelPath(stage.size() > 2 && stage.substr(stage.size() - 2) == ".x" ? "x" : "stages", stage));
    }
    if (const std::string x = text(meshes, "x"); !x.empty()) {
        files.push_back(assets.modelPath("x", x));
    }
    return files;
}

TEST(StagePack, EveryStageFindsEveryFileItNames) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    int stages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::packAssets() / "gamedata/stages")) {
        const std::string name = entry.path().filename().string();
        if (name.find('.') != name.rfind('.') || entry.path().extension() != ".json") {
            continue;  // the stages' own side files (rigs, flights, planes) name no assets
        }
        ++stages;
        for (const std::filesystem::path& file : namedFiles(assets, readJson(entry.path()))) {
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << name << " names " << file;
        }
    }
    EXPECT_GE(stages, 8);
}

// Stage1 runs along +x, checkpoint after checkpoint: its heroes start facing that way.
TEST(StagePack, Stage1StartsFacingTheWayItGoes) {
    const json d = readJson(test::packAssets() / "gamedata/stages/stage1.json");
    const float direction = d["players"]["spawn"]["direction"].get<float>();
    const auto def = readStageDef(d);
    ASSERT_GE(def->checkpoints.size(), 2u);
    const float way = def->checkpoints[1].start.x - def->checkpoints[0].start.x;
    EXPECT_GT(-std::sin(direction) * way, 0.99f * std::fabs(way));  // the heading (-sin, -cos) of the facing
}

// The yard ends the first chapter and has a title of its own.
TEST(StagePack, Stage1bEndsTheFirstChapter) {
    const json d = readJson(test::packAssets() / "gamedata/stages/stage1b.json");
    EXPECT_EQ(d["endStatus"], "chapterEnd");
    EXPECT_EQ(d["intro"]["titleFile"], "stage1btext.x");
}

}  // namespace
}  // namespace vexa::gameplay
