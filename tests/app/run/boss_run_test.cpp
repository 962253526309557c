// A boss whose description is malformed ends the run: the demo binary on a small stage that
// spawns the cj100 of a fixture whose "boss" is a number.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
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

// The pack with the fixture's cj100 description, and a playroom with one cj100 entry at its first
// checkpoint.
fs::path packWithBrokenBoss(const fs::path& into) {
    const fs::path pack = test::packData() / "TheVexa" / "assets";
    const fs::path assets = into / "TheVexa" / "assets";
    fs::create_symlink(fs::absolute(test::packData() / "SHARED.txt"), into / "SHARED.txt");
    linkEntries(pack, assets, {"gamedata"});
    linkEntries(pack / "gamedata", assets / "gamedata", {"characters", "stages"});
    linkEntries(pack / "gamedata" / "characters", assets / "gamedata" / "characters", {"cj100.json"});
    linkEntries(pack / "gamedata" / "stages", assets / "gamedata" / "stages", {"playroom.json"});
    json boss = json::parse(readFile(pack / "gamedata" / "characters" / "cj100.json"));
    boss["boss"] = 5;
    writeFile(assets / "gamedata" / "characters" / "cj100.json", boss.dump(1));
    json stage = json::parse(readFile(pack / "gamedata" / "stages" / "playroom.json"));
    stage["enemies"] = {"cj100"};
    stage["checkpoints"][0]["enemies"] = {{{"type", 0}, {"pos", {3, 0, 0}}, {"life", 40}, {"behaviour", 5}}};
    writeFile(assets / "gamedata" / "stages" / "playroom.json", stage.dump(1));
    return assets;
}

TEST(BossRun, ABossBlockThatIsANumberEndsTheRunWithItsFatalLine) {
    TestbedRun run;
    run.useProgram("thevexa-demo");
    const fs::path assets = packWithBrokenBoss(run.folder());
    const auto result = run.run({"--assets", assets.string(), "--state", "playroom"},
                                {{"SDL_AUDIODRIVER", "dummy"}, {"VEXA_MUTE", "1"}, {"VEXA_FIXEDDT", "0.0125"},
                                 {"VEXA_SIMSTEPS", "8"}});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(run.log().find("fatal: [json.exception.type_error.306] cannot use value() with number"),
              std::string::npos)
        << run.log();
}

}  // namespace
}  // namespace vexa
