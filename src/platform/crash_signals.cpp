#include "platform/crash_signals.h"

#include "platform/crash_frames.h"
#include "platform/file_trace.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace vexa {
namespace {

constexpr size_t kAltStackSize = 256 * 1024;  // symbol lookups and demangling run on it
constexpr long kLookupBudgetMs = 3000;        // symbols, files and lines of the frames
constexpr long kReportBudgetMs = 12000;       // the whole report, lines at 100 ms each included
constexpr long kWaitBudgetMs = 15000;         // a second failing thread waits this long
constexpr uintptr_t kGuardSlackBelow = 1024 * 1024;  // the main stack's gap below its limit
constexpr uintptr_t kGuardSlackAbove = 64 * 1024;

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

CrashSignalHandler faultHandler = nullptr;
CrashSignalHandler abortHandler = nullptr;

std::atomic<long> reporterThread{0};    // kernel id of the reporting thread, 0 before
std::atomic<bool> lookupsRunning{false};
sigjmp_buf lookupJump;                  // where a cut lookup resumes
int reportEndSignal = 0;
int reportExitCode = 3;
timespec reportStart{};

thread_local uintptr_t stackLow = 0;    // this thread's stack, when known
thread_local uintptr_t stackGuardSize = 0;
thread_local bool hasCrashStack = false;

long currentThread() { return ::syscall(SYS_gettid); }

long millisecondsSince(const timespec& start) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

void armReportTimer(long milliseconds) {
    itimerval timer{};
    timer.it_value.tv_sec = milliseconds / 1000;
    timer.it_value.tv_usec = (milliseconds % 1000) * 1000 + 1;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

[[noreturn]] void finishReportNow() {
    if (reportEndSignal != 0) {
        endWithSignal(reportEndSignal);
    }
    endProcessNow(reportExitCode);
}

void rememberThreadStack() {
    pthread_attr_t attr;
    if (::pthread_getattr_np(::pthread_self(), &attr) != 0) {
        return;
    }
    void* low = nullptr;
    size_t size = 0;
    size_t guard = 0;
    if (::pthread_attr_getstack(&attr, &low, &size) == 0) {
        stackLow = uintptr_t(low);
    }
    if (::pthread_attr_getguardsize(&attr, &guard) == 0) {
        stackGuardSize = guard;
    }
    ::pthread_attr_destroy(&attr);
}

// A SIGSEGV address in the guard below this thread's stack (or the main stack's gap below its
// limit) is a stack overflow; so is one right at the stack pointer, where only a guard page can
// fault (a stack whose bounds are not known, or an unlimited main stack).
bool inStackGuard(uintptr_t address, uintptr_t stackPointer) {
    if (stackPointer != 0 && address <= stackPointer + kGuardSlackAbove && address + kGuardSlackAbove >= stackPointer) {
        return true;
    }
    if (stackLow == 0) {
        return false;
    }
    const uintptr_t below = stackGuardSize > kGuardSlackBelow ? stackGuardSize : kGuardSlackBelow;
    return address + below >= stackLow && address < stackLow + kGuardSlackAbove;
}

uintptr_t stackPointerOf(const ucontext_t* context) {
#if defined(__x86_64__)
    return uintptr_t(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return uintptr_t(context->uc_mcontext.sp);
#else
    (void)context;
    return 0;
#endif
}

int accessOf(const ucontext_t* context) {
#if defined(__x86_64__)
    const greg_t error = context->uc_mcontext.gregs[REG_ERR];
    if (error & 0x10) {
        return 8;
    }
    return (error & 0x2) ? 1 : 0;
#else
    (void)context;
    return 0;
#endif
}

uintptr_t instructionOf(const ucontext_t* context) {
#if defined(__x86_64__)
    return uintptr_t(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(context->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void onFatalSignal(int signal, siginfo_t* info, void* context) {
    if (reporterThread.load() == currentThread()) {
        // A fault inside the report itself: a lookup is cut short, anything else ends it.
        if (lookupsRunning.exchange(false)) {
            ::siglongjmp(lookupJump, 1);
        }
        finishReportNow();
    }
    const auto* machine = static_cast<const ucontext_t*>(context);
    CrashFault fault;
    fault.signal = signal;
    fault.signalCode = info->si_code;
    fault.context = context;
    fault.address = instructionOf(machine);
    fault.target = uintptr_t(info->si_addr);
    const bool overflow = signal == SIGSEGV && inStackGuard(fault.target, stackPointerOf(machine));
    fault.code = crashCodeOfSignal(signal, info->si_code, overflow);
    if (signal == SIGSEGV && !overflow) {
        fault.access = accessOf(machine);
    }
    CrashSignalHandler handler = signal == SIGABRT ? abortHandler : faultHandler;
    if (handler) {
        handler(fault);
    }
    endWithSignal(signal);
}

void onReportTimer(int, siginfo_t*, void*) {
    const long reporter = reporterThread.load();
    if (reporter != currentThread()) {
        ::syscall(SYS_tgkill, ::getpid(), reporter, SIGALRM);
        return;
    }
    if (lookupsRunning.exchange(false)) {
        ::siglongjmp(lookupJump, 1);
    }
    finishReportNow();
}

void installHandler(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    // NODEFER: a fault inside the report comes back to the handler, which cuts it short.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    ::sigaction(signal, &action, nullptr);
}

void giveThisThreadACrashStack() {
    // Once, for the first thread that installs the handlers, for the life of the process: built
    // in static storage and never destroyed, so there is no heap block whose only pointer the
    // optimiser may drop (a leak check reported one).
    alignas(ThreadCrashStack) static unsigned char mainStack[sizeof(ThreadCrashStack)];
    static std::atomic<bool> built{false};
    if (!hasCrashStack && !built.exchange(true)) {
        new (mainStack) ThreadCrashStack;
    }
}

}  // namespace

uint32_t crashCodeOfSignal(int signal, int signalCode, bool inStackGuardArea) {
    switch (signal) {
    case SIGSEGV: return inStackGuardArea ? 0xC00000FDu : 0xC0000005u;
    case SIGBUS: return signalCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGILL: return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? 0xC0000096u : 0xC000001Du;
    case SIGTRAP: return 0x80000003u;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTINV: return 0xC0000090u;
        case FPE_FLTSUB: return 0xC000008Cu;
        default: return 0xC0000090u;
        }
    default: return 0;
    }
}

void installFaultSignals(CrashSignalHandler handler) {
    prepareCrashFrames();
    giveThisThreadACrashStack();
    faultHandler = handler;
    for (int signal : kFaultSignals) {
        installHandler(signal, onFatalSignal);
    }
}

void installAbortSignal(CrashSignalHandler handler) {
    giveThisThreadACrashStack();
    abortHandler = handler;
    installHandler(SIGABRT, onFatalSignal);
}

void beginCrashReport(int endSignal, int exitCode) {
    reportEndSignal = endSignal;
    reportExitCode = exitCode;
    reporterThread.store(currentThread());
    fileTraceMuteThread();
    ::clock_gettime(CLOCK_MONOTONIC, &reportStart);
    struct sigaction action {};
    action.sa_sigaction = onReportTimer;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigaction(SIGALRM, &action, nullptr);
    // Library threads often block SIGALRM; the reporting thread must see its own timer.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    armReportTimer(kReportBudgetMs);
}

bool runCrashLookups(void (*work)(void*), void* data) {
    const long left = kReportBudgetMs - millisecondsSince(reportStart);
    armReportTimer(left < kLookupBudgetMs ? (left > 1 ? left : 1) : kLookupBudgetMs);
    volatile bool finished = false;
    if (sigsetjmp(lookupJump, 1) == 0) {
        lookupsRunning.store(true);
        work(data);
        lookupsRunning.store(false);
        finished = true;
    }
    const long remaining = kReportBudgetMs - millisecondsSince(reportStart);
    if (remaining <= 0) {
        finishReportNow();
    }
    armReportTimer(remaining);
    return finished;
}

void waitForCrashReport() {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (millisecondsSince(start) < kWaitBudgetMs) {
        timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

void endWithSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), currentThread(), signal);
    ::_exit(128 + signal);  // only when the signal did not end the process
}

void endProcessNow(int code) { ::_exit(code); }

ThreadCrashStack::ThreadCrashStack() {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    size = kAltStackSize + page;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        size = 0;
        return;
    }
    memory = mapped;
    ::mprotect(memory, page, PROT_NONE);  // an overflow of the handler itself faults, not corrupts
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = kAltStackSize;
    stack_t old{};
    ::sigaltstack(&stack, &old);
    previous = old.ss_sp;
    previousSize = old.ss_size;
    previousFlags = old.ss_flags;
    rememberThreadStack();
    hasCrashStack = true;
}

ThreadCrashStack::~ThreadCrashStack() {
    if (!memory) {
        return;
    }
    stack_t old{};
    old.ss_sp = previous;
    old.ss_size = previousSize;
    old.ss_flags = (previousFlags & SS_DISABLE) ? SS_DISABLE : 0;
    if (!old.ss_sp) {
        old.ss_flags = SS_DISABLE;
    }
    ::sigaltstack(&old, nullptr);
    ::munmap(memory, size);
    stackLow = stackGuardSize = 0;
    hasCrashStack = false;
}

}  // namespace vexa
