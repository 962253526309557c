#include "app/testbed/slow_load_state.h"

#include "core/base/log.h"
#include "state/game_context.h"
#include "app/testbed/test_states.h"
#include "render/render_world.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace vexa::testbed {
namespace {

constexpr Uint32 kStepMs = 10;  // one piece of the pretended load

class SlowLoadState : public GameState {
public:
    SlowLoadState(int ms, std::string stage, int loadUpdate)
        : ms_(ms), stage_(std::move(stage)), loadUpdate_(loadUpdate) {}

    const char* name() const override { return "test:load"; }
    void enter(GameContext&) override {}
    void exit(GameContext&) override { logInfo("test:load: exit"); }
    void update(GameContext& context, float, float) override {
        ++updates_;
        if (updates_ == loadUpdate_) {
            load(context);
        } else if (updates_ == loadUpdate_ + 1) {
            context.setNextState(makeTestState(context, "test:clear"));
        }
    }
    void render(GameContext& context) override {
        render::RenderWorld& world = *context.renderWorld;
        world.clearColor[0] = 0.1f;
        world.clearColor[1] = 0.1f;
        world.clearColor[2] = 0.1f;
        world.clearColor[3] = 1.0f;
    }

private:
    // The stage code's calling pattern: the stage named, then progress from 0 to 0.4.
    void load(GameContext& context) {
        context.loadingStage = stage_;
        logInfo("test:load: loading for {} ms{}{}", ms_, stage_.empty() ? "" : ", stage ", stage_);
        const auto start = std::chrono::steady_clock::now();
        while (true) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms >= ms_) {
                break;
            }
            context.loadingDraw(0.4f * static_cast<float>(ms / ms_));
            SDL_Delay(kStepMs);
        }
        context.loadingDraw(0.4f);
        logInfo("test:load: loaded");
    }

    int ms_;             // how long the load takes
    std::string stage_;  // the stage named as loading, empty for none
    int loadUpdate_;     // the update that loads, counted from 1
    int updates_ = 0;
};

}  // namespace

std::unique_ptr<GameState> makeSlowLoadState(const std::string& name) {
    const std::string later = "test:load:";
    const std::string now = "test:load-now:";
    std::string rest;
    int loadUpdate = 0;
    if (name.compare(0, later.size(), later) == 0) {
        rest = name.substr(later.size());
        loadUpdate = 2;
    } else if (name.compare(0, now.size(), now) == 0) {
        rest = name.substr(now.size());
        loadUpdate = 1;
    } else {
        return nullptr;
    }
    const size_t colon = rest.find(':');
    const int ms = std::max(0, std::atoi(rest.c_str()));
    return std::make_unique<SlowLoadState>(ms, colon == std::string::npos ? "" : rest.substr(colon + 1), loadUpdate);
}

}  // namespace vexa::testbed
