// A hero's raw description (gamedata/raw/characters/<hero>.raw.json), whose "traits" the menu's
// hero selection shows and whose "anims" time the preview's guard and selected clips: read
// through the menu's two readers from an asset folder of this process. A file they cannot use
// leaves the built-in traits and timings; nothing may raise.
#include "fuzz_input.h"

#include "core/assets/assets.h"
#include "frontend/menu/hero_preview.h"
#include "frontend/menu/menu_state.h"
#include "state/game_context.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexa;
    using namespace vexa::frontend;
    static Assets assets;
    static bool loaded = false;
    if (!loaded) {
        const std::filesystem::path index = fuzz::scratchFolder() / "assets" / "textures" / "index.json";
        std::filesystem::create_directories(index.parent_path());
        std::ofstream(index) << R"({"textures": {}})";
        if (!assets.load(fuzz::scratchFolder() / "assets")) {
            __builtin_trap();  // the scratch asset folder did not load: no input could be judged
        }
        loaded = true;
    }
    const std::string name = std::string(kSelectableHeroes[0].displayName) + ".raw.json";
    fuzz::writeInput(data, size, std::filesystem::path("assets") / "gamedata" / "raw" / "characters" / name);
    GameContext context;
    context.assets = &assets;
    (void)readHeroTraits(context, 0);
    HeroPreview preview;
    preview.hero = 0;
    preview.readTiming(context);
    return 0;
}
