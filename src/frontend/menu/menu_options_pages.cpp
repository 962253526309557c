// The options bar and the pages behind it.
#include "frontend/menu/menu_state.h"

#include "state/game_context.h"

namespace vexa::frontend {
namespace {

constexpr float kPi = 3.14159265f;
constexpr int kOptionsBar = FirstBarObject + 3;

}  // namespace

void MenuState::optionsPages(GameContext&) {
    if (page != OptionsPage) return;
    turnCarousel(kOptionsBar, 5);
    if ((keys.confirm && cursor == 4) || keys.back) {
        previousPage = OptionsPage;
        page = MainPage;
        swingOut(kOptionsBar, 0.0f);
        swingIn(FirstBarObject);
        cursor = 0;
    }
}

void MenuState::updateGaugeRows(GameContext&, float) {}

void MenuState::drawOptionRows(GameContext&) {}

}  // namespace vexa::frontend
