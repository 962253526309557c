// The hero's trace switches, each an environment variable read once per run.
#pragma once

namespace vexa::gameplay {

struct HeroTraceSwitches {
    bool headTurn = false;  // VEXA_TRACE_HTURN: one "hturn: ..." line a step
    bool jump = false;      // VEXA_TRACE_JUMP: the jump's "jumptrace: ..." lines
    bool feetXz = false;    // VEXA_TRACE_FEETXZ
    bool heroY = false;     // VEXA_TRACE_HEROY
};

const HeroTraceSwitches& heroTraces();

// Reads the switches again; for tests that run cases with and without a trace in one process.
void rereadHeroTracesForTests();

}  // namespace vexa::gameplay
