// The 64-bit FNV-1a fold over 32-bit words that the stage's digests share: the replay's state
// digest and the route planner's geometry hash start from one basis and fold with one prime.
#pragma once

#include <bit>
#include <cstdint>

namespace vexa::gameplay {

constexpr uint64_t kFnvBasis = 0x14650fb0739d0383ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

inline uint64_t fnvFold(uint64_t state, uint32_t word) {
    return (state ^ uint64_t(word)) * kFnvPrime;
}

// A float is folded as its bit pattern.
inline uint64_t fnvFoldFloat(uint64_t state, float value) {
    return fnvFold(state, std::bit_cast<uint32_t>(value));
}

}  // namespace vexa::gameplay
