/*
 * Builds the frontend's screens as GameState objects and keeps one flag that outlives them:
 * whether the game closes after the credits. The menu factories clear it, the closing credits set
 * it, and the plain credits inherit whatever is there, so the order in which screens are made
 * decides what the flag says when a roll ends.
 */
#include "frontend/screens.h"

#include "frontend/demo_end_state.h"
#include "frontend/intro_state.h"
#include "frontend/menu/menu_state.h"
#include "frontend/story_state.h"
#include "state/game_context.h"

#include <algorithm>
#include <string>

namespace vexa::frontend {
namespace {

bool closeFlag = false;  // the credits roll that is showing closes the game

}  // namespace

std::unique_ptr<GameState> makeIntroState() {
    return std::make_unique<IntroState>();
}

std::unique_ptr<GameState> makeMenuState() {
    // Drops a request left by an earlier closing roll, which plain credits made later would
    // otherwise inherit.
    setCloseAfterCredits(false);
    return std::make_unique<MenuState>(0);
}

std::unique_ptr<GameState> makeGraphicsMenuState() {
    setCloseAfterCredits(false);
    return std::make_unique<MenuState>(1);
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
