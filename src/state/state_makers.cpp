/*
 * Holds the process's one set of state makers and calls them, giving null where a maker is unset.
 */
#include "state/state_makers.h"

#include <algorithm>

namespace vexa {
namespace {

StateMakers& registered() {
    static StateMakers makers;
    return makers;
}

}  // namespace

std::unique_ptr<GameState> StateMakers::makeStory(int chapter) const {
    return story ? story(std::clamp(chapter, 0, 5)) : nullptr;
}

std::unique_ptr<GameState> StateMakers::makeStage(GameContext& context, const std::string& stageName) const {
    return stage ? stage(context, stageName) : nullptr;
}

void setStateMakers(StateMakers makers) {
    // The set is assigned in place, so a reference taken earlier from stateMakers() sees the new
    // makers.
    registered() = std::move(makers);
}

const StateMakers& stateMakers() {
    return registered();
}

}  // namespace vexa
