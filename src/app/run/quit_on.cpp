/*
 * Splits a list such as "menu@2,game" into names with counts, then counts each state switch and
 * reports when an entry is reached.
 */
#include "app/run/quit_on.h"

#include <cstdlib>

namespace vexa {

QuitOn::QuitOn(const char* value) {
    if (value == nullptr) {
        return;
    }
    active_ = true;
    // The added comma closes the last entry like the others. Spaces are kept, so " game" does not
    // match "game".
    const std::string list = std::string(value) + ",";
    size_t start = 0;
    for (size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', start)) {
        const std::string entry = list.substr(start, comma - start);
        start = comma + 1;
        const size_t at = entry.find('@');
        if (at == std::string::npos) {
            entries_.push_back({entry, 1});
        } else {
            // Text after the "@" that is no number counts as 0: the first entry matches.
            entries_.push_back({entry.substr(0, at), std::atoi(entry.c_str() + at + 1)});
        }
    }
}

int QuitOn::enter(const std::string& stateName) {
    if (!active_) {
        return 0;
    }
    const int count = ++counts_[stateName];
    for (const Entry& entry : entries_) {
        // "menu@2" matches the second entry into menu and later ones too.
        if (entry.name == stateName && count >= entry.times) {
            return count;
        }
    }
    return 0;
}

}  // namespace vexa
