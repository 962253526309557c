// An input bindings file: the game's defaults (gamedata/input_default.json), which the start-up
// reads with readDefaultBindings, naming a broken file and going on; or the player's own
// input.json, which keeps the bindings on one. Neither lets an exception out.
#include "fuzz_input.h"

#include "io/input/bindings_file.h"
#include "io/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::Input input;
#ifdef VEXA_FUZZ_USER_BINDINGS
    vexa::readUserBindings(input, vexa::fuzz::writeInput(data, size, "TheVexaDemo/input.json"));
#else
    vexa::readDefaultBindings(input, vexa::fuzz::writeInput(data, size, "gamedata/input_default.json"));
#endif
    (void)vexa::bindingsToJson(input.bindings);
    return 0;
}
