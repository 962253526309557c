// Faults in part of the heap on a helper thread while the calling thread goes on. The GL
// driver's first shader compile builds its whole library of built-in functions, some 8 MB of
// small blocks, and on a software renderer most of that compile is the kernel mapping fresh heap
// pages one by one; warmed while the window system starts, those pages are mapped already.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace vexa {

class HeapWarmer {
public:
    // Takes `bytes` from the calling thread's heap in blocks small enough to stay in the heap
    // (not mapped on their own) and starts touching each page of them. 0 does nothing.
    explicit HeapWarmer(size_t bytes);
    ~HeapWarmer();
    HeapWarmer(const HeapWarmer&) = delete;
    HeapWarmer& operator=(const HeapWarmer&) = delete;

    // Waits for the helper and frees the blocks, which stay as free heap when freed memory is
    // kept (keepFreedMemory). Runs on the thread that made the warmer; the destructor calls it.
    void finish();

    size_t bytes() const { return blocks_.size() * kBlockBytes; }

    static constexpr size_t kBlockBytes = size_t(64) << 10;

private:
    std::vector<char*> blocks_;
    std::thread toucher_;
};

}  // namespace vexa
