#include "core/crash/crash_handler.h"

#include "core/base/log.h"
#include "platform/crash_dump.h"
#include "platform/crash_frames.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vexa {
namespace {

constexpr int kMaxFrames = 40;
constexpr int kEndCode = 3;
const char* const kTerminateMessage = "std::terminate (an exception nobody caught, or a noexcept function threw)";

struct ExceptionName {
    uint32_t code;
    const char* name;
};

const ExceptionName kExceptionNames[] = {
    {0x80000002u, "misaligned data"},
    {0xC0000005u, "access violation"},
    {0xC0000006u, "in-page error (the file could not be read: a disk or network drive)"},
    {0xC000001Du, "illegal instruction (a CPU without an instruction the code uses?)"},
    {0xC000008Cu, "array bounds exceeded"},
    {0xC000008Eu, "float division by zero"},
    {0xC0000094u, "integer division by zero"},
    {0xC0000096u, "privileged instruction"},
    {0xC00000FDu, "stack overflow"},
    {0xC0000409u, "stack buffer overrun / fast fail"},
    {0xC0000417u, "invalid CRT parameter"},
    {0xE06D7363u, "C++ exception not caught"},
};

std::atomic<bool> reported{false};
bool installed = false;
char dumpPath[260] = "crash.dmp";

// Everything the report writes is formatted into these, made before any crash: a handler
// that allocates can deadlock when the crash happened inside the allocator.
char textBuffer[1024];
char lineBuffer[1100];
uintptr_t framePcs[kMaxFrames];
CrashFrame frames[kMaxFrames];

// Formats into a fixed buffer, cut when too long; never allocates.
template <typename... Args>
std::string_view formatInto(char* buffer, size_t size, fmt::format_string<Args...> format, Args&&... args) {
    const auto result = fmt::format_to_n(buffer, size - 1, format, std::forward<Args>(args)...);
    const size_t n = result.size < size - 1 ? result.size : size - 1;
    buffer[n] = '\0';
    return std::string_view(buffer, n);
}

void writeFaultLine(const CrashFault& fault) {
    const ModuleOfAddress module = moduleOfAddress(fault.address);
    char detail[64] = "";
    if (fault.code == 0xC0000005u && fault.access >= 0) {
        const char* verb = fault.access == 1 ? "writing" : fault.access == 8 ? "executing" : "reading";
        formatInto(detail, sizeof detail, ", {} address 0x{:X}", verb, fault.target);
    }
    crashLine(formatInto(textBuffer, sizeof textBuffer, "{} (0x{:08X}) in {}+0x{:X}{}", exceptionName(fault.code),
                         fault.code, module.name, fault.address - module.base, detail));
}

void writeFrames(int count) {
    for (int i = 0; i < count; ++i) {
        frames[i] = CrashFrame();
        frames[i].pc = framePcs[i];
    }
    describeCrashFrames(frames, count);
    for (int i = 0; i < count; ++i) {
        const CrashFrame& frame = frames[i];
        char symbol[900] = "";
        if (frame.symbol[0] && frame.file[0]) {
            formatInto(symbol, sizeof symbol, " {}+0x{:X} ({}:{})", frame.symbol, frame.displacement, frame.file,
                       frame.line);
        } else if (frame.symbol[0]) {
            formatInto(symbol, sizeof symbol, " {}+0x{:X}", frame.symbol, frame.displacement);
        }
        crashLine(formatInto(textBuffer, sizeof textBuffer, "  #{:<2} {}+0x{:X}{}", i, frame.module,
                             frame.pc - frame.base, symbol));
    }
}

void writeDump(const CrashFault* fault) {
    switch (writeCrashDump(dumpPath, fault)) {
    case CrashDumpResult::Written: crashLine(formatInto(textBuffer, sizeof textBuffer, "minidump {}", dumpPath)); break;
    case CrashDumpResult::Failed: crashLine("no minidump"); break;
    case CrashDumpResult::NotCreated: break;
    }
}

// endSignal: the signal whose default action ends the process after the report, 0 for exit 3.
__attribute__((noinline)) bool report(const CrashFault* fault, const char* message, int endSignal) {
    if (reported.exchange(true)) {
        return false;
    }
    beginCrashReport(endSignal, kEndCode);
    if (fault && !message) {
        writeFaultLine(*fault);
    } else {
        crashLine(message ? message : "?");
    }
    // Without a fault the frames start here, the report's own.
    writeFrames(captureCrashFrames(fault ? fault->context : nullptr, framePcs, kMaxFrames));
    writeDump(fault);
    return true;
}

// The handlers that end the process with exit code 3 once the report is written (or, on a
// second failing thread, once the first thread's report had its time).
[[noreturn]] void endAfterReport(const CrashFault* fault, const char* message) {
    if (!report(fault, message, 0)) {
        waitForCrashReport();
    }
    endProcessNow(kEndCode);
}

void onFault(const CrashFault& fault) {
    if (!report(&fault, nullptr, fault.signal)) {
        waitForCrashReport();
    }
    // As after an unhandled exception: the system's own handling ends the process.
    endWithSignal(fault.signal);
}

void onAbort(const CrashFault& fault) { endAfterReport(&fault, "abort()"); }

void onTerminate() { endAfterReport(nullptr, kTerminateMessage); }

// A write to address 0 that the compiler and the sanitizers leave as it is.
__attribute__((noinline, no_sanitize("address", "undefined"))) void writeToAddressZero() {
    volatile int* volatile target = nullptr;
    *target = 0;
}

}  // namespace

const char* exceptionName(uint32_t code) {
    for (const ExceptionName& entry : kExceptionNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "exception";
}

ModuleOfAddress moduleOfAddress(uintptr_t address) {
    ModuleOfAddress module{};
    crashModuleOf(address, module.name, sizeof module.name, module.base);
    return module;
}

void crashLine(std::string_view text) {
    logCrashLine(formatInto(lineBuffer, sizeof lineBuffer, "crash: {}", text));
}

bool crashReport(const CrashFault* fault, const char* message) {
    return report(fault, message, fault && !message ? fault->signal : 0);
}

void installCrashHandler(const char* path) {
    if (path) {
        std::strncpy(dumpPath, path, sizeof dumpPath - 1);
        dumpPath[sizeof dumpPath - 1] = '\0';
    }
    installFaultSignals(onFault);
    std::set_terminate(onTerminate);
    installAbortSignal(onAbort);
    installed = true;  // the pure-call handler below
}

void crashTestIfAsked() {
    const char* value = std::getenv("VEXA_CRASH_TEST");
    if (value && std::atoi(value) != 0) {
        logInfo("VEXA_CRASH_TEST: crashing on purpose");
        writeToAddressZero();
    }
}

}  // namespace vexa

// The run-time library calls this for a pure virtual call; ours reports it once the crash
// handler is installed, and otherwise does what the library's own does.
extern "C" void __cxa_pure_virtual() {
    if (vexa::installed) {
        vexa::endAfterReport(nullptr, "pure virtual function called");
    }
    std::fputs("pure virtual method called\n", stderr);
    std::terminate();
}
