/*
 * Turns the edition's configuration and the environment's strings, all passed in as arguments,
 * into start-up values and lines of text. gameplayChangesFor settles the record of changes, and
 * gameplayChangesLine walks the table of pieces over such a record, with pieceOn deciding which
 * texts appear. A new numeric change therefore needs a table entry and a look at both pieceOn, for
 * when it counts as on, and the line's formatting. Nothing here keeps state between calls.
 */
#include "app/run/startup_rules.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string_view>

namespace vexa {
namespace {

// One piece of the gameplay-changes line, in the line's own order (which is not the record's).
struct ChangePiece {
    // Each entry sets exactly one of the two member pointers. pieceOn tests the flag first and
    // otherwise follows the number without a null check, so an entry with neither would be
    // undefined behaviour.
    bool GameplayChanges::*flag;
    float GameplayChanges::*number;
    const char* text;  // a number's text holds one {:.2f}
};

// The texts are joined without a separator, so each brings its own leading space or comma. Their
// order here is the order in the line.
constexpr ChangePiece kChangePieces[] = {
    {&GameplayChanges::turnAboutBody, nullptr, " turn about the body"},
    {&GameplayChanges::heldKeepsSliding, nullptr, ", held keeps sliding"},
    {&GameplayChanges::propHitOwnMargin, nullptr, ", prop hits within their own margin"},
    {&GameplayChanges::propHitHigher, nullptr, ", prop hits up to 0.8 m over their top"},
    {&GameplayChanges::guardStepTurn, nullptr, ", guard step turn"},
    {&GameplayChanges::guardSnap, nullptr, ", clip ends snapped to the guard"},
    {nullptr, &GameplayChanges::propFadeSeconds, ", broken props fade after their break"},
    {&GameplayChanges::hintsUntilCheckpoint, nullptr, ", hints blink until the next checkpoint"},
    {&GameplayChanges::steadyGuideArrows, nullptr, ", guide arrows steady"},
    {nullptr, &GameplayChanges::bodyWallScale, ", body walls x{:.2f}"},
    {&GameplayChanges::enemiesKeepOffHeroes, nullptr, ", enemies keep off the heroes"},
    {&GameplayChanges::enemiesKeepOffEnemies, nullptr, ", enemies keep off each other"},
    {&GameplayChanges::jumpBlowPlay, nullptr, ", jump blows play their clips"},
    {&GameplayChanges::seamlessLoops, nullptr, ", looping clips seamless"},
    {&GameplayChanges::goOnScreen, nullptr, ", GO! on the screen"},
    {&GameplayChanges::continuePrompt, nullptr, ", PRESS ANY KEY TO CONTINUE after the points"},
    {&GameplayChanges::propCeilings, nullptr, ", the props' boxes stop from below"},
    {&GameplayChanges::heliAim, nullptr, ", Roger aims from the helicopter"},
    {&GameplayChanges::rogerLandsInPlace, nullptr, ", Roger lands from the helicopter where he jumps"},
    {nullptr, &GameplayChanges::bobCounterMin, ", Bob counters {:.2f} s into a combo"},
    {nullptr, &GameplayChanges::weaponThrowWindow, ", weapons thrown with punch and kick {:.2f} s apart"},
    {&GameplayChanges::holdFirmKick, nullptr, ", kick starts the firm-hold punch for a hero without a firm-hold kick"},
    {&GameplayChanges::grabReachWithWalls, nullptr, ", grab reach with the body walls (the heroes that ask)"},
    {&GameplayChanges::shotLifeBar, nullptr, ", a shot enemy's life bar under its shooter"},
    {&GameplayChanges::rotorSparesAfterBoss, nullptr, ", the rotor blades spare the heroes once Roger is down"},
    {&GameplayChanges::rogerPistol, nullptr, ", Stage 1b's weapon before Roger a pistol"},
};

// A flag is on when set; the body-wall scale when it is not exactly 1; a time when above 0.
bool pieceOn(const ChangePiece& piece, const GameplayChanges& changes) {
    if (piece.flag != nullptr) {
        return changes.*piece.flag;
    }
    if (piece.number == &GameplayChanges::bodyWallScale) {
        return changes.bodyWallScale != 1.0f;
    }
    return changes.*piece.number > 0.0f;
}

}  // namespace

GameplayChanges gameplayChangesFor(const GameplayChanges& edition, bool noChanges, const char* offList) {
    GameplayChanges changes = noChanges ? GameplayChanges{} : edition;
    if (offList != nullptr) {
        // Commas at both ends make the search match whole names only: "ab,c" becomes ",ab,c,",
        // where ",ab," is found but ",a," is not. Spaces are not trimmed, so "ab, c" does not name
        // c.
        const std::string list = "," + std::string(offList) + ",";
        for (const GameplayChangeField& field : kGameplayChangeFields) {
            if (list.find("," + std::string(field.name) + ",") != std::string::npos) {
                // Only the local copy is reset; the edition's record stays as it was.
                resetGameplayChange(changes, field.name);
            }
        }
    }
    return changes;
}

std::string gameplayChangesLine(const GameplayChanges& changes) {
    std::string pieces;
    for (const ChangePiece& piece : kChangePieces) {
        if (!pieceOn(piece, changes)) {
            continue;
        }
        // The fade's text has no placeholder, so it is added as it stands, like a flag's. Other
        // numbers are formatted: a body-wall scale of 0.8 adds ", body walls x0.80".
        if (piece.flag != nullptr || piece.number == &GameplayChanges::propFadeSeconds) {
            pieces += piece.text;
        } else {
            // The format comes from the table at run time, so the compiler cannot check it; a text
            // that does not fit one float throws here.
            pieces += fmt::format(fmt::runtime(piece.text), changes.*piece.number);
        }
    }
    return pieces.empty() ? std::string() : "gameplay changes:" + pieces;
}

std::string demoLine(const AppConfig::DemoConfig& demo, int maxPlayers) {
    // Each hero keeps a fixed place, with a dash when left out: only heroMax and heroBruce set
    // gives "M-B-".
    const std::string heroes = fmt::format("{}{}{}{}", demo.heroMax ? "M" : "-", demo.heroAlfred ? "A" : "-",
                                           demo.heroBruce ? "B" : "-", demo.heroLisa ? "L" : "-");
    return fmt::format("demo: heroes {}, {} players, network {}, ends after {}, moves before {}", heroes,
                       demo.players > 0 ? demo.players : maxPlayers, demo.network ? "on" : "off",
                       demo.endsAfter.empty() ? "-" : demo.endsAfter,
                       demo.movesBefore.empty() ? "-" : demo.movesBefore);
}

float warmBudgetMs(const char* menuWarmMs, bool screenshotRun) {
    // The given text wins even in a screenshot run. atof yields 0 for text that does not begin
    // with a number, so "abc" means a budget of 0, not the default.
    if (menuWarmMs != nullptr) {
        return float(std::atof(menuWarmMs));
    }
    return screenshotRun ? 1.0e9f : 6.0f;
}

}  // namespace vexa
