// Heap tuning for the GL driver: Mesa's software rasteriser allocates and frees a large vertex
// buffer for every batch it draws, and the C library would hand that memory back to the system
// (and fault it in again) each time.
#pragma once

#include <cstddef>

namespace vexa {

// What keepFreedMemory set; zeros when the C library offers no such tuning.
struct HeapTuning {
    size_t trimThreshold = 0;  // free memory at the top of the heap kept before it is given back
    size_t topPad = 0;         // extra memory asked of the system whenever the heap grows
};

// Keeps freed memory in the process instead of returning it at once. Call once, before the GL
// context is made; later calls change nothing more.
HeapTuning keepFreedMemory();

}  // namespace vexa
