/*
 * Turns a state name into a new state, asking the edition's hook first and the built-in names
 * after it. Plain names go straight to a registered maker, while the stage and playroom names
 * first write a one-player game into the context, whose stage index the flow later goes on from.
 */
#include "state/state_factory.h"

#include "state/flow.h"
#include "state/game_context.h"
#include "state/state_makers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace vexa {
namespace {

bool startsWith(const std::string& text, std::string_view prefix) {
    // compare() cuts the count to the text's length, so a text shorter than the prefix is merely
    // unequal and nothing throws.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A decimal number read the way atoi reads it (no number gives 0), with an out-of-range value
// held at the int limits instead of left undefined.
int readChapter(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// A one-player game for the hero, as the stage and playroom names start it.
void startSoloGame(GameContext& context, int stageIndex, const std::string& hero) {
    context.game.stageIndex = stageIndex;
    context.game.playerCount = 1;
    context.game.players[0].hero = hero;
    context.game.players[0].active = true;
}

std::unique_ptr<GameState> makeNamedStage(GameContext& context, const std::string& rest) {
    std::string stage = rest;
    std::string hero = "max";
    const size_t colon = rest.find(':');
    // The first colon splits the text: "stage2:x" gives stage "stage2" and hero "x".
    if (!rest.empty() && colon != std::string::npos) {
        stage = rest.substr(0, colon);
        hero = rest.substr(colon + 1);
    }
    // The name is looked up before the game is touched, so an unknown stage gives no state and
    // leaves the context as it was.
    const int index = flow::stageIndex(stage);
    if (index < 0) {
        return nullptr;
    }
    startSoloGame(context, index, hero);
    return stateMakers().makeStage(context, stage);
}

std::unique_ptr<GameState> makePlayroom(GameContext& context, const std::string& name) {
    // "playroom:" is 9 characters long, so the hero starts at index 9; the bare name falls back to
    // "max".
    std::string hero = name.size() > 9 ? name.substr(9) : std::string();
    if (hero.empty()) {
        hero = "max";
    }
    startSoloGame(context, 0, hero);
    return stateMakers().makeStage(context, "playroom");
}

}  // namespace

std::unique_ptr<GameState> makeStartState(const AppConfig& config, GameContext& context, const std::string& name) {
    if (config.makeState) {
        if (auto state = config.makeState(context, name)) {
            return state;
        }
    }
    return makeBuiltInState(context, name);
}

std::unique_ptr<GameState> makeBuiltInState(GameContext& context, const std::string& name) {
    const StateMakers& makers = stateMakers();
    if (name == "intro") {
        return makers.makeIntro();
    }
    if (name == "menu") {
        return makers.makeMenu();
    }
    if (name == "menu:graphics") {
        return makers.makeGraphicsMenu();
    }
    if (name == "credits") {
        return makers.makeCredits();
    }
    if (name == "sandbox") {
        return makers.makeSandbox();
    }
    if (startsWith(name, "stage:")) {
        return makeNamedStage(context, name.substr(6));
    }
    if (name == "playroom" || startsWith(name, "playroom:")) {
        return makePlayroom(context, name);
    }
    if (startsWith(name, "story:")) {
        // "story:9" is read as 9 and makeStory() clamps it to 5; text that is no number gives
        // chapter 0.
        return makers.makeStory(readChapter(name.c_str() + 6));
    }
    if (name == "demo_end") {
        return makers.makeDemoEnd();
    }
    return nullptr;
}

}  // namespace vexa
