// The update offer over the main page.
#include "frontend/menu/menu_state.h"

#include "state/game_context.h"

namespace vexa::frontend {

bool MenuState::offerShowing(GameContext& context) const {
    return context.updater != nullptr && false;
}

void MenuState::handleUpdateOffer(GameContext&) {}

void MenuState::drawUpdateOffer(GameContext&) {}

}  // namespace vexa::frontend
