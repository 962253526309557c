/*
 * Converts a replay between its in-memory parts and its file: held buttons to and from one 64-bit
 * word, a JSON document to the fixed text layout, and a parsed document to ReplayData. The
 * functions share no state, but packInput and unpackInput must agree on the flag table, whose
 * order is therefore part of the file format. replayText prints whatever keys it is given, while
 * readReplay looks keys up by name, fills in defaults for absent ones and leaves the stage and
 * format for its caller to judge.
 */
#include "tools/replay_file.h"

#include "core/base/number_text.h"

#include <fmt/format.h>

namespace vexa::gameplay {

namespace {

// Integer fields written as floats are cut toward zero and saturate, so no value of a file can
// overflow the conversion; anything that is no number keeps the library's type error.
int32_t int32Of(const nlohmann::json& value) {
    return value.is_number_float() ? saturatingInt32(value.get<double>()) : value.get<int32_t>();
}

uint64_t uint64Of(const nlohmann::json& value) {
    if (!value.is_number_float()) {
        return value.get<uint64_t>();
    }
    // The negated test sends NaN to 0 along with zero and negative numbers. The upper bound is
    // written as 2^64 - 1 but rounds to 2^64 as a double, so it catches the first value the cast
    // could not hold.
    const double d = value.get<double>();
    if (!(d > 0.0)) {
        return 0;
    }
    return d >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(d);
}

// The ten flags of a PlayerInput in the order of their bits.
constexpr bool PlayerInput::*kInputFlags[10] = {
    &PlayerInput::right, &PlayerInput::left,     &PlayerInput::up,    &PlayerInput::down,
    &PlayerInput::superBlow, &PlayerInput::punch, &PlayerInput::kick, &PlayerInput::jump,
    &PlayerInput::backJump, &PlayerInput::run,
};

// Compact JSON: no spaces, keys in byte order, UTF-8 as it is (a broken sequence is replaced
// rather than stopping the write of a recording).
std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

uint64_t packInput(const PlayerInput inputs[4], bool pauseEdge) {
    uint64_t bits = 0;
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 10; ++k) {
            if (inputs[p].*kInputFlags[k]) {
                // Player 1's punch is k = 5 and lands on bit 15. The 64-bit one is needed because
                // player 3's flags reach bit 39.
                bits |= 1ull << (10 * p + k);
            }
        }
    }
    if (pauseEdge) {
        bits |= 1ull << kReplayPauseBit;
    }
    return bits;
}

void unpackInput(uint64_t bits, PlayerInput inputs[4], bool& pauseEdge) {
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 10; ++k) {
            // Every flag is assigned, clear ones too, so the caller need not reset the inputs
            // first. Bits above the pause bit are ignored.
            inputs[p].*kInputFlags[k] = ((bits >> (10 * p + k)) & 1u) != 0;
        }
    }
    pauseEdge = ((bits >> kReplayPauseBit) & 1u) != 0;
}

std::string formatStepTime(int64_t steps, float stepSeconds) {
    const float seconds = static_cast<float>(steps) * stepSeconds;
    const int32_t whole = saturatingInt32(seconds);
    // Minutes are not carried into hours: 3725 steps of 1/60 s are 62 whole seconds and give
    // "1:02", while an hour gives "60:00".
    return fmt::format("{}:{:02d}", whole / 60, whole % 60);
}

std::string replayHeroes(const nlohmann::json& players) {
    std::string heroes;
    const auto slots = players.find("slots");
    if (slots != players.end() && slots->is_array()) {
        for (const nlohmann::json& slot : *slots) {
            // The object test must come first, since value() throws on anything that is not an
            // object.
            if (!slot.is_object() || !slot.value("active", false)) {
                continue;
            }
            const auto hero = slot.find("hero");
            const std::string name = hero != slot.end() && hero->is_string() ? hero->get<std::string>() : "x";
            heroes += heroes.empty() ? name : "-" + name;
        }
    }
    return heroes.empty() ? "nobody" : heroes;
}

std::string replayFileName(const std::string& stage, const nlohmann::json& players, const std::string& stamp) {
    return fmt::format("{}_{}_{}.vexarec.json", stage, replayHeroes(players), stamp);
}

std::string replayText(const nlohmann::json& document) {
    std::string text = "{\r\n";
    bool first = true;
    for (const auto& [key, value] : document.items()) {
        if (!first) {
            text += ",\r\n";
        }
        first = false;
        // The key goes through compact as well, which puts it in quotes and escapes it.
        text += "  " + compact(key) + ": ";
        // Only a filled top-level array is spread over lines; an empty one stays "[]", and nested
        // values stay on their line.
        if (value.is_array() && !value.empty()) {
            text += "[\r\n";
            for (size_t i = 0; i < value.size(); ++i) {
                text += "    " + compact(value[i]) + (i + 1 < value.size() ? ",\r\n" : "\r\n");
            }
            text += "  ]";
        } else {
            text += compact(value);
        }
    }
    text += "\r\n}\r\n";
    return text;
}

ReplayData readReplay(const nlohmann::json& document) {
    ReplayData data;
    data.format = document.value("format", std::string());
    data.stage = document.value("stage", std::string());
    data.dt = document.value("dt", 1.0f / 60.0f);
    if (const auto seed = document.find("seed"); seed != document.end()) {
        // A seed beyond 32 bits keeps its low half: 4294967297 becomes 1.
        data.seed = uint32_t(uint64Of(*seed));
    }
    if (const auto players = document.find("players"); players != document.end()) {
        data.playersText = compact(*players);
    }
    if (const auto inputs = document.find("inputs"); inputs != document.end()) {
        // get_ref insists on an array. Looping over the JSON value itself would also accept an
        // object, or a lone number as one item.
        for (const nlohmann::json& run : inputs->get_ref<const nlohmann::json::array_t&>()) {
            // A run [12, 5] means twelve steps with player 0 holding right (bit 0) and up (bit 2).
            data.runs.push_back({int32Of(run.at(0)), uint64Of(run.at(1))});
        }
    }
    if (const auto checks = document.find("checks"); checks != document.end()) {
        for (const nlohmann::json& check : checks->get_ref<const nlohmann::json::array_t&>()) {
            const int32_t step = int32Of(check.at(0));
            // The digest is hexadecimal text, not a JSON number: [60, "ff"] is digest 255 after
            // step 60.
            data.checks.push_back({step, stoull64(check.at(1).get<std::string>(), 16)});
        }
    }
    if (const auto settings = document.find("settings"); settings != document.end()) {
        // contains() is false for a value that is not an object, so such "settings" are passed
        // over. The optionals stay empty, which keeps an absent setting apart from a recorded 0.
        if (settings->contains("difficulty")) {
            data.difficulty = int32Of(settings->at("difficulty"));
        }
        if (settings->contains("violence")) {
            data.violence = int32Of(settings->at("violence"));
        }
    }
    data.env = document.value("env", nlohmann::json::object());
    return data;
}

}  // namespace vexa::gameplay
