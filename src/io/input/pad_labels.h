// The names the controls menu shows for bound game-controller buttons, by controller family.
#pragma once

#include <string>

namespace vexa {

// The label of button 0..22 (21 and 22 the triggers) on a controller of SDL's type
// (SDL_GameControllerType); "NONE" outside 0..22.
std::string controllerButtonLabel(int controllerType, int button);

}  // namespace vexa
