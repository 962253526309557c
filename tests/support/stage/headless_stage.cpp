/*
 * Prepares a Stage for tests in one of two ways: Stage::load on an asset root made of links, or a
 * hand-built stage whose parts are filled in one after another from its description. Either way
 * the stage works on the context of the services member, so the services are made before it and
 * outlive it. Afterwards step drives input and stage together, and the spawn helpers add enemies
 * to the running stage.
 */
#include "support/stage/headless_stage.h"

#include "gameplay/characters/character_assets.h"
#include "io/input/input.h"

#include <gtest/gtest.h>

namespace vexa::test {

using nlohmann::json;
using namespace vexa::gameplay;

namespace {

namespace fs = std::filesystem;

// Links every entry of from into to, but for the one named except, which becomes a real folder.
void linkFolder(const fs::path& from, const fs::path& to, const std::string& except) {
    // Creating the excepted folder also creates to itself. It stays empty here, for the caller to
    // fill without touching the folder it stands in for.
    fs::create_directories(to / except);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string leaf = entry.path().filename().string();
        if (leaf == except) {
            continue;
        }
        if (entry.is_directory()) {
            fs::create_directory_symlink(entry.path(), to / leaf);
        } else {
            fs::create_symlink(entry.path(), to / leaf);
        }
    }
}

// The asset root of a loading stage: the pack's, with gamedata/stages a folder of the test's.
HeadlessServices::Options loadRoot(const HeadlessStage::Options& options, const TempDir& root) {
    // Without load the caller's options pass through unchanged and root stays empty at this point.
    // With load the assetRoot the caller chose is replaced by the linked one.
    HeadlessServices::Options services = options.services;
    if (!options.load) {
        return services;
    }
    // A linked folder leads straight into the pack, so each level down to stages is made real and
    // its other entries are linked. In stages the entries are linked one by one, which lets a
    // single description be replaced.
    linkFolder(packAssets(), root.path(), "gamedata");
    linkFolder(packAssets() / "gamedata", root / "gamedata", "stages");
    for (const fs::directory_entry& entry : fs::directory_iterator(packAssets() / "gamedata" / "stages")) {
        fs::create_symlink(entry.path(), root / "gamedata" / "stages" / entry.path().filename());
    }
    if (!options.description.is_null()) {
        const fs::path path = root / "gamedata" / "stages" / (options.stage + ".json");
        // The link has to go before the write, which would otherwise follow it into the pack. For
        // a stage name the pack does not have, remove finds nothing and the file is simply new.
        fs::remove(path);
        writeFile(path, options.description.dump(2));
    }
    services.assetRoot = root.path();
    return services;
}

// Serves the hand-built stage only. A test's description is written out and parsed again, so it
// takes the same way through a file as one of the pack's.
json readDescription(const HeadlessStage::Options& options, const TempDir& root) {
    std::filesystem::path path;
    if (options.description.is_null()) {
        path = packAssets() / "gamedata" / "stages" / (options.stage + ".json");
    } else {
        path = root / "gamedata";
        path /= "stages";
        path /= options.stage + ".json";
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, options.description.dump(2));
    }
    return json::parse(readFile(path));
}

void lookUpSounds(Stage& stage) {
    GameContext& context = *stage.context;
    for (int i = 0; i < kStageSoundCount; ++i) {
        // The sound table and the file name table share their index, so an entry keeps its place
        // in both.
        stage.world.sounds[i] = soundIdByName(context, kStageSoundFiles[i]);
    }
    stage.world.pointsSound = soundIdByName(context, "hpoints1.wav");
    stage.world.lifeUpSound = soundIdByName(context, "hlifeup.wav");
    stage.world.oneLifeSound = soundIdByName(context, "honelife.wav");
}

}  // namespace

HeadlessStage::HeadlessStage() : HeadlessStage(Options{}) {}

