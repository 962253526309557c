// Loading the stage objects. These forms keep what the stage's load hands them: the shell model,
// the signs given out, the weapons laid and the join limit; their models, textures and sounds
// come with their own steps.
#include "gameplay/objects/stage_objects.h"

#include "core/assets/assets.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

void StageHints::load(GameContext& context) {
    (void)context;
    signCount = 0;
}

int StageHints::addSign(int kind, const Vec3& p, float time) {
    (void)kind, (void)p;
    const int slot = signCount % 10;
    ++signCount;
    signTimer = time;
    return slot;
}

void PowerUps::load(GameContext& context) {
    (void)context;
    itemCount = 0;
}

void Weapons::load(GameContext& context, StageWorld& world) {
    (void)context, (void)world;
    lying.clear();
    weaponCount = 0;
}

void Weapons::add(int type, int id, const Vec3& p) {
    constexpr size_t kMaxWeapons = 100;
    if (type < 0 || type >= kWeaponTypeCount || lying.size() >= kMaxWeapons) {
        return;
    }
    lying.push_back({type, id, p});
    weaponCount = static_cast<int32_t>(lying.size());
}

void StageHud::load(GameContext& context) {
    (void)context;
}

bool GfxModelSlot::load(GameContext& context, const std::string& modelName, int count, float param) {
    auto loaded = std::make_shared<scene::Model>();
    if (!context.assets || !context.textures ||
        !loaded->load(context.assets->modelPath("x", modelName), *context.textures)) {
        return false;
    }
    owned = std::move(loaded);
    model = owned.get();
    instances = count;
    parameter = param;
    return true;
}

void PlayerJoin::init(int playerLimit) {
    pending = false;
    busy = 0;
    for (PlayerSlot& slot : pendingPlayers) {
        slot = PlayerSlot{};
    }
    limit = std::clamp(playerLimit, 1, 4);
}

}  // namespace vexa::gameplay
