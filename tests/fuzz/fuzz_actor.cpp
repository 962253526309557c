// A character description read into a fighter, as a stage does when it spawns one: the cache's
// parse and CharacterDef, then a hero (or, with VEXA_FUZZ_ENEMY, an enemy through the enemy
// factory) built on the pack's model of max (or thug) with that description, which runs the
// hero's or enemy's own description readers. Their documented raises (the JSON library's errors,
// the number converters' texts) end a run at its top-level handler; anything else is a fault.
#include "fuzz_input.h"

#include "core/assets/assets.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/characters/character_def.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "state/game_context.h"
#ifdef VEXA_FUZZ_ENEMY
#include "gameplay/enemies/enemy.h"
#else
#include "gameplay/heroes/hero.h"
#endif

#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

using namespace vexa;

#ifdef VEXA_FUZZ_ENEMY
constexpr const char* kBase = "thug";
#else
constexpr const char* kBase = "max";
#endif

// The pack, a texture cache that reads only sizes, and the base character's assets, made once.
struct Pack {
    Assets assets;
    gl::TextureCache textures{&assets, gl::TextureMaking::SizesOnly};
    GameContext context;
    std::unique_ptr<gameplay::CharacterCache> cache;
    std::shared_ptr<gameplay::CharacterAssets> base;

    Pack() {
        if (!assets.load(std::string(VEXA_FUZZ_PACK) + "/TheVexa/assets")) {
            return;
        }
        context.assets = &assets;
        context.textures = &textures;
        cache = std::make_unique<gameplay::CharacterCache>(context);
        base = cache->load(kBase);
    }
};

void build(Pack& pack, const std::shared_ptr<gameplay::CharacterAssets>& assets) {
    gameplay::StageWorld world(&pack.context);
#ifdef VEXA_FUZZ_ENEMY
    (void)gameplay::makeEnemy(&world, assets, nullptr, gameplay::EnemySpawn{});
#else
    gameplay::Hero hero(&world, assets, nullptr, 0, Vec3{0, 0, 0}, 0.0f);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Pack pack;
    if (!pack.base) {
        __builtin_trap();  // the pack did not load: no input could be judged
    }
    std::istringstream file(fuzz::inputText(data, size));
    nlohmann::json root;
    try {
        file >> root;
        auto assets = std::make_shared<gameplay::CharacterAssets>(*pack.base);
        assets->def = gameplay::readCharacterDef(root);
        assets->clipsAnalysed = false;
        build(pack, assets);
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
