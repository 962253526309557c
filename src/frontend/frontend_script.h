// FrontendScript: menu actions pressed in the place of a player, a comma list read from an
// environment variable ("wait:n" keeps the script silent for n frames).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vexa::frontend {

struct FrontendScript {
    // Empties the script and reads the variable: its comma-separated pieces, empty ones dropped,
    // become the actions. Logs their number only when the variable is set.
    void load(const char* variable);
    // The action for this frame, or "".
    std::string next();

    std::vector<std::string> actions;  // in order, untrimmed
    size_t nextAction = 0;             // index of the next action to hand out
    int wait = 0;                      // frames still to wait before it
};

}  // namespace vexa::frontend
