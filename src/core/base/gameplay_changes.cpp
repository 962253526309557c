/*
 * Ties each gameplay rule's name to its member through member pointers, so that
 * resetGameplayChange can find a field by text and copy its default from a freshly built record.
 */
#include "core/base/gameplay_changes.h"

namespace vexa {

// The macro argument becomes both the key and the member, so a name cannot drift from its field.
#define VEXA_FLAG(field) {#field, &GameplayChanges::field, nullptr}
#define VEXA_NUMBER(field) {#field, nullptr, &GameplayChanges::field}

// A row left out would still compile, as a zeroed one with an empty name and two null pointers,
// which a reset by empty name would then dereference.
const GameplayChangeField kGameplayChangeFields[kGameplayChangeCount] = {
    VEXA_FLAG(turnAboutBody),        VEXA_FLAG(heldKeepsSliding),     VEXA_FLAG(propHitOwnMargin),
    VEXA_FLAG(propHitHigher),        VEXA_FLAG(guardStepTurn),        VEXA_FLAG(guardSnap),
    VEXA_NUMBER(propFadeSeconds),    VEXA_FLAG(hintsUntilCheckpoint), VEXA_FLAG(steadyGuideArrows),
    VEXA_FLAG(goOnScreen),           VEXA_FLAG(continuePrompt),       VEXA_NUMBER(bodyWallScale),
    VEXA_FLAG(enemiesKeepOffHeroes), VEXA_FLAG(enemiesKeepOffEnemies), VEXA_FLAG(jumpBlowPlay),
    VEXA_FLAG(seamlessLoops),        VEXA_FLAG(propCeilings),         VEXA_FLAG(heliAim),
    VEXA_FLAG(rogerLandsInPlace),    VEXA_NUMBER(bobCounterMin),      VEXA_NUMBER(weaponThrowWindow),
    VEXA_FLAG(holdFirmKick),         VEXA_FLAG(grabReachWithWalls),   VEXA_FLAG(shotLifeBar),
    VEXA_FLAG(rotorSparesAfterBoss), VEXA_FLAG(rogerPistol),
};

#undef VEXA_FLAG
#undef VEXA_NUMBER

bool resetGameplayChange(GameplayChanges& changes, std::string_view name) {
    const GameplayChanges defaults;
    for (const GameplayChangeField& field : kGameplayChangeFields) {
        if (field.name != name) {
            continue;
        }
        if (field.flag) {
            changes.*field.flag = defaults.*field.flag;
        } else {
            changes.*field.number = defaults.*field.number;
        }
        return true;
    }
    return false;
}

}  // namespace vexa
