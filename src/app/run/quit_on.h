// VEXA_QUIT_ON: end the run when a switch enters a named state for the n-th time ("menu@2").
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vexa {

class QuitOn {
public:
    // The variable's value; null (unset) switches the check off.
    explicit QuitOn(const char* value);

    bool active() const { return active_; }
    // Counts a switch into the named state; the count when an entry matches, else 0.
    int enter(const std::string& stateName);

private:
    struct Entry {
        std::string name;
        int times = 1;  // the count at which the entry matches
    };

    bool active_ = false;
    std::vector<Entry> entries_;
    std::map<std::string, int> counts_;  // switches into each state name so far
};

}  // namespace vexa
