#include "app/testbed/slow_load_state.h"

#include "core/base/log.h"
#include "state/game_context.h"
#include "app/testbed/test_states.h"
#include "render/render_world.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>

namespace vexa::testbed {
namespace {

constexpr Uint32 kStepMs = 10;  // one piece of the pretended load
// The pretended load blocks the main loop, signals included: ten seconds are more than any test asks.
constexpr int kLongestLoadMs = 10000;

// The leading decimal number of text, like atoi, with a negative one read as 0 and one beyond
// the bound (also beyond 64 bits) read as the bound with a warning, never wrapped.
int loadMs(const std::string& text) {
    const bool hasSign = !text.empty() && (text[0] == '-' || text[0] == '+');
    const char* digits = text.c_str() + (hasSign ? 1 : 0);
    uint64_t ms = 0;
    const auto [stop, error] = std::from_chars(digits, text.c_str() + text.size(), ms);
    const bool beyond = error == std::errc::result_out_of_range || (error == std::errc() && ms > uint64_t(kLongestLoadMs));
    if ((error != std::errc() && !beyond) || text[0] == '-') {
        return 0;
    }
    if (beyond) {
        logWarn("test:load: {} ms is beyond the bound of {} ms: loading for {} ms", std::string(digits, stop),
                kLongestLoadMs, kLongestLoadMs);
        return kLongestLoadMs;
    }
    return int(ms);
}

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
    const int ms = loadMs(rest.substr(0, colon));
    return std::make_unique<SlowLoadState>(ms, colon == std::string::npos ? "" : rest.substr(colon + 1), loadUpdate);
}

}  // namespace vexa::testbed
