// The stage objects a Stage holds by value: live props, hints, power-ups, weapons, the HUD,
// drop-in and continue, and the exit menu (the last three in their own files). These forms hold
// the values the stage gives them at construction; their loading, steps and drawing build on them.
#pragma once

#include "core/math/mat4.h"
#include "gameplay/objects/exit_menu.h"
#include "gameplay/objects/gfx_model_slot.h"
#include "gameplay/objects/player_join.h"
#include "gameplay/objects/power_ups.h"
#include "gameplay/objects/stage_hints.h"
#include "gameplay/objects/stage_hud.h"
#include "gameplay/objects/weapons.h"
#include "gameplay/stage/stage_def.h"
#include "gameplay/stage/stage_services.h"
#include "gameplay/stage/stage_world.h"
#include "models/material.h"
#include "render/font.h"
#include "render/fx/particle_emitter.h"
#include "render/fx/sprite_set.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexa {
struct GameContext;
class Input;
}
namespace vexa::scene {
class Model;
}
namespace vexa::gl {
class Texture;
}
