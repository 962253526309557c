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
    if (keys.up) {
        cursor = cursor == 0 ? 4 : cursor - 1;
        turnBar(kOptionsBar, -2.0f * kPi / 5.0f);
    } else if (keys.down) {
        cursor = cursor == 4 ? 0 : cursor + 1;
        turnBar(kOptionsBar, 2.0f * kPi / 5.0f);
    }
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
