// A stage description read from its JSON text, for the description and checkpoint-path tests.
#pragma once

#include "gameplay/stage/stage_def.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace vexa::gameplay {

inline std::shared_ptr<const StageDef> readDefText(const char* text) {
    return readStageDef(nlohmann::json::parse(text));
}

}  // namespace vexa::gameplay
