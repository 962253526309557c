// Power-ups: loading, laying, finding and taking, and the score a take gives.
#include "gameplay/objects/power_ups.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/objects/node_submit.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Taken items stay in the list and count towards this limit, as take only flags them.
constexpr size_t kMaxItems = 200;
constexpr size_t kMaxLabels = 200;
constexpr float kReach = 1.8f;

// The order defines the type numbers: 0 to 4 give points and 5 to 9 give life. kPoints and the
// arithmetic in take rely on it.
const char* const kItemNodeNames[kPowerUpTypes] = {"points1", "points2", "points3", "points4", "points5",
                                                   "life1",   "life2",   "life3",   "life4",   "life5"};
// Five points labels in type order, then one label shared by all life types.
const char* const kLabelNodeNames[kLabelTypes] = {"points1-t", "points2-t", "points3-t",
                                                  "points4-t", "points5-t", "life-t"};
const int kPoints[5] = {1000, 3000, 5000, 10000, 15000};

// Adds the position to the translation alone, so the rest pose's rotation, scale and own offset
// are kept.
Mat4 placedAt(const Mat4& rest, const Vec3& pos) {
    Mat4 m = rest;
    m.m[12] += pos.x, m.m[13] += pos.y, m.m[14] += pos.z;
    return m;
}

scene::Material pointsLabelMaterial(const scene::Model& model, int node, gl::TextureCache& textures) {
    scene::Material m = nodeMaterial(model, node, 0.5f);
    m.texture = textures.get("spheremap.bmp");
    m.technique = "KOVR_1LTGen1Alf";
    m.sphereMap = true;  // what the KOVR_1LTGen1 rule sets
    return m;
}

scene::Material lifeLabelMaterial(const scene::Model& model, int node) {
    scene::Material m = nodeMaterial(model, node, 1.0f);
    m.applyTechnique("KOVR_1LAlf", false);
    return m;
}

void playSound(const StageWorld& world, int sound) {
    if (world.context && world.context->audio) {
        world.context->audio->play(sound, 0, 0, 0, false);
    }
}

}  // namespace

PowerUps::PowerUps() {
    std::fill(std::begin(itemNodes), std::end(itemNodes), -1);
    std::fill(std::begin(labelNodes), std::end(labelNodes), -1);
}

PowerUps::~PowerUps() = default;

// Empties the old state first, so a failed load leaves no items, labels or model. The new model is
// built in a local and moved in only once it has loaded.
bool PowerUps::load(GameContext& context) {
    items.clear();
    labels.clear();
    drawMaterials.clear();
    boundLabels = false;
    model.reset();
    auto loaded = std::make_unique<scene::Model>();
    if (!context.assets || !context.textures ||
        !loaded->load(context.assets->modelPath("x", "powerups.x"), *context.textures)) {
        return false;
    }
    model = std::move(loaded);
    for (int i = 0; i < kPowerUpTypes; ++i) {
        itemNodes[i] = model->findNode(kItemNodeNames[i]);
        // Rest matrices are worked out once here; spawn and take then only add a position.
        itemRest[i] = scene::modelNodeRestMatrix(*model, itemNodes[i]);
    }
    for (int i = 0; i < kLabelTypes; ++i) {
        labelNodes[i] = model->findNode(kLabelNodeNames[i]);
        labelRest[i] = scene::modelNodeRestMatrix(*model, labelNodes[i]);
    }
    pointsLabel = pointsLabelMaterial(*model, labelNodes[0], *context.textures);
    lifeLabel = lifeLabelMaterial(*model, labelNodes[5]);
    binding.bind(context.assets, context.textures, context.settings, *model, "powerups.x");
    if (binding.model) {
        // Translates a node index of the loaded model into one of the bound model, with -1 for a
        // node that was not found.
        const auto bound = [&](int node) { return node >= 0 ? binding.nodeMap[size_t(node)] : -1; };
        const int points = bound(labelNodes[0]);
        const int life = bound(labelNodes[5]);
        // Both labels are required, so boundLabels stands for a complete pair.
        if (points >= 0 && life >= 0) {
            boundPointsLabel = pointsLabelMaterial(*binding.model, points, *context.textures);
            boundLifeLabel = lifeLabelMaterial(*binding.model, life);
            boundLabels = true;
        }
    }
    return true;
}

void PowerUps::spawn(int type, int id, const Vec3& pos) {
    if (items.size() >= kMaxItems || type < 0 || type >= kPowerUpTypes) {
        return;
    }
    PowerUpItem item;
    item.type = type;
    item.id = id;
    item.pos = pos;
    item.transform = placedAt(itemRest[type], pos);
    items.push_back(item);
    logInfo("powerup type {} (id {}) at ({:.1f},{:.1f},{:.1f})", type, id, pos.x, pos.y, pos.z);
}

// Gives the first untaken item in laying order, not the nearest. The distance is the sum of the
// axis offsets: offsets 1.0 and 0.7 add up to 1.7 and are within reach, while 1.0 and 1.0 add up
// to 2.0 and are not, although the straight line is about 1.41.
int PowerUps::find(const Vec3& p) const {
    for (const PowerUpItem& item : items) {
        const float d = std::fabs(item.pos.x - p.x) + std::fabs(item.pos.y - p.y) + std::fabs(item.pos.z - p.z);
        if (!item.taken && d < kReach) {
            return item.id;
        }
    }
    return -1;
}

// Items already taken are passed over, so a second take of the same id returns -1 and gives
// nothing. The result is otherwise the type, where 0 is a valid one.
int PowerUps::take(StageWorld& world, int id, Hero& taker) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [id](const PowerUpItem& item) { return item.id == id && !item.taken; });
    if (found == items.end()) {
        return -1;
    }
    PowerUpItem& item = *found;
    item.taken = true;
    item.time = 0.0f;
    // At the limit only the label is left out; the sound and the reward still follow.
    if (labels.size() < kMaxLabels) {
        PowerUpItem label;
        // Types 5 to 9 all map to the shared life label at index 5.
        label.type = std::min(item.type, 5);
        label.id = item.id;
        label.pos = item.pos;
        label.transform = placedAt(labelRest[label.type], item.pos);
        labels.push_back(label);
    }
    const bool points = item.type < 5;
    playSound(world, points ? world.pointsSound : world.lifeUpSound);
    if (points) {
        givePoints(taker, world, kPoints[item.type]);
    } else if (taker.life < 100) {
        const int old = taker.life;
        // Types 5 to 8 give 7, 14, 21 and 28 life, and type 9 gives 100.
        const int gain = item.type == 9 ? 100 : (item.type - 4) * 7;
        // Capped at full life: 90 with type 8 would be 118 and becomes 100, so lastDamage is -10,
        // the gain really received and not the nominal 28.
        taker.life = std::min(old + gain, 100);
        taker.lastDamage = float(old - taker.life);  // negative: the HUD shows a gain
    } else {
        // At full life a life item is worth points instead: 2000 for type 5, rising by 2000 per
        // type to 10000 for type 9.
        givePoints(taker, world, item.type * 2000 - 8000);
    }
    logInfo("powerup {} taken (type {})", item.id, item.type);
    return item.type;
}

void PowerUps::givePoints(Hero& taker, StageWorld& world, int points) {
    (void)world;  // the hero's own world keeps the player slots
    taker.addScore(points);
}

}  // namespace vexa::gameplay
