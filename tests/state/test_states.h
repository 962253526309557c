// Small states for the flow tests: each remembers what it was made as, and the makers registered
// by installTestMakers give such states for every name the flow can ask for.
#pragma once

#include "state/game_state.h"
#include "state/state_makers.h"

#include <memory>
#include <string>

namespace vexa::test {

class TaggedState : public GameState {
public:
    explicit TaggedState(std::string tag, int* destroyed = nullptr) : tag_(std::move(tag)), destroyed_(destroyed) {}
    ~TaggedState() override {
        if (destroyed_ != nullptr) {
            ++*destroyed_;
        }
    }
    const char* name() const override { return tag_.c_str(); }
    void enter(GameContext&) override {}
    void exit(GameContext&) override {}
    void update(GameContext&, float, float) override {}
    void render(GameContext&) override {}

    const std::string& tag() const { return tag_; }

private:
    std::string tag_;
    int* destroyed_;
};

// The tag of a state ("none" for no state).
inline std::string tagOf(const GameState* state) {
    const auto* tagged = dynamic_cast<const TaggedState*>(state);
    return tagged != nullptr ? tagged->tag() : "none";
}

// Registers makers whose states are tagged "intro", "menu", "menu:graphics", "credits",
// "closing_credits", "story:<n>", "demo_end", "sandbox" and "stage:<name>".
inline void installTestMakers() {
    auto tagged = [](const std::string& tag) {
        return [tag]() -> std::unique_ptr<GameState> { return std::make_unique<TaggedState>(tag); };
    };
    StateMakers makers;
    makers.intro = tagged("intro");
    makers.menu = tagged("menu");
    makers.graphicsMenu = tagged("menu:graphics");
    makers.credits = tagged("credits");
    makers.closingCredits = tagged("closing_credits");
    makers.demoEnd = tagged("demo_end");
    makers.sandbox = tagged("sandbox");
    makers.story = [](int chapter) -> std::unique_ptr<GameState> {
        return std::make_unique<TaggedState>("story:" + std::to_string(chapter));
    };
    makers.stage = [](GameContext&, const std::string& stage) -> std::unique_ptr<GameState> {
        return std::make_unique<TaggedState>("stage:" + stage);
    };
    setStateMakers(std::move(makers));
}

}  // namespace vexa::test
