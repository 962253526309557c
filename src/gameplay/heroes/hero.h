// Hero: a player's fighter. This form holds what the stage core reads of a hero.
#pragma once

#include "gameplay/characters/character.h"

namespace vexa::gameplay {

class Hero : public Character {
public:
    Hero(StageWorld* world, std::shared_ptr<CharacterAssets> assets, int player, const Vec3& start, float facing);

    void update() override {}                         // the hero's step comes with its own Parts
    void updateStartPhase() {}                        // the step while the stage's title shows
    int hit(const Blow&) override { return 0; }
    bool isHero() const override { return true; }

    int32_t player = 0;      // the player index, 0 to 3
    int32_t status = 0;      // what the hero is doing, for the trace lines
    float hudJolt = 0.0f;    // added to the hero's HUD panel, eased back toward 0
    // Who attacks this hero: the count, one flag per attack slot and the counter after them.
    int32_t attackerCount = 0;
    uint8_t attackSlots[8] = {};
    int32_t attackCounter = 0;

    // Drops what the hero remembers of a character leaving the stage.
    void forget(const Character* gone) { (void)gone; }
};

// The name of a hero status for the trace lines.
const char* heroStatusName(int status);

}  // namespace vexa::gameplay
