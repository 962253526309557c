#include "platform/malloc_tuning.h"

#include <malloc.h>

namespace vexa {
namespace {

constexpr size_t kTrimThreshold = size_t(64) << 20;
constexpr size_t kTopPad = size_t(16) << 20;

}  // namespace

HeapTuning keepFreedMemory() {
    // Setting the trim threshold also stops glibc from raising it on its own as large blocks are
    // freed, so the value holds for the whole run.
    HeapTuning tuning;
    if (mallopt(M_TRIM_THRESHOLD, int(kTrimThreshold)) == 1) {
        tuning.trimThreshold = kTrimThreshold;
    }
    if (mallopt(M_TOP_PAD, int(kTopPad)) == 1) {
        tuning.topPad = kTopPad;
    }
    return tuning;
}

}  // namespace vexa
