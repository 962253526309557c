// An enemy whose description is malformed ends the run when it spawns: the demo binary on a small
// stage that spawns one enemy of a fixture whose description has one key of the wrong type.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::readFile;
using test::TestbedRun;
using test::writeFile;
namespace fs = std::filesystem;
using nlohmann::json;

// Links every entry of from into to, but the names skipped.
void linkEntries(const fs::path& from, const fs::path& to, const std::vector<std::string>& skipped) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (std::find(skipped.begin(), skipped.end(), name) == skipped.end()) {
            fs::create_symlink(fs::absolute(entry.path()), to / name);
        }
    }
}

// The pack with the fixture's description of one character (the pack's with one edit), and a
// playroom with one entry of it at its first checkpoint.
fs::path packWithBrokenEnemy(const fs::path& into, const std::string& character, int behaviour,
                             const std::function<void(json&)>& edit) {
    const fs::path pack = test::packData() / "TheVexa" / "assets";
    const fs::path assets = into / "TheVexa" / "assets";
    const std::string file = character + ".json";
    fs::create_symlink(fs::absolute(test::packData() / "SHARED.txt"), into / "SHARED.txt");
    linkEntries(pack, assets, {"gamedata"});
    linkEntries(pack / "gamedata", assets / "gamedata", {"characters", "stages"});
    linkEntries(pack / "gamedata" / "characters", assets / "gamedata" / "characters", {file});
    linkEntries(pack / "gamedata" / "stages", assets / "gamedata" / "stages", {"playroom.json"});
    json description = json::parse(readFile(pack / "gamedata" / "characters" / file));
    edit(description);
    writeFile(assets / "gamedata" / "characters" / file, description.dump(1));
    json stage = json::parse(readFile(pack / "gamedata" / "stages" / "playroom.json"));
    stage["enemies"] = {character};
    stage["checkpoints"][0]["enemies"] = {{{"type", 0}, {"pos", {3, 0, 0}}, {"life", 40}, {"behaviour", behaviour}}};
    writeFile(assets / "gamedata" / "stages" / "playroom.json", stage.dump(1));
    return assets;
}

TEST(EnemyRun, AKeyOfTheWrongTypeEndsTheRunWithItsFatalLine) {
    struct Case {
        const char* character;
        int behaviour;
        std::function<void(json&)> edit;
        const char* fatal;
    };
    const Case cases[] = {
        {"cj100", 5, [](json& d) { d["boss"] = 5; },
         "fatal: [json.exception.type_error.306] cannot use value() with number"},
        {"thug", 1, [](json& d) { d["features"]["ai"]["approach"] = 3; },
         "fatal: [json.exception.type_error.302] type must be string, but is number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        TestbedRun run;
        run.useProgram("thevexa-demo");
        const fs::path assets = packWithBrokenEnemy(run.folder(), c.character, c.behaviour, c.edit);
        const auto result = run.run({"--assets", assets.string(), "--state", "playroom"},
                                    {{"SDL_AUDIODRIVER", "dummy"}, {"VEXA_MUTE", "1"}, {"VEXA_FIXEDDT", "0.0125"},
                                     {"VEXA_SIMSTEPS", "8"}});
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(run.log().find(c.fatal), std::string::npos) << run.log();
    }
}

}  // namespace
}  // namespace vexa
