// Counts the heap allocations of a benchmark: linking allocation_count.cpp replaces the global
// operator new of the executable with one that counts.
#pragma once

namespace vexa::bench {

// Allocations through operator new since the program started.
long long allocationCount();

}  // namespace vexa::bench
