// The system's side of the crash handler: fatal signals and their exception codes, alternate
// signal stacks, the time bound of the report and the end of the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa {

// A fatal signal as the crash report sees it.
struct CrashFault {
    uint32_t code = 0;              // exception code mapped from the signal and its code
    uintptr_t address = 0;          // the faulting instruction
    int access = -1;                // memory faults: 0 reading, 1 writing, 8 executing; else -1
    uintptr_t target = 0;           // the address touched
    int signal = 0;
    int signalCode = 0;             // the signal's si_code
    const void* context = nullptr;  // the signal's machine context (registers)
};

using CrashSignalHandler = void (*)(const CrashFault& fault);

// The exception code of a signal and its si_code; inStackGuard marks a SIGSEGV whose address
// lies in the thread's stack guard (a stack overflow).
uint32_t crashCodeOfSignal(int signal, int signalCode, bool inStackGuard);

// Installs handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGTRAP, run on the alternate stack,
// gives the calling thread its alternate stack and prepares the frame capture (whose first use
// loads a library and allocates).
void installFaultSignals(CrashSignalHandler handler);
// Installs handler for SIGABRT, on the alternate stack too.
void installAbortSignal(CrashSignalHandler handler);

// Starts the one report of the process on this thread: its file calls leave the file trace
// alone, and the report is bounded in time. When the bound passes, the process ends the way
// the report would have ended it: with endSignal's default action, or exit code exitCode when
// endSignal is 0.
void beginCrashReport(int endSignal, int exitCode);
// Runs work(data) within the report's budget for symbol and line lookups (they allocate and
// may block when the crash left a lock taken). False when the budget ran out, or a fault hit,
// before work returned: work keeps its own progress in data.
bool runCrashLookups(void (*work)(void*), void* data);
// A second failing thread waits here while the first reports; returns after the bound.
void waitForCrashReport();

// Ends the process the way an unhandled fault ends it: the signal's default action.
[[noreturn]] void endWithSignal(int signal);
// Ends the process at once with code, without exit-time handlers.
[[noreturn]] void endProcessNow(int code);

// An alternate signal stack for the calling thread, so a stack overflow on it can still be
// reported. Every thread the game starts holds one for its whole life (a local at the top of
// the thread's function); installFaultSignals gives the main thread its own.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();  // gives the thread back the stack it had before
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* memory = nullptr;        // the mapping, a guard page first
    size_t size = 0;               // bytes mapped
    void* previous = nullptr;      // the thread's alternate stack before this one
    size_t previousSize = 0;
    int previousFlags = 0;
};

}  // namespace vexa
