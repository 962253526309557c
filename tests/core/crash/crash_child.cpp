// A child program for the crash and file-trace tests: it sets up the log, the file trace and the
// crash handler the way runGame does, then fails, or touches files, the way argv[1] asks.
#include "core/base/log.h"
#include "core/crash/crash_handler.h"
#include "core/crash/file_access_trace.h"
#include "gl/loader.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

// Outside the anonymous namespace, so the compiler cannot see every class that derives from
// Base and call the override directly.
namespace pure {

volatile int zeroHits = 0;

struct Base;
Base* volatile constructing = nullptr;  // hides the object's type from the compiler
void callHook();

struct Base {
    Base() {
        constructing = this;
        callHook();  // while Base is being built, its hook is still pure
    }
    virtual ~Base() = default;
    virtual void hook() = 0;
};

__attribute__((noinline)) void callHook() { constructing->hook(); }

struct Derived : Base {
    void hook() override { zeroHits = zeroHits + 1; }
};

}  // namespace pure

namespace {

volatile int stopDepth = -1;  // never reached: keeps the compiler from seeing endless recursion
volatile int zero = 0;

// The faults are meant: the sanitizers of a checked build must let them happen.
__attribute__((noinline, no_sanitize("address", "undefined"))) void writeNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int divideByZero() { return 10 / zero; }

__attribute__((noinline)) int recurse(volatile char* previous, int depth, int crashAt) {
    volatile char buffer[512];
    buffer[0] = char(depth);
    if (previous) {
        buffer[1] = previous[0];
    }
    if (depth == crashAt) {
        writeNull();
    }
    if (depth == stopDepth) {
        return buffer[1];
    }
    return recurse(buffer, depth + 1, crashAt) + buffer[0];
}

[[noreturn]] __attribute__((noinline)) void throwSomething() { throw std::runtime_error("boom"); }

__attribute__((noinline)) void throwsThroughNoexcept() noexcept { throwSomething(); }

void twoThreadsCrash() {
    std::atomic<int> ready{0};
    auto crash = [&ready] {
        vexa::ThreadCrashStack stack;
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        writeNull();
    };
    std::thread first(crash);
    std::thread second(crash);
    first.join();
    second.join();
}

void crashWhileLogHeld() {
    std::atomic<bool> held{false};
    std::thread holder([&held] {
        vexa::logMutex().lock();
        held = true;
        std::this_thread::sleep_for(std::chrono::hours(1));
    });
    holder.detach();
    while (!held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writeNull();
}

void overflowOnThread() {
    std::thread worker([] {
        vexa::ThreadCrashStack stack;
        recurse(nullptr, 0, -1);
    });
    worker.join();
}

// A stack overflow in a job of the background loader, on a worker or on its GL thread: the
// loader's threads take their crash stacks themselves.
void overflowOnLoader(bool glThread) {
    vexa::gl::Loader loader([] { return true; }, {}, 1);
    const auto job = [] { recurse(nullptr, 0, -1); };
    if (glThread) {
        loader.postGl(job);
    } else {
        loader.post(job);
    }
    std::this_thread::sleep_for(std::chrono::seconds(30));  // the fault ends the process first
}

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens, writes, asks about, misses and lists files the trace must see, and devices and a FIFO it
// must leave out. argv: trace <asset folder> <work folder>; the working folder is the work folder.
int touchFiles(const std::filesystem::path& assets, const std::filesystem::path& work) {
    namespace fs = std::filesystem;
    const fs::path index = assets / "textures" / "index.json";
    for (int i = 0; i < 3; ++i) {
        readWhole(index);
        if (std::FILE* file = std::fopen(index.c_str(), "rb")) {
            std::fclose(file);
        }
    }
    const fs::path written = work / "written.txt";
    for (int i = 0; i < 2; ++i) {
        std::ofstream(written) << "text " << i;
    }
    readWhole(written);
    const bool exists = fs::exists(work / "no-such-file.txt") || fs::exists(index.parent_path());
    if (std::FILE* file = std::fopen((work / "missing.txt").c_str(), "rb")) {
        std::fclose(file);
    }
    for (const auto& entry : fs::directory_iterator(assets / "textures")) {
        (void)entry;
    }
    fs::create_directory(work / "sub");
    std::ofstream("relative.txt") << "relative";
    readWhole("./sub/../relative.txt");
    if (std::FILE* folder = std::fopen((work / "sub").c_str(), "w")) {  // a folder: not missing, no line
        std::fclose(folder);
    }
    readWhole("/dev/null");
    readWhole("/proc/self/status");
    if (std::FILE* fifo = std::fopen((work / "fifo").c_str(), "r+")) {
        std::fclose(fifo);
    }
    (void)fs::status(work / "fifo");
    vexa::fileTraceOpened(work / "video.mpg");
    return exists ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "idle";
    vexa::logOpen("crash_child.log", false);
    vexa::installFileTrace();
    vexa::installCrashHandler("crash_child.dmp");
    vexa::crashTestIfAsked();
    if (mode == "abort") {
        std::abort();
    } else if (mode == "noexcept") {
        throwsThroughNoexcept();
    } else if (mode == "uncaught") {
        throw 42;
    } else if (mode == "purecall") {
        pure::Derived derived;
    } else if (mode == "overflow") {
        return recurse(nullptr, 0, -1);
    } else if (mode == "thread-overflow") {
        overflowOnThread();
    } else if (mode == "loader-worker-overflow" || mode == "loader-gl-overflow") {
        overflowOnLoader(mode == "loader-gl-overflow");
    } else if (mode == "deep") {
        return recurse(nullptr, 0, 60);
    } else if (mode == "divide") {
        return divideByZero();
    } else if (mode == "trap") {
        __builtin_trap();
    } else if (mode == "two-threads") {
        twoThreadsCrash();
    } else if (mode == "log-held") {
        crashWhileLogHeld();
    } else if (mode == "trace" && argc > 3) {
        return touchFiles(argv[2], argv[3]);
    }
    return 0;
}
