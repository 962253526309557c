// Shared helpers of the scene and prop tests: the pack's stage1 description to vary, and a
// headless stage with its scene and props set up as the load leaves them.
#pragma once

#include "gameplay/stage/stage.h"
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vexa::test {

inline nlohmann::json packStage(const std::string& name = "stage1") {
    return nlohmann::json::parse(readFile(packAssets() / "gamedata" / "stages" / (name + ".json")));
}

inline HeadlessStage::Options stageOptions(const nlohmann::json& description) {
    HeadlessStage::Options options;
    options.description = description;
    return options;
}

// The scene loaded and the props set up, as the stage's load does.
inline void setUpScene(HeadlessStage& run) {
    ASSERT_TRUE(run->loadScene());
    run->setupProps();
}

}  // namespace vexa::test
