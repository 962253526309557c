#include "platform/heap_warmer.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "platform/malloc_tuning.h"

namespace vexa {
namespace {

long minorFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// A burst of small blocks as large as the warm, after it, finds its pages mapped: the faults
// were taken on the helper thread. The warm is made larger than the heap's free memory before
// it, so without the helper the burst would fault in some 2,000 fresh pages on this thread.
TEST(HeapWarmerTest, ABurstOfSmallBlocksAfterTheWarmFaultsInFewPages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator holds freed blocks back and keeps no C library heap";
#endif
    keepFreedMemory();
    const size_t fresh = size_t(8) << 20;
    const size_t bytes = mallinfo2().fordblks + fresh;
    const long beforeWarm = minorFaultsOfThisThread();
    HeapWarmer warmer(bytes);
    ASSERT_GE(warmer.bytes() + HeapWarmer::kBlockBytes, bytes);
    warmer.finish();
    EXPECT_EQ(warmer.bytes(), 0u);
    const long warming = minorFaultsOfThisThread() - beforeWarm;

    constexpr size_t kSmall = 200;
    std::vector<void*> burst;
    burst.reserve(bytes / kSmall);
    const long beforeBurst = minorFaultsOfThisThread();
    for (size_t made = 0; made + kSmall <= bytes - HeapWarmer::kBlockBytes; made += kSmall + 16) {
        void* block = std::malloc(kSmall);
        static_cast<volatile char*>(block)[0] = 1;
        burst.push_back(block);
    }
    const long bursting = minorFaultsOfThisThread() - beforeBurst;
    for (void* block : burst) {
        std::free(block);
    }
    const long freshPages = long(fresh / 4096);
    EXPECT_LT(warming, freshPages / 8) << "the warm's pages were faulted in on the calling thread";
    EXPECT_LT(bursting, freshPages / 8) << "the burst faulted in fresh pages";
}

TEST(HeapWarmerTest, NothingToWarmTakesNothing) {
    HeapWarmer warmer(HeapWarmer::kBlockBytes - 1);
    EXPECT_EQ(warmer.bytes(), 0u);
    warmer.finish();
}

}  // namespace
}  // namespace vexa
