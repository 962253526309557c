// An input bindings file: the game's defaults (gamedata/input_default.json), which the start-up
// reads with Input::readBindings and whose structural errors raise the JSON library's error up to
// the game's top-level handler; or the player's own input.json, which keeps the bindings on one.
#include "fuzz_input.h"

#include "io/input/bindings_file.h"
#include "io/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::Input input;
#ifdef VEXA_FUZZ_USER_BINDINGS
    vexa::readUserBindings(input, vexa::fuzz::writeInput(data, size, "TheVexaDemo/input.json"));
#else
    try {
        input.readBindings(vexa::fuzz::writeInput(data, size, "gamedata/input_default.json"));
    } catch (const nlohmann::json::exception&) {
        // The documented outcome of a malformed defaults file; anything else is a fault.
    }
#endif
    (void)vexa::bindingsToJson(input.bindings);
    return 0;
}
