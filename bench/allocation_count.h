// Counts the heap allocations of a benchmark: linking allocation_count.cpp replaces the global
// operator new of the executable with one that counts.
#pragma once

namespace vexa::bench {

// Allocations through operator new since the program started.
long long allocationCount();
// Those made by the calling thread only: a figure of the main thread's work leaves out the
// audio device's thread, which decodes the music while the work runs.
long long threadAllocationCount();

}  // namespace vexa::bench
