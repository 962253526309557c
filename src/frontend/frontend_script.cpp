/*
 * Feeds scripted menu actions to a screen, one call of next per frame. load splits the variable
 * into a list and rewinds it, and next walks that list and turns waits into silent frames.
 */
#include "frontend/frontend_script.h"

#include "core/base/log.h"

#include <cstdlib>

namespace vexa::frontend {

void FrontendScript::load(const char* variable) {
    actions.clear();
    nextAction = 0;
    wait = 0;
    const char* value = std::getenv(variable);
    if (value == nullptr) {
        return;
    }
    const std::string text = value;
    size_t start = 0;
    // A piece ends at a comma or at the end of the text: "up,,wait:3," gives "up" and "wait:3".
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        if (comma > start) {
            actions.push_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    logInfo("frontend: script with {} actions", actions.size());
}

std::string FrontendScript::next() {
    if (wait >= 1) {
        --wait;
        return "";
    }
    while (nextAction < actions.size()) {
        const std::string& action = actions[nextAction++];
        if (action.rfind("wait:", 0) != 0) {
            return action;
        }
        // The frame that reads the wait is its first; a wait below 1 costs no frame at all.
        const int frames = std::atoi(action.c_str() + 5);
        // With "wait:3" this call returns "" and leaves wait at 2, which silences the next two
        // calls; the action after it comes on the fourth.
        if (frames >= 1) {
            wait = frames - 1;
            return "";
        }
    }
    return "";
}

}  // namespace vexa::frontend
