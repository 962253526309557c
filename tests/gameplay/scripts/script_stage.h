// A loaded stage of the pack (or a test's description) with its script, played into its first
// step of play, and key presses for the next step.
#pragma once

#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::test {

struct ScriptStage {
    explicit ScriptStage(const std::string& stageName, const nlohmann::json& description = nullptr, int players = 1)
        : seed("VEXA_SEED", "4242"), stage(options(stageName, description, players)) {}

    static HeadlessStage::Options options(const std::string& stageName, const nlohmann::json& description, int players) {
        HeadlessStage::Options o;
        o.stage = stageName;
        o.description = description;
        o.players = players;
        o.load = true;
        return o;
    }

    // Steps until the stage is in play (at most 30 s).
    void playing() {
        for (int i = 0; i < 2400 && stage->phase != gameplay::PhasePlay; ++i) {
            stage.step(1);
        }
        ASSERT_EQ(stage->phase, gameplay::PhasePlay);
    }

    // The keys (SDL scancodes) are down in the next step only.
    void press(const std::vector<int>& keys) {
        Input& input = stage.services.input;
        for (int key : keys) {
            input.scriptedEvents.push_back({ScriptedKey, key, input.frameCounter + 1, 1});
        }
        stage.step(1);
    }

    template <class T>
    T& script() {
        T* s = dynamic_cast<T*>(stage->script.get());
        EXPECT_NE(s, nullptr);
        return *s;
    }

    ScopedEnv seed;  // the same stage generator in every run
    HeadlessStage stage;
};

}  // namespace vexa::test
