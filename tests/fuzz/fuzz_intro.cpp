// The intro's clip list, <overlay>/video/intro.json, read by the intro state from an overlay
// folder of this process. A file it cannot use logs its warning and leaves the built-in intro;
// nothing may raise.
#include "fuzz_input.h"

#include "core/assets/assets.h"
#include "frontend/intro_state.h"
#include "state/game_context.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa;
    static Assets assets;
    static bool ready = false;
    if (!ready) {
        assets.setOverlay(fuzz::scratchFolder() / "overlay");
        ready = true;
    }
    fuzz::writeInput(data, size, std::filesystem::path("overlay") / "video" / "intro.json");
    GameContext context;
    context.assets = &assets;
    frontend::IntroState intro;
    intro.readIntroJson(context);
    return 0;
}
