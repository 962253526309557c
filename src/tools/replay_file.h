// Replay files: the packed input of a step, the play-time text, the file name, the writer's
// fixed text layout (one input run or one check a line, CRLF line ends) and the reader.
#pragma once

#include "io/input/player_input.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa::gameplay {

inline constexpr const char* kReplayFormat = "vexarec 1";
inline constexpr int32_t kReplayCheckEvery = 60;  // steps between two state digests
inline constexpr int kReplayPauseBit = 40;

// Consecutive steps with the same packed input.
struct InputRun {
    int32_t count = 0;
    uint64_t bits = 0;
};

// The state digest after a step.
struct DigestCheck {
    int32_t step = 0;
    uint64_t digest = 0;
};

// Bit 10p + k is player p's flag k in PlayerInput order; bit 40 is the pause edge.
uint64_t packInput(const PlayerInput inputs[4], bool pauseEdge);
void unpackInput(uint64_t bits, PlayerInput inputs[4], bool& pauseEdge);

// "{}:{:02d}" of the whole seconds in steps x stepSeconds (single precision, truncated).
std::string formatStepTime(int64_t steps, float stepSeconds);

// The heroes of the active slots of a "players" object joined by "-" ("x" for an active slot
// without a hero), or "nobody".
std::string replayHeroes(const nlohmann::json& players);

// "{stage}_{heroes}_{stamp}.vexarec.json".
std::string replayFileName(const std::string& stage, const nlohmann::json& players, const std::string& stamp);

// The document in the file's layout, with "\r\n" line ends and no byte-order mark.
std::string replayText(const nlohmann::json& document);

// What a replay takes from a file; keys the file lacks have their defaults.
struct ReplayData {
    std::string format;
    std::string stage;
    float dt = 1.0f / 60.0f;
    uint32_t seed = 0;
    std::string playersText = "{}";
    std::vector<InputRun> runs;
    std::vector<DigestCheck> checks;
    std::optional<int32_t> difficulty;  // from "settings"
    std::optional<int32_t> violence;
    nlohmann::json env = nlohmann::json::object();
};

// Reads a parsed file. A read key of another type, an input or check that is not an array of at
// least two items, or a digest that is no 64-bit hexadecimal number throws (the JSON library's
// error, or "invalid stoull argument" / "stoull argument out of range").
ReplayData readReplay(const nlohmann::json& document);

}  // namespace vexa::gameplay
