// Developer switches that more than one character step reads, each read once per run.
#pragma once

namespace vexa::gameplay {

bool footLiftOff();    // VEXA_NO_FOOT_LIFT: no foot lift, no drawn-pose cross-fade
bool corpseTraceOn();  // VEXA_TRACE_CORPSE
bool blowTraceOn();    // VEXA_TRACE_EHIT: the enemies' "ehit: ..." and the heroes' "hhit: ..." lines

}  // namespace vexa::gameplay
