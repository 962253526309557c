#include "app/testbed/test_states.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "state/flow.h"
#include "state/game_context.h"
#include "state/shots_folder.h"
#include "state/state_factory.h"
#include "app/testbed/model_test_state.h"
#include "app/testbed/slow_load_state.h"
#include "app/testbed/sparks_state.h"
#include "app/testbed/stage_test_state.h"
#include "app/testbed/ui_test_states.h"
#include "render/render_world.h"

#include <cstdlib>
#include <optional>

namespace vexa::testbed {
namespace {

// Clears the frame to a fixed colour and draws nothing else; with VEXA_SHOTS it asks for a shot
// of every frame.
class ClearState : public GameState {
public:
    const char* name() const override { return "test:clear"; }
    void enter(GameContext&) override {}
    // Marks the state's place in the shutdown for the tests.
    void exit(GameContext&) override { logInfo("test:clear: exit"); }
    void update(GameContext&, float, float) override {}
    void render(GameContext& context) override {
        render::RenderWorld& world = *context.renderWorld;
        world.clearColorEnabled = true;
        world.clearColor[0] = 0.2f;
        world.clearColor[1] = 0.4f;
        world.clearColor[2] = 0.6f;
        world.clearColor[3] = 1.0f;
        if (shotsEnabled()) {
            context.requestShot("clear");
        }
    }
};

// Asks for the named state in its first update; an unknown name ends the run.
class NextState : public GameState {
public:
    explicit NextState(std::string next) : next_(std::move(next)) {}

    const char* name() const override { return "test:next"; }
    void enter(GameContext&) override {}
    void exit(GameContext&) override {}
    void update(GameContext& context, float, float) override {
        if (asked_) {
            return;
        }
        asked_ = true;
        std::unique_ptr<GameState> state = makeTestState(context, next_);
        if (!state) {
            state = makeBuiltInState(context, next_);
        }
        if (state) {
            context.setNextState(std::move(state));
        } else {
            logWarn("test:next: unknown state '{}'", next_);
            context.quit = true;
        }
    }
    void render(GameContext&) override {}

private:
    std::string next_;    // the name of the state to ask for
    bool asked_ = false;  // asked already
};

// Starts a new game at the stage of that index in its first update, as the menu does (an index
// outside the stage list is a fault that ends the run).
class NewGameState : public GameState {
public:
    explicit NewGameState(int index) : index_(index) {}

    const char* name() const override { return "test:new-game"; }
    void enter(GameContext&) override {}
    void exit(GameContext&) override {}
    void update(GameContext& context, float, float) override {
        if (!started_) {
            started_ = true;
            flow::newGame(context, index_);
        }
    }
    void render(GameContext&) override {}

private:
    int index_;
    bool started_ = false;
};

// Clears the frame like test:clear and sets the settings' frame-rate cap in its fifth update,
// as the options menu would.
class CapState : public GameState {
public:
    explicit CapState(int fps) : fps_(fps) {}

    const char* name() const override { return "test:cap"; }
    void enter(GameContext&) override {}
    void exit(GameContext&) override {}
    void update(GameContext& context, float, float) override {
        if (++updates_ == 5) {
            context.settings->frameRateCap = fps_;
            logInfo("test:cap: the cap set to {}", fps_);
        }
    }
    void render(GameContext&) override {}

private:
    int fps_;
    int updates_ = 0;
};

// The number after prefix in name, or nullopt when name does not begin with it.
std::optional<int> numberAfter(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return std::atoi(name.c_str() + prefix.size());
}

}  // namespace

std::unique_ptr<GameState> makeTestState(GameContext&, const std::string& name) {
    if (name == "test:clear") {
        return std::make_unique<ClearState>();
    }
    if (name == "test:sparks") {
        return makeSparksState();
    }
    if (auto load = makeSlowLoadState(name)) {
        return load;
    }
    if (auto page = makeUiTestState(name)) {
        return page;
    }
    if (auto model = makeModelTestState(name)) {
        return model;
    }
    if (auto stage = makeStageTestState(name)) {
        return stage;
    }
    if (const auto index = numberAfter(name, "test:new-game:")) {
        return std::make_unique<NewGameState>(*index);
    }
    if (const auto fps = numberAfter(name, "test:cap:")) {
        return std::make_unique<CapState>(*fps);
    }
    const std::string nextPrefix = "test:next:";
    if (name.compare(0, nextPrefix.size(), nextPrefix) == 0) {
        return std::make_unique<NextState>(name.substr(nextPrefix.size()));
    }
    return nullptr;
}

}  // namespace vexa::testbed
