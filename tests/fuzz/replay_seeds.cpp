// Writes the replay fuzz target's seeds into the folder given: a two-player recording with a
// pause in the writer's own layout, the same without its optional keys, and a cut-off copy.
#include "seed_files.h"

#include "tools/replay_file.h"

int main(int argc, char** argv) {
    const auto folder = vexa::fuzz::seedFolder(argc, argv);
    if (!folder) {
        return 2;
    }
    nlohmann::json slots = nlohmann::json::array();
    for (const char* hero : {"max", "bruce"}) {
        slots.push_back({{"active", true}, {"hero", hero}, {"skin", hero}});
    }
    const uint64_t pause = uint64_t(1) << vexa::gameplay::kReplayPauseBit;
    nlohmann::json document = nlohmann::json::object();
    document["format"] = vexa::gameplay::kReplayFormat;
    document["stage"] = "stage1";
    document["dt"] = static_cast<double>(1.0f / 60.0f);
    document["seed"] = 4242u;
    document["players"] = {{"numPlayers", 2}, {"slots", slots}};
    document["inputs"] = {{30, 1}, {1, pause | 1}, {89, 0}};
    document["checks"] = {{60, "1f2e3d4c5b6a7988"}, {120, "0000000000000001"}};
    document["settings"] = {{"difficulty", 2}, {"violence", 1}};
    document["env"] = {{"VEXA_PLAYERS", "2"}};
    const std::string full = vexa::gameplay::replayText(document);
    vexa::fuzz::writeSeed(*folder / "two.vexarec.json", full);
    vexa::fuzz::writeSeed(*folder / "cut.vexarec.json", full.substr(0, full.size() / 2));
    for (const char* key : {"settings", "env", "checks"}) {
        document.erase(key);
    }
    vexa::fuzz::writeSeed(*folder / "bare.vexarec.json", vexa::gameplay::replayText(document));
    return 0;
}
