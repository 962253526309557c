// A character description read into a fighter, as a stage does when it spawns one: the cache's
// parse and CharacterDef, then a hero (or, with VEXA_FUZZ_ENEMY, an enemy through the enemy
// factory) built on the pack's model of max (or thug) with that description, which runs the
// hero's or enemy's own description readers. With VEXA_FUZZ_MODEL_EXTRAS the input is instead
// the extras of the model's biped root (motion blur, mouth, hits, hold reach, clips, jump play),
// stored as the model parse stores them, on max's model under max's description. Their
// documented raises (the JSON library's errors, the number converters' texts) end a run at its
// top-level handler; anything else is a fault.
#include "fuzz_input.h"

#include "core/assets/assets.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/characters/character_def.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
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
        // A second load of the base model, whose root extras each input replaces.
        model = std::make_shared<scene::Model>();
        if (base && model->load(assets.modelPath("characters", base->def->model), textures)) {
            modelRoot = model->findBipedRoot();
        }
    }

    std::shared_ptr<scene::Model> model;

    int modelRoot = -1;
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
#ifdef VEXA_FUZZ_MODEL_EXTRAS
        if (pack.modelRoot < 0) {
            __builtin_trap();  // the base model has no biped root to carry the extras
        }
        // The model parse keeps a node's extras as compact JSON text; an object alone is extras.
        pack.model->nodes[size_t(pack.modelRoot)].extras = root.is_object() && !root.empty() ? root.dump() : "";
        assets->model = pack.model;
#else
        assets->def = gameplay::readCharacterDef(root);
#endif
        assets->clipsAnalysed = false;
        build(pack, assets);
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
