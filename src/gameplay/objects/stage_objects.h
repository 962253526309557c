// The stage objects a Stage holds by value: live props, hints, power-ups, weapons, the HUD,
// drop-in and continue, and the exit menu (the last three in their own files). These forms hold
// the values the stage gives them at construction; their loading, steps and drawing build on them.
#pragma once

#include "core/math/mat4.h"
#include "gameplay/objects/exit_menu.h"
#include "gameplay/objects/gfx_model_slot.h"
#include "gameplay/objects/player_join.h"
#include "gameplay/objects/stage_hints.h"
#include "gameplay/objects/stage_hud.h"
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

namespace vexa::gameplay {

struct PowerUps {
    PowerUps();

    void load(GameContext& context);
    void update(float dt, float k);
    // Lays an item of type 0 to 9; another type, or a 201st item, is ignored.
    void spawn(int type, int id, const Vec3& pos);

    // One item lying or taken, or one rising label.
    struct Item {
        int32_t type = 0;
        int32_t id = 0;
        float time = 0.0f;       // items: since taken; labels: age
        bool taken = false;
        float spinRate = 0.016f;  // labels, radians a reference step
        Vec3 pos;
        Mat4 transform;
    };
    std::vector<Item> items;
    std::vector<Item> labels;
    int32_t itemCount = 0;
    Mat4 transforms[16];  // identities
    scene::Material materials[4];
};

struct Weapons {
    Weapons();

    void load(GameContext& context, StageWorld& world);
    // Lays a weapon of type 0 to 8; another type, or a 101st weapon, is ignored.
    void add(int type, int id, const Vec3& p);
    // Weapons, bullets and missiles of one step.
    void update(StageWorld& world);

    struct Lying {
        int32_t type = 0;
        int32_t id = 0;
        Vec3 position;
    };
    std::vector<Lying> lying;

    int32_t weaponCount = 0;
    int32_t bulletCount = 0;
    int32_t missileCount = 0;
    Mat4 transforms[9];                // one per weapon type
    const WeaponType* types;           // the weapons table
    int32_t index = -1;
    fx::ParticleEmitter::Handle emitter;  // created, not configured
    scene::Material materials[3];
};

}  // namespace vexa::gameplay
