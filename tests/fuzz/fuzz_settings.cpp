// settings.json as the game reads it at start-up: strict JSON, the defaults and a kept copy on a
// broken file.
#include "fuzz_input.h"

#include "core/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::Settings settings;
    settings.load(vexa::fuzz::writeInput(data, size, "TheVexaDemo/settings.json"));
    (void)settings.toJson();
    return 0;
}
