/*
 * Passes SDL's performance counter and its ticks per second straight through.
 */
#include "core/timing/perf_counter.h"

#include <SDL.h>

namespace vexa {

uint64_t perfCounter() {
    return SDL_GetPerformanceCounter();
}

uint64_t perfFrequency() {
    return SDL_GetPerformanceFrequency();
}

}  // namespace vexa
