// The blow trace switch, shared by the enemies' blows and the heroes' hits so both read it once.
#include "core/base/env_switch.h"
#include "gameplay/characters/character_switches.h"

namespace vexa::gameplay {

bool blowTraceOn() {
    static EnvSwitch on("VEXA_TRACE_EHIT");
    return on.set();
}

}  // namespace vexa::gameplay
