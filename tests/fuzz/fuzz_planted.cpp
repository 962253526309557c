// The harness's own check: a reader with a known overread that the short run must find. It
// reads a length byte and trusts it. Run expecting a crash; a clean run fails the fuzz step.
#include "fuzz_input.h"

#include <cstring>
#include <vector>

namespace {

// A record "VX", one length byte, then that many bytes, copied out without checking the size.
size_t readPlantedRecord(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    if (size < 3 || data[0] != 'V' || data[1] != 'X') {
        return 0;
    }
    const size_t length = data[2];
    out.resize(length);
    std::memcpy(out.data(), data + 3, length);
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record;
    readPlantedRecord(data, size, record);
    return 0;
}
