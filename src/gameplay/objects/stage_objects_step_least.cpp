// The steps of the stage objects in their least forms: hints, power-ups and weapons keep still,
// the drop-in service only ends the game when no hero is left and no player has a credit, and
// counts continue countdowns down, and the exit menu moves with the arrow keys and picks with Enter.
#include "gameplay/objects/stage_objects.h"

#include "io/input/input.h"

#include <SDL2/SDL_scancode.h>

namespace vexa::gameplay {

void StageHints::moveSign(int slot, const Vec3& p) {
    (void)slot, (void)p;
}

void StageHints::clearSigns() {
    signCount = 0;
    signTimer = -1.0f;
}

void StageHints::addArrow(int kind, const Vec3& p, float yaw, float time, float up, float up2) {
    (void)kind, (void)yaw, (void)time, (void)up, (void)up2;
    lastArrow = p;
    ++arrowCount;
}

void StageHints::update(float dt) {
    if (signTimer > 0.0f) {
        signTimer -= dt;
    }
}

void StageHints::release(int checkpoint) {
    (void)checkpoint;
    goSign = false;
}

void StageHints::endArrows() {
    arrowCount = 0;
}

void PowerUps::update(float dt, float k) {
    (void)dt, (void)k;
}

void Weapons::update(StageWorld& world) {
    (void)world;
}

int PlayerJoin::update(StageWorld& world, int heroCount, int& slot) {
    busy = 0;
    for (int i = 0; i < 4; ++i) {
        if (countdown[i] > 0.0f) {
            countdown[i] -= world.worldDt;
            busy = 1;
        }
    }
    if (joining >= 0) {
        slot = joining;
        joining = -1;
        busy = 1;
        return 1;
    }
    if (heroCount > 0 || busy) {
        return -1;
    }
    for (int i = 0; i < world.playerCount && i < 4; ++i) {
        if (world.players[i].credits > 0) {
            return -1;  // a player who may still come in
        }
    }
    return 0;
}

bool PlayerJoin::cancelByEsc(StageWorld& world) {
    (void)world;
    const bool undone = pending;
    pending = false;
    return undone;
}

int ExitMenu::input(StageWorld& world, const Input& input) {
    (void)world;
    if (input.keyPressed(SDL_SCANCODE_UP)) {
        selection = (selection + 2) % 3;
    } else if (input.keyPressed(SDL_SCANCODE_DOWN)) {
        selection = (selection + 1) % 3;
    } else if (input.keyPressed(SDL_SCANCODE_RETURN)) {
        return selection;
    }
    return -1;
}

}  // namespace vexa::gameplay
