// Drop-in and continue: a further player joins with a start button, and a player out of lives
// may continue within 9 seconds by spending a credit. Both lead to a hero selection in the
// player's HUD column; the stage's continue step makes the chosen hero.
#pragma once

#include "gameplay/stage/stage_world.h"
#include "io/input/player_input.h"

#include <cstdint>

namespace vexa::gl {
class Texture;
}
namespace vexa::render {
struct RenderWorld;
}

namespace vexa::gameplay {

struct StageHud;

// The four heroes' names by index; "max" for any other index.
const char* heroName(int index);
// Player i's controls: the stage's scripted record when set (replays), else the game's.
const PlayerInput& stagePlayerInput(const StageWorld& world, int player);

struct PlayerJoin {
    // Clears the join state; the stage accepts maxPlayers players, held to 0..4.
    void init(int maxPlayers);
    // Once a step with the heroes on the stage: 0 when the game is over, -1 when nothing is to
    // be made, or k >= 1 when the player written to outPlayer has just confirmed heroName(k - 1).
    int update(StageWorld& world, int heroCount, int& outPlayer);
    // Some player is selecting after a drop-in (the exit key may undo it).
    bool dropInPending() const;
    // Undoes the pending drop-ins, the last player first; true when one was undone.
    bool cancelByEsc(StageWorld& world);
    // The selections and the CONTINUE countdowns, each in its player's column; portraits by
    // hero index, null when missing.
    void draw(render::RenderWorld& out, const StageWorld& world, StageHud& hud, gl::Texture* const portraits[4]) const;

    int32_t heroChoice[4] = {0, 0, 0, 0};
    float countdown[4] = {0, 0, 0, 0};   // seconds of the CONTINUE countdown, 0 to 9
    bool selecting[4] = {};
    bool startPressed[4] = {};           // start went down in this step
    bool startHeld[4] = {};
    bool droppedIn[4] = {};              // the selection comes from a drop-in
    PlayerSlot savedSlots[4];            // the slots as they were at the drop-in
    float navTimer = 0.0f;               // since the last up or down step
    bool selectionOpen = false;          // some player is selecting: the stage waits
    int32_t maxPlayers = 4;

private:
    void readStartButtons(const StageWorld& world);
    bool anySelecting(const StageWorld& world) const;
    // One player out of lives with a credit: the countdown, the selection or its confirm; true
    // when the player confirmed (result and outPlayer written).
    bool stepContinue(StageWorld& world, int i, int& result, int& outPlayer);
    void dropIn(StageWorld& world);
};

}  // namespace vexa::gameplay
