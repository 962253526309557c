/*
 * Turns environment variables into the numbers and yes/no answers the autoplay bot asks for, with
 * each accessor keeping its own EnvSwitch as a function-local static that is built on the first
 * call.
 */
#include "gameplay/autoplay/autoplay_switches.h"

#include "core/base/env_switch.h"

#include <cstdlib>
#include <string>

namespace vexa::gameplay {

namespace {

// A decimal number of seconds; 0 when unset or unreadable.
float seconds(EnvSwitch& sw) {
    const std::optional<std::string> text = sw.value();
    // strtof reads a leading number and ignores what follows, so "2.5s" gives 2.5 and "abc" gives
    // 0.
    return text ? std::strtof(text->c_str(), nullptr) : 0.0f;
}

}  // namespace

float autoplayWarpPeriod() {
    static EnvSwitch sw("VEXA_AUTOPLAY_WARP");
    return seconds(sw);
}

float autoplayLingerTime() {
    static EnvSwitch sw("VEXA_AUTOPLAY_LINGER");
    return seconds(sw);
}

bool autoplayOtherWay() {
    static EnvSwitch sw("VEXA_AUTOPLAY_WAY");
    const std::optional<std::string> text = sw.value();
    return text && std::atoi(text->c_str()) == 1;
}

bool autoplayHolds() {
    static EnvSwitch sw("VEXA_AUTOHOLD");
    return sw.set();
}

bool autoplayThrows() {
    static EnvSwitch sw("VEXA_AUTOHOLD");
    const std::optional<std::string> text = sw.value();
    return text && *text == "throw";
}

bool autoplayGod() {
    static EnvSwitch sw("VEXA_GOD");
    return sw.set();
}

}  // namespace vexa::gameplay
