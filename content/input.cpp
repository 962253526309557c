// gamedata/input_default.json: the game's default bindings. Players 1 and 2 share the keyboard;
// every player has the same pad layout, so any pad works for anyone out of the box.
#include "pack.h"

namespace content {

namespace {

using nlohmann::json;

json keyboard(const char* const (&keys)[10]) {
    static const char* const names[10] = {"up", "down", "right", "left", "superBlow", "punch", "kick", "jump", "backJump", "run"};
    json out = json::object();
    for (int i = 0; i < 10; ++i) out[names[i]] = keys[i] ? json(keys[i]) : json();
    return out;
}

json player(const json& keys) {
    // Face buttons for the blows and the jump, shoulders for back-jump and run, start to pause.
    const json pad = {{"superBlow", "y"}, {"punch", "x"},         {"kick", "b"},     {"jump", "a"},
                      {"backJump", "leftshoulder"}, {"run", "rightshoulder"}, {"pause", "start"}};
    // Raw joysticks: the usual numbering of a four-button pad with shoulders and a start button.
    const json raw = {{"superBlow", 3}, {"punch", 0}, {"kick", 1}, {"jump", 2}, {"backJump", 4}, {"run", 5}, {"pause", 9}};
    return {{"keyboard", keys}, {"padButtons", pad}, {"rawPadButtons", raw}};
}

}  // namespace

void writeInputDefaults(const Pack& pack) {
    const char* const first[10] = {"Up", "Down", "Right", "Left", "A", "S", "D", "Space", "F", "Left Shift"};
    const char* const second[10] = {"I", "K", "L", "J", "U", "O", "P", "N", "H", "Right Shift"};
    const char* const none[10] = {};
    const json buttons = {"superBlow", "punch", "kick", "jump", "backJump", "run"};
    const json players = {player(keyboard(first)), player(keyboard(second)), player(keyboard(none)), player(keyboard(none))};
    writeJson(pack.asset("gamedata/input_default.json"), json{{"buttons", buttons}, {"players", players}}, 1);
}

}  // namespace content
