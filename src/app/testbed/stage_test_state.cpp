/*
 * Parses a stage name and an optional step count, then runs that stage by a fixed amount per frame
 * until the count is used up. A missing count travels as -1 and means no end. The stage object
 * exists only between a successful load in enter and the exit; when the load fails it is null, and
 * the state goes on with frames that only ask for the clear.
 */
#include "app/testbed/stage_test_state.h"

#include "core/base/log.h"
#include "gameplay/stage/stage.h"
#include "render/render_world.h"
#include "state/flow.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::testbed {
namespace {

constexpr float kStep = 0.0125f;

class StageTestState : public GameState {
public:
    StageTestState(std::string stage, int steps) : stageName_(std::move(stage)), steps_(steps) {}

    const char* name() const override { return "test:stage"; }
    void enter(GameContext& context) override {
        // Replaces the whole game block before the stage is built on the context, so nothing of an
        // earlier game reaches it.
        context.game = GameContext::Game{};
        // A negative index from the lookup becomes 0, while the stage itself still gets the name
        // as given.
        context.game.stageIndex = std::max(0, flow::stageIndex(stageName_));
        context.game.playerCount = 1;
        context.game.players[0].hero = "max";
        context.game.players[0].active = true;
        stage_ = std::make_unique<gameplay::Stage>(context, stageName_);
        if (!stage_->load()) {
            stage_.reset();
        }
    }
    void exit(GameContext&) override { stage_.reset(); }
    void update(GameContext&, float, float) override {
        // With steps_ = 3 the updates at done_ 0, 1 and 2 make a step and later ones return here.
        // Zero steps show the stage as loaded.
        if (!stage_ || (steps_ >= 0 && done_ >= steps_)) {
            return;
        }
        // The frame time is ignored: 80 steps are one second of stage time at whatever frame rate.
        stage_->update(kStep);
        ++done_;
    }
    void render(GameContext& context) override {
        render::RenderWorld& world = *context.renderWorld;
        world.clearColorEnabled = true;
        if (stage_) {
            stage_->render(world);
        }
    }

private:
    std::string stageName_;
    int steps_;        // negative: every frame
    int done_ = 0;     // steps made
    std::unique_ptr<gameplay::Stage> stage_;
};

}  // namespace

std::unique_ptr<GameState> makeStageTestState(const std::string& name) {
    const std::string prefix = "test:stage:";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) {
        return nullptr;
    }
    std::string stage = name.substr(prefix.size());
    int steps = -1;
    const size_t colon = stage.find(':');
    if (colon != std::string::npos) {
        char* end = nullptr;
        const long n = std::strtol(stage.c_str() + colon + 1, &end, 10);
        // The count must be the whole rest of the name: "stage1:40" passes, while "stage1:",
        // "stage1:4x" and "stage1:-1" give no state.
        if (end == stage.c_str() + colon + 1 || *end != '\0' || n < 0) {
            return nullptr;
        }
        // Bounded before the cast, so that a long too big for an int cannot wrap.
        steps = static_cast<int>(std::min(n, 1000000L));
        // Cut only now, because the number was parsed from this same string.
        stage.resize(colon);
    }
    if (stage.empty()) {
        return nullptr;
    }
    return std::make_unique<StageTestState>(std::move(stage), steps);
}

}  // namespace vexa::testbed
