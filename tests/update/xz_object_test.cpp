#include "update/xz_object.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa::update {
namespace {

// Grants the first `left` allocations, then none.
struct Budget {
    int left = 0;
    int refused = 0;
};

void* grant(void* opaque, size_t count, size_t size) {
    Budget& budget = *static_cast<Budget*>(opaque);
    if (budget.left == 0) {
        ++budget.refused;
        return nullptr;
    }
    --budget.left;
    return std::malloc(count * size);
}

void release(void*, void* pointer) {
    std::free(pointer);
}

TEST(XzObject, ItsMemoryIsTakenAtOnceOrReportedMissing) {
    // The state first, then the output buffer: a refusal of either is a false, never a throw.
    for (const int granted : {0, 1}) {
        Budget budget{granted, 0};
        const lzma_allocator allocator{grant, release, &budget};
        XzObject decoder(&allocator);
        EXPECT_FALSE(decoder.allocate(1048576)) << granted;
        EXPECT_EQ(decoder.output(), nullptr);
        EXPECT_EQ(decoder.outputSize(), 0u);
        EXPECT_GE(budget.refused, 1) << granted;
    }
    Budget budget{2, 0};
    const lzma_allocator allocator{grant, release, &budget};
    XzObject decoder(&allocator);
    ASSERT_TRUE(decoder.allocate(1048576));
    EXPECT_NE(decoder.output(), nullptr);
    EXPECT_EQ(decoder.outputSize(), 1048576u);
    // A stream header reuses the state taken: the decoder asks for nothing more before a block.
    const uint8_t header[] = {0xfd, '7', 'z', 'X', 'Z', 0, 0, 1, 0x69, 0x22, 0xde, 0x36};
    size_t inPos = 0;
    size_t outPos = 0;
    EXPECT_EQ(decoder.run(header, inPos, sizeof header, decoder.output(), outPos, decoder.outputSize()), XzObject::Ok);
    EXPECT_EQ(inPos, sizeof header);
    EXPECT_EQ(budget.refused, 0);
}

}  // namespace
}  // namespace vexa::update
