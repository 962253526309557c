#include "io/input/bindings_file.h"

#include "core/base/log.h"
#include "core/base/whole_file.h"
#include "io/input/input.h"
#include "io/input/input_names.h"

#include <algorithm>
#include <fstream>

namespace vexa {

namespace {

using nlohmann::json;

constexpr int MaxRawButton = 31;

// Old files numbered the pad buttons 0..10 in this order; the game-controller button of each.
constexpr int legacyPadButton[11] = {0, 1, 2, 3, 9, 10, 4, 6, 7, 8, 5};
// Old files' default row that meant "nothing configured yet".
constexpr int legacyUnset[ActionCount] = {-1, 5, 2, -1, -1, -1};

// An integer button number 0..31, else -1 (negative, too large, fractional, not a number).
int rawButton(const json& value) {
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        return n <= MaxRawButton ? int(n) : -1;
    }
    if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        return n >= 0 && n <= MaxRawButton ? int(n) : -1;
    }
    return -1;
}

void readKeyboard(const json& player, PlayerBindings& out) {
    // A player without a "keyboard" object is a structural error: at() and value() raise it.
    const json& keyboard = player.at("keyboard");
    for (int k = 0; k < KeyBindingCount; ++k) out.keyboard[k] = scancodeFromJson(keyboard.value(keyBindingNames[k], json()));
}

void readPadButtons(const json& pad, PlayerBindings& out) {
    if (!pad.is_object()) return;
    for (int b = 0; b < PadBindingCount; ++b) {
        const auto member = pad.find(padBindingNames[b]);
        if (member == pad.end()) continue;
        out.padButtons[b] = member->is_string() ? padButtonFromName(member->get<std::string>()) : -1;
    }
}

void readRawPadButtons(const json& raw, PlayerBindings& out) {
    for (int b = 0; b < PadBindingCount; ++b) {
        const auto member = raw.find(padBindingNames[b]);
        if (member != raw.end()) out.rawPadButtons[b] = rawButton(*member);
    }
}

// The older "joystickButtons" form: one legacy number per action, read as both a raw button and,
// through the remap table, a game-controller button. Pause is not part of it.
void readLegacyButtons(const json& legacy, PlayerBindings& out) {
    int numbers[ActionCount];
    for (int a = 0; a < ActionCount; ++a) {
        const auto member = legacy.find(padBindingNames[a]);
        numbers[a] = member == legacy.end() ? a : rawButton(*member);
    }
    if (std::equal(numbers, numbers + ActionCount, legacyUnset)) return;
    for (int a = 0; a < ActionCount; ++a) {
        out.rawPadButtons[a] = numbers[a];
        out.padButtons[a] = numbers[a] >= 0 && numbers[a] <= 10 ? legacyPadButton[numbers[a]] : -1;
    }
}

void readPlayer(const json& player, PlayerBindings& out) {
    readKeyboard(player, out);
    const auto pad = player.find("padButtons");
    if (pad != player.end()) readPadButtons(*pad, out);
    const auto raw = player.find("rawPadButtons");
    if (raw != player.end()) readRawPadButtons(*raw, out);
    const auto legacy = player.find("joystickButtons");
    if (pad == player.end() && legacy != player.end()) readLegacyButtons(*legacy, out);
}

// Opens, parses and applies a bindings file; false (with its warning) when it cannot be opened.
bool readBindingsFile(const std::filesystem::path& path, PlayerBindings (&bindings)[4]) {
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        logWarn("input: bindings file missing: {}", path.string());
        return false;
    }
    const json root = parseJsonStrict(*bytes);
    applyBindingsJson(root, bindings);
    return true;
}

}  // namespace

void applyBindingsJson(const json& root, PlayerBindings (&bindings)[4]) {
    const json players = root.value("players", json());  // raises when the root is not an object
    if (players.is_null()) return;
    const size_t count = players.size();
    for (size_t i = 0; i < count && i < 4; ++i) readPlayer(players.at(i), bindings[i]);
}

json bindingsToJson(const PlayerBindings (&bindings)[4]) {
    json root = json::object();
    json& buttons = root["buttons"] = json::array();
    for (int a = 0; a < ActionCount; ++a) buttons.push_back(padBindingNames[a]);
    json& players = root["players"] = json::array();
    for (const PlayerBindings& b : bindings) {
        json keyboard = json::object();
        for (int k = 0; k < KeyBindingCount; ++k) keyboard[keyBindingNames[k]] = scancodeToJson(b.keyboard[k]);
        json pad = json::object();
        json raw = json::object();
        for (int p = 0; p < PadBindingCount; ++p) {
            const std::string name = padButtonName(b.padButtons[p]);
            pad[padBindingNames[p]] = name.empty() ? json() : json(name);
            raw[padBindingNames[p]] = b.rawPadButtons[p] < 0 ? json() : json(b.rawPadButtons[p]);
        }
        players.push_back({{"keyboard", keyboard}, {"padButtons", pad}, {"rawPadButtons", raw}});
    }
    return root;
}

bool Input::readBindings(const std::filesystem::path& path) {
    return readBindingsFile(path, bindings);
}

bool Input::writeBindings(const std::filesystem::path& path) {
    // A file that cannot be created is not reported: the caller does not look at the result.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << bindingsToJson(bindings).dump(1, ' ', false, json::error_handler_t::replace);
    return true;
}

bool readUserBindings(Input& input, const std::filesystem::path& path) {
    PlayerBindings copy[4];
    std::copy(std::begin(input.bindings), std::end(input.bindings), copy);
    try {
        if (!readBindingsFile(path, copy)) return false;
    } catch (const json::exception& e) {
        logWarn("input: user bindings {} not read, the bindings stay as they were: {}", path.string(), e.what());
        return false;
    }
    std::copy(std::begin(copy), std::end(copy), input.bindings);
    return true;
}

bool readDefaultBindings(Input& input, const std::filesystem::path& path) {
    try {
        if (input.readBindings(path)) return true;
    } catch (const json::exception& e) {
        logWarn("input: default bindings {} not read: {}", path.string(), e.what());
    }
    logWarn("input: no default bindings");
    return false;
}

}  // namespace vexa
