// The bot's moves for one hero once its goal is chosen: the attack by phases and the walk along
// a planned route (autoplay_moves.cpp), shared by the hero's step (autoplay_hero.cpp).
#pragma once

#include "core/math/vec3.h"
#include "gameplay/autoplay/auto_state.h"
#include "io/input/player_input.h"

namespace vexa::gameplay {

class Enemy;
class Hero;
class Stage;

// What the hero heads for in this step.
struct BotGoal {
    Vec3 position;
    const Enemy* enemy = nullptr;  // the goal is this enemy
    bool prop = false;             // a breakable prop nearby, broken to get on
    int targetFloor = -2;          // the floor a plan must end on; -2 any
    float dy = 0.0f;               // the enemy's height above the hero
};

float xzDistance(const Vec3& a, const Vec3& b);
float xzDistanceSq(const Vec3& a, const Vec3& b);
// The top of the floor under a body point, 0 when none.
float floorTopUnder(const Stage& stage, const Vec3& p);

// The attack of this sixth of a second: M := int(clock * 6 + player) mod 6 keeps the players
// out of step.
void botAttack(const Stage& stage, const Hero& hero, PlayerInput& in, const BotGoal& goal);
// Punches on odd phases, turning to the prop on phase 0.
void botAttackProp(const Stage& stage, const Hero& hero, PlayerInput& in, const Vec3& at);
// Plans (again when due), breaks a prop in the way, follows the route with its jumps and
// unsticks a hero that stands still.
void botNavigate(Stage& stage, const Hero& hero, PlayerInput& in, AutoState& state, const BotGoal& goal);

}  // namespace vexa::gameplay
