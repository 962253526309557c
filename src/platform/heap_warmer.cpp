#include "platform/heap_warmer.h"

#include <cstdlib>

namespace vexa {
namespace {

// The smallest page size of the systems we run on: touching every 4 KiB reaches every page.
constexpr size_t kPageBytes = 4096;

void touchPages(const std::vector<char*>& blocks) {
    for (char* block : blocks) {
        for (size_t offset = 0; offset < HeapWarmer::kBlockBytes; offset += kPageBytes) {
            // volatile: the stores are the point, and nothing ever reads them.
            static_cast<volatile char*>(block)[offset] = 0;
        }
    }
}

}  // namespace

HeapWarmer::HeapWarmer(size_t bytes) {
    const size_t count = bytes / kBlockBytes;
    blocks_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char* block = static_cast<char*>(std::malloc(kBlockBytes));
        if (!block) {
            break;
        }
        blocks_.push_back(block);
    }
    if (!blocks_.empty()) {
        toucher_ = std::thread(touchPages, std::cref(blocks_));
    }
}

HeapWarmer::~HeapWarmer() { finish(); }

void HeapWarmer::finish() {
    if (toucher_.joinable()) {
        toucher_.join();
    }
    for (char* block : blocks_) {
        std::free(block);
    }
    blocks_.clear();
}

}  // namespace vexa
