// Scripted input: keys, pad buttons, raw buttons and hat directions held for a number of
// updates, from VEXA_KEYS and from the menu script.
#include "core/base/log.h"
#include "io/input/input.h"
#include "io/input/input_names.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace vexa {

namespace {

// The integer at the start of text, read the way atoi reads it, kept within 32 bits.
int32_t leadingInt(const std::string& text) {
    // Without leading digits strtoll gives 0, and it stops at the first character that is no
    // digit: "30:A:5" gives 30, "abc" gives 0 and "3000000000" is held at 2147483647.
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
}

// The event code for a kind and name, or -1 when the name is not one of that kind's.
int scriptedCode(int kind, const std::string& name) {
    switch (kind) {
    case ScriptedKey: {
        // SDL answers 0 for a name it doesn't know, which becomes -1 here so that all kinds fail
        // alike.
        const int code = int(SDL_GetScancodeFromName(name.c_str()));
        return code > 0 ? code : -1;
    }
    case ScriptedPad:
        return padButtonFromName(name);
    case ScriptedRaw: {
        // Demanding a digit first shuts out signs and blanks, so n can't be negative and only the
        // upper bound needs a test: "31" passes, "32" gives -1.
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) return -1;
        const long long n = std::strtoll(name.c_str(), nullptr, 10);
        return n < 32 ? int(n) : -1;
    }
    default:
        if (name == "up") return SDL_HAT_UP;
        if (name == "right") return SDL_HAT_RIGHT;
        if (name == "down") return SDL_HAT_DOWN;
        if (name == "left") return SDL_HAT_LEFT;
        return -1;
    }
}

// An unknown kind gives -1, which must not reach scriptedCode: its default branch would take it
// for a hat.
int scriptedKind(const std::string& kind) {
    if (kind == "key") return ScriptedKey;
    if (kind == "pad") return ScriptedPad;
    if (kind == "raw") return ScriptedRaw;
    if (kind == "hat") return ScriptedHat;
    return -1;
}

}  // namespace

bool Input::addScriptedEvent(std::string_view text) {
    // Splitting at the first and last colon lets the name hold colons itself. "key:A:30" gives
    // kind key, name A and 30 frames; text with fewer than two colons is refused.
    const size_t first = text.find(':');
    const size_t last = text.rfind(':');
    if (first == std::string_view::npos || first == last) return false;
    const std::string kindText(text.substr(0, first));
    const std::string name(text.substr(first + 1, last - first - 1));
    const int32_t frames = leadingInt(std::string(text.substr(last + 1)));

    const int kind = scriptedKind(kindText);
    const int code = kind < 0 ? -1 : scriptedCode(kind, name);
    if (code < 0) {
        logWarn("input: scripted '{}': no such {}", text, kindText);
        return false;
    }
    // The event starts at the next frame count unless readScriptedKeys then overwrites firstFrame.
    scriptedEvents.push_back({kind, code, frameCounter + 1, frames});
    logInfo("input: scripted {} {} held {} frames", kindText, name, frames);
    return true;
}

void Input::readScriptedKeys() {
    const char* value = std::getenv("VEXA_KEYS");
    if (!value) return;
    const std::string list = value;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;

        const size_t first = item.find(':');
        const size_t last = item.rfind(':');
        if (first == std::string::npos || first == last) continue;
        std::string what = item.substr(first + 1, last - first - 1);
        // Items read start:what:frames. "60:raw.3:10" becomes "raw:3:10" and "60:A:10" becomes
        // "key:A:10", both starting at 60. The size test ensures that index 3 exists.
        const bool device = what.size() >= 4 && (what.rfind("pad.", 0) == 0 || what.rfind("raw.", 0) == 0 || what.rfind("hat.", 0) == 0);
        if (device)
            what[3] = ':';
        else
            what = "key:" + what;
        // back() is this item's event only because a successful call has just appended it; after a
        // refusal it would be an earlier one, or none.
        if (addScriptedEvent(what + ":" + item.substr(last + 1))) scriptedEvents.back().firstFrame = leadingInt(item);
    }
}

}  // namespace vexa
