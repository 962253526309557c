// A content object (.xz) as the download decodes it while it arrives, in chunks, into a small
// output buffer.
#include "fuzz_input.h"

#include "update/xz_object.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::update::XzObject decoder;
    std::vector<uint8_t> out(4096);
    size_t decoded = 0;
    for (size_t at = 0; at < size;) {
        const size_t chunk = std::min<size_t>(size - at, 1 + data[at] % 97);
        size_t inPos = 0;
        while (true) {
            size_t outPos = 0;
            const auto result = decoder.run(data + at, inPos, chunk, out.data(), outPos, out.size());
            decoded += outPos;
            if ((result != vexa::update::XzObject::Ok) || decoded > (64u << 20)) {
                return 0;
            }
            if (inPos == chunk && outPos < out.size()) {
                break;
            }
        }
        at += chunk;
    }
    return 0;
}
