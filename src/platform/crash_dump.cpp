/*
 * Writes a plain text dump of the calling thread: the signal, registers, the top of the stack and
 * the loaded modules. writeCrashDump opens the file and passes one DumpWriter through the sections
 * in turn; its buffer is a fixed array inside the object, so formatting needs no heap. The stack
 * section starts from the stack pointer that the register section returns. A failed write is
 * remembered by the writer and decides the result at the end.
 */
#include "platform/crash_dump.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace vexa {
namespace {

constexpr size_t kStackBytes = 1024;  // bytes from the stack pointer up

// Text into a fixed buffer, written out to a descriptor when full or at the end.
class DumpWriter {
public:
    explicit DumpWriter(int fd) : fd_(fd) {}

    void text(const char* value) {
        for (; value && *value; ++value) {
            put(*value);
        }
    }
    // Digits are collected lowest first and then put out in reverse. The value 0x2f with minDigits
    // 8 gives 0x0000002f. minDigits may be at most 16, the size of the array.
    void hex(uint64_t value, int minDigits = 1) {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0 || n < minDigits);
        text("0x");
        while (n > 0) {
            put(digits[--n]);
        }
    }
    void number(int64_t value) {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        // Adding 1 before negating keeps the smallest int64_t from overflowing: -5 becomes -(-4) +
        // 1 = 5.
        uint64_t magnitude = negative ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
        do {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) {
            put('-');
        }
        while (n > 0) {
            put(digits[--n]);
        }
    }
    void put(char c) {
        if (used_ == sizeof buffer_) {
            flush();
        }
        buffer_[used_++] = c;
    }
    // write may take only part of the text, so the loop goes on from where it stopped, and an
    // interrupted call is repeated. On any other failure the remaining text is dropped and ok_
    // stays false for good, while the emptied buffer lets later calls carry on.
    bool flush() {
        size_t done = 0;
        while (done < used_) {
            const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ok_ = false;
                break;
            }
            done += size_t(n);
        }
        used_ = 0;
        return ok_;
    }

private:
    int fd_;
    char buffer_[4096];  // text not yet written
    size_t used_ = 0;
    bool ok_ = true;     // every write so far succeeded
};

#if defined(__x86_64__)
// The names of the x86-64 general registers in the order of gregset_t.
const char* const kRegisterNames[NGREG] = {
    "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "rdi", "rsi", "rbp", "rbx",
    "rdx", "rax", "rcx", "rsp", "rip", "eflags", "csgsfs", "err", "trapno", "oldmask", "cr2"};
#endif

void writeSignal(DumpWriter& out, const CrashFault& fault) {
    out.text("signal ");
    out.number(fault.signal);
    // Gives the name without its SIG prefix, or null for a number it does not know.
    const char* name = ::sigabbrev_np(fault.signal);
    if (name) {
        out.text(" SIG");
        out.text(name);
    }
    out.text(", code ");
    out.number(fault.signalCode);
    out.text("\nexception ");
    out.hex(fault.code, 8);
    out.text("\naddress ");
    out.hex(fault.address);
    out.text("\ntouched ");
    out.hex(fault.target);
    out.put('\n');
}

// Returns the stack pointer at the time of the fault, or 0 on other processors, where no registers
// are written.
uintptr_t writeRegisters(DumpWriter& out, const void* context) {
#if defined(__x86_64__)
    const auto* machine = static_cast<const ucontext_t*>(context);
    out.text("registers\n");
    for (int i = 0; i < NGREG; ++i) {
        out.text(kRegisterNames[i]);
        out.put(' ');
        out.hex(uint64_t(machine->uc_mcontext.gregs[i]), 16);
        out.put('\n');
    }
    return uintptr_t(machine->uc_mcontext.gregs[REG_RSP]);
#else
    (void)out;
    (void)context;
    return 0;
#endif
}

// Reads our own memory without faulting: an unmapped page gives a short read, not a signal.
size_t readOwnMemory(uintptr_t from, unsigned char* to, size_t size) {
    iovec local{to, size};
    iovec remote{reinterpret_cast<void*>(from), size};
    const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    // A failed read counts as 0 bytes, so writeStack then prints its heading without any rows.
    return n > 0 ? size_t(n) : 0;
}

void writeStack(DumpWriter& out, uintptr_t stackPointer) {
    unsigned char bytes[kStackBytes];
    const size_t n = readOwnMemory(stackPointer, bytes, sizeof bytes);
    out.text("stack ");
    out.hex(stackPointer);
    out.put(' ');
    out.number(int64_t(n));
    out.text(" bytes\n");
    // Each row shows its address and up to 16 bytes, so a full read makes 1024 / 16 = 64 rows; the
    // last row is shorter if the read was.
    for (size_t row = 0; row < n; row += 16) {
        out.hex(stackPointer + row, 16);
        for (size_t i = row; i < row + 16 && i < n; ++i) {
            out.put(' ');
            out.put("0123456789abcdef"[bytes[i] >> 4]);
            out.put("0123456789abcdef"[bytes[i] & 0xF]);
        }
        out.put('\n');
    }
}

int writeModule(dl_phdr_info* info, size_t, void* data) {
    DumpWriter& out = *static_cast<DumpWriter*>(data);
    out.text("module ");
    out.hex(info->dlpi_addr, 16);
    out.put(' ');
    out.text(info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : "(the executable)");
    out.put('\n');
    // Zero tells dl_iterate_phdr to go on to the next module; any other value would end the list.
    return 0;
}

}  // namespace

// Without a fault the dump still carries the thread, stack and modules. NotCreated means that the
// file could not be opened, Failed that a write or the close went wrong.
CrashDumpResult writeCrashDump(const char* path, const CrashFault* fault) {
    // The raw system call: the file trace's wrappers never see the dump.
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd < 0) {
        return CrashDumpResult::NotCreated;
    }
    DumpWriter out(fd);
    out.text("The Vexa crash dump\n");
    out.text("thread ");
    out.number(::syscall(SYS_gettid));
    out.put('\n');
    uintptr_t stackPointer = 0;
    if (fault) {
        writeSignal(out, *fault);
        if (fault->context) {
            stackPointer = writeRegisters(out, fault->context);
        }
    } else {
        out.text("signal none\n");
    }
    // With no registers to go by, the address of a local variable stands in, and the dump shows
    // this function's own stack.
    if (stackPointer == 0) {
        const char here = 0;
        stackPointer = uintptr_t(&here);
    }
    writeStack(out, stackPointer);
    out.text("modules\n");
    ::dl_iterate_phdr(writeModule, &out);
    const bool written = out.flush();
    // close comes first in the condition, so the descriptor is closed even after a failed write.
    return ::close(fd) == 0 && written ? CrashDumpResult::Written : CrashDumpResult::Failed;
}

}  // namespace vexa
