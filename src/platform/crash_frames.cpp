#include "platform/crash_frames.h"

#include "platform/crash_signals.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(VEXA_HAVE_LIBDW)
#include <elfutils/libdwfl.h>
#endif

namespace vexa {
namespace {

constexpr int kRawFrames = 128;  // the handler's own frames come first, then the failing ones

uintptr_t contextInstruction(const void* context) {
#if defined(__x86_64__)
    return uintptr_t(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void copyText(char* to, size_t size, const char* from) {
    if (size == 0) {
        return;
    }
    size_t n = 0;
    for (; from && from[n] && n + 1 < size; ++n) {
        to[n] = from[n];
    }
    to[n] = '\0';
}

const char* afterLastSlash(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The name as written in the source: demangled when it is a C++ name (this allocates).
void copySymbol(char* to, size_t size, const char* mangled) {
    int status = -1;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    copyText(to, size, status == 0 && plain ? plain : mangled);
    std::free(plain);
}

// The address to look a frame's line up at: a return address points after the call.
uintptr_t lookupAddress(const CrashFrame* frames, int index) {
    return index == 0 ? frames[index].pc : frames[index].pc - 1;
}

struct Lookup {
    CrashFrame* frames = nullptr;
    int count = 0;
    int modules = 0;  // frames whose module is known
    int symbols = 0;  // frames whose symbol lookup is done
};

void lookUpModules(Lookup& lookup) {
    for (; lookup.modules < lookup.count; ++lookup.modules) {
        CrashFrame& frame = lookup.frames[lookup.modules];
        crashModuleOf(frame.pc, frame.module, sizeof frame.module, frame.base);
    }
}

void symbolFromLoader(CrashFrame& frame, uintptr_t address) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname && info.dli_saddr) {
        copySymbol(frame.symbol, sizeof frame.symbol, info.dli_sname);
        frame.displacement = frame.pc - uintptr_t(info.dli_saddr);
    }
}

#if defined(VEXA_HAVE_LIBDW)
// Only the debug information inside the modules themselves: no search of other folders, and
// never a download.
int noSeparateDebugInfo(Dwfl_Module*, void**, const char*, Dwarf_Addr, const char*, const char*,
                        GElf_Word, char**) {
    return -1;
}

char* debugInfoPath = nullptr;
const Dwfl_Callbacks kCallbacks = {dwfl_linux_proc_find_elf, noSeparateDebugInfo, nullptr, &debugInfoPath};

void symbolFromDebugInfo(Dwfl* dwfl, CrashFrame& frame, uintptr_t address) {
    Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, address) : nullptr;
    if (!module) {
        symbolFromLoader(frame, address);
        return;
    }
    GElf_Off offset = 0;
    GElf_Sym symbol{};
    const char* name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
    if (name) {
        copySymbol(frame.symbol, sizeof frame.symbol, name);
        frame.displacement = offset + (frame.pc - address);
    } else {
        symbolFromLoader(frame, address);
    }
    // Only an address inside a compilation unit has a line: the nearest record of another
    // unit would name the wrong file.
    Dwarf_Addr bias = 0;
    if (!dwfl_module_addrdie(module, address, &bias)) {
        return;
    }
    Dwfl_Line* line = dwfl_module_getsrc(module, address);
    int lineNumber = 0;
    const char* file = line ? dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr) : nullptr;
    if (file && lineNumber > 0) {
        copyText(frame.file, sizeof frame.file, afterLastSlash(file));
        frame.line = lineNumber;
    }
}

void lookUpSymbols(Lookup& lookup) {
    Dwfl* dwfl = dwfl_begin(&kCallbacks);
    if (dwfl && (dwfl_linux_proc_report(dwfl, ::getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0)) {
        dwfl_end(dwfl);
        dwfl = nullptr;
    }
    for (; lookup.symbols < lookup.count; ++lookup.symbols) {
        symbolFromDebugInfo(dwfl, lookup.frames[lookup.symbols], lookupAddress(lookup.frames, lookup.symbols));
    }
    if (dwfl) {
        dwfl_end(dwfl);
    }
}
#else
void lookUpSymbols(Lookup& lookup) {
    for (; lookup.symbols < lookup.count; ++lookup.symbols) {
        symbolFromLoader(lookup.frames[lookup.symbols], lookupAddress(lookup.frames, lookup.symbols));
    }
}
#endif

void lookUpFrames(void* data) {
    Lookup& lookup = *static_cast<Lookup*>(data);
    lookUpModules(lookup);
    lookUpSymbols(lookup);
}

char executableName[260] = "?";  // the module name of the executable, when the loader has none

}  // namespace

void prepareCrashFrames() {
    void* frames[4];
    ::backtrace(frames, 4);
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = '\0';
        copyText(executableName, sizeof executableName, afterLastSlash(path));
    }
}

__attribute__((noinline)) int captureCrashFrames(const void* context, uintptr_t* pcs, int max) {
    void* raw[kRawFrames];
    const int n = ::backtrace(raw, kRawFrames);
    int first = 1;  // without a context, this function's own frame is left out
    if (context) {
        const uintptr_t pc = contextInstruction(context);
        first = -1;
        for (int i = 0; i < n && first < 0; ++i) {
            if (uintptr_t(raw[i]) == pc) {
                first = i;
            }
        }
        if (first < 0) {
            // The unwinder did not get past the signal frame: the faulting instruction alone.
            pcs[0] = pc;
            return max > 0 ? 1 : 0;
        }
    }
    int count = 0;
    for (int i = first; i < n && count < max; ++i) {
        pcs[count++] = uintptr_t(raw[i]);
    }
    return count;
}

void crashModuleOf(uintptr_t address, char* name, size_t nameSize, uintptr_t& base) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(address), &info) == 0) {
        copyText(name, nameSize, "?");
        base = 0;
        return;
    }
    const char* file = info.dli_fname && info.dli_fname[0] ? afterLastSlash(info.dli_fname) : executableName;
    copyText(name, nameSize, file);
    base = uintptr_t(info.dli_fbase);
}

void describeCrashFrames(CrashFrame* frames, int count) {
    Lookup lookup;
    lookup.frames = frames;
    lookup.count = count;
    runCrashLookups(lookUpFrames, &lookup);
}

}  // namespace vexa