// root is declared before services, so it exists when loadRoot fills it, and the links are
// complete before the services load from them. Destruction runs the other way round, and the
// folder outlasts the services.
HeadlessStage::HeadlessStage(const Options& options) : services(loadRoot(options, root)) {
    stage = std::make_unique<Stage>(services.context, options.stage);
    Stage& s = *stage;
    if (options.load) {
        static const char* const heroes[4] = {"max", "alfred", "bruce", "lisa"};
        services.context.game.playerCount = options.players;
        // The bound of 4 keeps the index inside the table of hero names.
        for (int player = 0; player < options.players && player < 4; ++player) {
            services.context.game.players[player].hero = heroes[player];
            services.context.game.players[player].active = true;
        }
        if (options.recorder) {
            // The maker is copied into the lambda because options belongs to the caller and may be
            // gone when the stage calls it. The context and the name it is handed are dropped.
            s.recorderMaker = [maker = options.recorder](GameContext&, const std::string&) { return maker(); };
        }
        s.scriptMaker = options.script;
        loaded = s.load();
        return;
    }
    // The description comes first, since the checkpoints and the spawn point below are taken from
    // it.
    s.description = readStageDef(readDescription(options, root));
    s.script = options.script ? options.script("") : makeStageScript("");
    s.checkpoints = s.description->checkpoints;
    s.world.services = &s;
    s.world.effects = &s.effects;
    s.world.playerCount = options.players;
    if (options.recorder) {
        s.recorder = options.recorder();
    }
    s.setupProps();
    s.buildCheckpointGeometry();
    s.world.maxEvilsPerGood = s.currentCheckpoint().maxEvilsPerGood;
    lookUpSounds(s);
    const Vec3 spawn = s.description->spawnPoint();
    for (int player = 0; player < options.players; ++player) {
        // Players stand one unit apart along x: with the spawn point at x = 5, player 0 starts at
        // 5 and player 2 at 7.
        const Vec3 start{spawn.x + 1.0f * static_cast<float>(player), spawn.y, spawn.z};
        s.ownedHeroes.push_back(std::make_unique<Hero>(&s.world, nullptr, nullptr, player, start, 0.0f));
        // The stage owns the hero and the world's list holds a plain pointer to the same object,
        // so an entry must not outlive its owner.
        s.world.heroes.push_back(s.ownedHeroes.back().get());
        s.world.players[player].active = true;
    }
    s.placeCamera();
}

HeadlessStage::~HeadlessStage() {
    stage.reset();  // before the services it points into
}

void HeadlessStage::step(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        services.input.update();
        stage->update(dt);
    }
}

void HeadlessStage::draw() {
    services.renderWorld.clear();
    stage->render(services.renderWorld);
}

bool HeadlessStage::spawnThugs(int count) {
    const int type = stage->enemyTypeIndex("thug");
    if (type < 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        EnemySpawn spawn;
        spawn.type = type;
        // Thug 0 stands at x = 2, z = -1; thug 12 is third in the second row, at x = 4, z = 1.
        spawn.pos = {float(i % 10) + 2.0f, 0.0f, float(i / 10) * 2.0f - 1.0f};
        spawn.life = 40;
        if (!stage->spawnEnemy(type, spawn)) {
            // The thugs spawned before the failing one are not taken back.
            return false;
        }
    }
    return true;
}

Enemy& HeadlessStage::placeEnemy(std::shared_ptr<CharacterAssets> assets, const Vec3& at, float facing) {
    EnemySpawn spawn;
    spawn.pos = at;
    spawn.dir = facing;
    spawn.life = 60;
    spawn.behaviour = 1;
    stage->ownedEnemies.push_back(makeEnemy(&stage->world, std::move(assets), nullptr, spawn));
    stage->world.enemies.push_back(stage->ownedEnemies.back().get());
    // The reference is to the enemy itself and not to a slot of the list, so it survives the list
    // growing but not the enemy's removal.
    return *stage->ownedEnemies.back();
}

uint64_t HeadlessStage::digest() const {
    return stateDigest(stage->world);
}

}  // namespace vexa::test
