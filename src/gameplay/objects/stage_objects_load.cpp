// Loading the stage objects. These forms keep what the stage's load hands them: the shell model
// and the weapons laid; their models, textures and sounds
// come with their own steps.
#include "gameplay/objects/stage_objects.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

void PowerUps::load(GameContext& context) {
    (void)context;
    itemCount = 0;
    items.clear();
    labels.clear();
}

void PowerUps::spawn(int type, int id, const Vec3& pos) {
    constexpr size_t kMaxItems = 200;
    if (items.size() >= kMaxItems || type < 0 || type > 9) {
        return;
    }
    Item item;
    item.type = type;
    item.id = id;
    item.pos = pos;
    item.transform.m[12] = pos.x, item.transform.m[13] = pos.y, item.transform.m[14] = pos.z;
    items.push_back(item);
    itemCount = int32_t(items.size());
    logInfo("powerup type {} (id {}) at ({:.1f},{:.1f},{:.1f})", type, id, pos.x, pos.y, pos.z);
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

}  // namespace vexa::gameplay
