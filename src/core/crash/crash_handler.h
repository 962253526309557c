// The crash handler: a fault, abort(), std::terminate or a pure virtual call gets one report in
// the log (the crash line, the frames, the dump line) and a dump file, and the process ends.
#pragma once

#include "platform/crash_signals.h"

#include <cstdint>
#include <string_view>

namespace vexa {

// Stores the dump path ("crash.dmp" when null; cut to 259 characters) and installs, in this
// order, the fault handler, the terminate handler, the abort handler and the pure-call handler.
// Game threads other than the caller each hold a ThreadCrashStack (platform/crash_signals.h).
void installCrashHandler(const char* dumpPath);

// With VEXA_CRASH_TEST set to a number other than 0 (as atoi reads it): logs
// "VEXA_CRASH_TEST: crashing on purpose" and writes to address 0.
void crashTestIfAsked();

// The report: from fault when there is one and no message, else the message ("?" when none),
// with the frames of fault's context or of the caller. Only the first call of the process
// reports; it returns false for every later one.
bool crashReport(const CrashFault* fault, const char* message);

// "crash: " and text, through the crash-time log writer.
void crashLine(std::string_view text);

// The module holding an address: file name without folder and base; "?" and 0 when none.
struct ModuleOfAddress {
    char name[260];  // file name without folder
    uintptr_t base;  // the module's base address
};
ModuleOfAddress moduleOfAddress(uintptr_t address);

// The name of an exception code ("access violation" ...; "exception" for codes not listed).
const char* exceptionName(uint32_t code);

}  // namespace vexa
