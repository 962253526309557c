// The frames of a crash: captured from the failing thread, then given their modules, symbols,
// files and lines for the report.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa {

// One frame of the report.
struct CrashFrame {
    uintptr_t pc = 0;            // program counter (a return address below frame 0)
    char module[260] = "?";      // the module's file name without folder, "?" when none
    uintptr_t base = 0;          // the module's base address, 0 when none
    char symbol[512] = "";       // the function's name, demangled; empty when unknown
    uintptr_t displacement = 0;  // pc - the function's start
    char file[260] = "";         // source file without folder, empty when unknown
    int line = 0;                // source line, 0 when unknown
};

// Called once when the crash handler is installed: the first capture loads the unwinder.
void prepareCrashFrames();

// Captures up to max program counters of the calling thread. With a signal's context, frame 0
// is the faulting instruction and the handler's own frames are left out; without one, frame 0
// is the caller of this function. Safe in a signal handler.
int captureCrashFrames(const void* context, uintptr_t* pcs, int max);

// The module holding address: its file name without folder and its base; "?" and 0 when none.
void crashModuleOf(uintptr_t address, char* name, size_t nameSize, uintptr_t& base);

// Fills the frames' modules, symbols, files and lines, best effort, within the report's lookup
// budget (runCrashLookups). Frames it did not reach keep "?" and no symbol.
void describeCrashFrames(CrashFrame* frames, int count);

}  // namespace vexa
