// The makers of the states that live above this library (the frontend's screens, the stage
// state, the sandbox). The run registers them once at start; the factory and the flow call them.
#pragma once

#include "state/game_state.h"

#include <functional>
#include <memory>
#include <string>

namespace vexa {

struct GameContext;

struct StateMakers {
    using Maker = std::function<std::unique_ptr<GameState>()>;

    // Each calls its maker; one that is not registered gives none.
    std::unique_ptr<GameState> makeIntro() const { return call(intro); }
    std::unique_ptr<GameState> makeMenu() const { return call(menu); }
    std::unique_ptr<GameState> makeGraphicsMenu() const { return call(graphicsMenu); }
    std::unique_ptr<GameState> makeCredits() const { return call(credits); }
    std::unique_ptr<GameState> makeClosingCredits() const { return call(closingCredits); }
    std::unique_ptr<GameState> makeDemoEnd() const { return call(demoEnd); }
    std::unique_ptr<GameState> makeSandbox() const { return call(sandbox); }
    // The chapter is clamped to 0..5.
    std::unique_ptr<GameState> makeStory(int chapter) const;
    std::unique_ptr<GameState> makeStage(GameContext& context, const std::string& stageName) const;

    Maker intro;
    Maker menu;
    Maker graphicsMenu;    // the menu opened on its graphics options
    Maker credits;         // the credits roll that leaves the game running
    Maker closingCredits;  // the credits roll that closes the game
    std::function<std::unique_ptr<GameState>(int chapter)> story;
    Maker demoEnd;
    Maker sandbox;
    std::function<std::unique_ptr<GameState>(GameContext&, const std::string& stage)> stage;

private:
    static std::unique_ptr<GameState> call(const Maker& maker) { return maker ? maker() : nullptr; }
};

// Replaces the registered makers (the run does it once at start, tests as they need).
void setStateMakers(StateMakers makers);
const StateMakers& stateMakers();

}  // namespace vexa
