// A replay file (<stage>_<heroes>_<stamp>.vexarec.json), opened as the replay tool opens it for
// the stage it names: VEXA_REPLAY names the file and Recorder::open reads it. A read key of another type and a digest that is no 64-bit hexadecimal
// number raise (the JSON library's errors, the number converter's texts) and end the run, as the
// reader documents; anything else is a fault.
#include "fuzz_input.h"

#include "state/game_context.h"
#include "tools/recorder.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = vexa::fuzz::writeInput(data, size, "replays/stage1_max_fuzz.vexarec.json");
    static const int named = setenv("VEXA_REPLAY", file.c_str(), 1);
    (void)named;
    vexa::GameContext context;
    try {
        (void)vexa::gameplay::Recorder::open(context, "stage1");
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
