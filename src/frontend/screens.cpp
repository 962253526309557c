#include "frontend/screens.h"

#include "frontend/demo_end_state.h"
#include "frontend/intro_state.h"
#include "frontend/story_state.h"
#include "state/game_context.h"

#include <algorithm>
#include <functional>
#include <string>

namespace vexa::frontend {
namespace {

bool closeFlag = false;  // the credits roll that is showing closes the game

// A screen without pages: its first update does what the end of the real screen does.
class Screen : public GameState {
public:
    using Done = std::function<void(GameContext&)>;
    Screen(const char* name, Done done) : name_(name), done_(std::move(done)) {}

    const char* name() const override { return name_; }
    void enter(GameContext&) override {}
    void exit(GameContext&) override {}
    void update(GameContext& context, float, float) override {
        if (done_ && !doneCalled_) {
            doneCalled_ = true;
            done_(context);
        }
    }
    void render(GameContext&) override {}

private:
    const char* name_;
    Done done_;               // none: the screen stays until something else moves on
    bool doneCalled_ = false;
};

}  // namespace

std::unique_ptr<GameState> makeIntroState() {
    return std::make_unique<IntroState>();
}

std::unique_ptr<GameState> makeMenuState() {
    setCloseAfterCredits(false);
    return std::make_unique<Screen>("menu", nullptr);
}

std::unique_ptr<GameState> makeGraphicsMenuState() {
    setCloseAfterCredits(false);
    return std::make_unique<Screen>("menu", nullptr);
}

std::unique_ptr<GameState> makeCreditsState() {
    return std::make_unique<StoryState>(CreditsMode);
}

std::unique_ptr<GameState> makeClosingCredits() {
    setCloseAfterCredits(true);
    return std::make_unique<StoryState>(CreditsMode);
}

std::unique_ptr<GameState> makeStoryState(int chapter) {
    return std::make_unique<StoryState>(std::clamp(chapter, 0, 5));
}

std::unique_ptr<GameState> makeDemoEndState() {
    return std::make_unique<DemoEndState>();
}

void setCloseAfterCredits(bool close) {
    closeFlag = close;
}

bool closeAfterCredits() {
    return closeFlag;
}

}  // namespace vexa::frontend
