// A font metrics file: the advances of one atlas, read at start-up.
#include "fuzz_input.h"

#include "render/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::render::loadFontMetrics(vexa::fuzz::writeInput(data, size, "fonts/panels1.json"));
    return 0;
}
