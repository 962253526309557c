// Weapons: drawing the items (fading, in hand, lying with the pick-up highlight and ring) and the
// shots with their muzzle flashes, missile trails and sparks.
#include "gameplay/objects/weapons.h"

#include "gameplay/characters/character.h"
#include "gameplay/objects/node_submit.h"
#include "models/model_data.h"
#include "render/render_world.h"

#include <array>
#include <cstring>

namespace vexa::gameplay {

namespace {

// The two modes are written to the kind field of already submitted mesh instances, one for the
// item and one for its ring.
constexpr uint8_t kHighlightMode = 7;
constexpr uint8_t kRingMode = 3;

// Retags the instances from index first to the end of the list. A caller notes the list's size,
// submits its node and calls this at once, since anything submitted in between would be retagged
// too.
void markFrom(render::RenderWorld& out, size_t first, uint8_t mode) {
    for (size_t i = first; i < out.meshInstances.size(); ++i) {
        out.meshInstances[i].kind = mode;
    }
}

// Copies the bit pattern, not the value: 1.0f becomes 0x3F800000, where a cast would give 1. The
// memcpy keeps this within the aliasing rules.
uint32_t bitsOf(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

void Weapons::draw(render::RenderWorld& out) {
    // Fading items are submitted with the address of a material in this deque. Its push_back
    // leaves earlier addresses valid, and clearing waits until the next draw, so a drawn world
    // must not use those materials after that.
    drawMaterials.clear();
    if (model) {
        for (const WeaponItem& item : items) {
            drawItem(out, item);
        }
        for (const Shot& shot : shots) {
            drawShot(out, shot);
        }
    }
    fx::ParticleEmitter::draw(sparks.get(), out);
}

void Weapons::drawItem(render::RenderWorld& out, const WeaponItem& item) {
    const int node = typeNodes[item.type];
    if (item.state == WeaponVanishing) {
        // The factor falls from 1 at the start through 0.5 at 0.25 s to 0 at 0.5 s, the age past
        // which stepItem removes the item.
        drawMaterials.push_back(nodeMaterial(*model, node, 1.0f - 2.0f * item.vanishTime));
        submitNode(out, *model, node, item.transform, &drawMaterials.back(), true, 1.0f);
        return;
    }
    const size_t first = out.meshInstances.size();
    // The bone is read again here because the lift belongs to the drawn model alone and is not
    // part of item.transform. A holder without that node falls back to the stored transform.
    if (item.state == WeaponHeld && item.holder && item.holder->hasModelNode(item.holderBone)) {
        Mat4 inHand = item.holder->boneMatrix(item.holderBone);
        inHand.m[13] += item.holder->drawLift;  // the feet's lift of the drawn model
        submitNode(out, *model, node, inHand, nullptr, false, 1.0f);
    } else {
        submitNode(out, *model, node, item.transform, nullptr, false, 1.0f);
    }
    if (item.state != WeaponLying || !item.marked || !gfxModel) {
        return;
    }
    markFrom(out, first, kHighlightMode);
    // The pulse runs from 0 to 0.6, so the ring grows from nothing to scale 3 and starts over; at
    // 0.3 s it is 1.5.
    const float s = 5.0f * item.pulse;
    Mat4 scale;
    scale.m[0] = scale.m[5] = scale.m[10] = s;
    Mat4 ring = Mat4::rotation({1, 0, 0}, 1.5708f) * scale;
    ring.m[12] = item.pos.x, ring.m[13] = item.pos.y + 0.03f, ring.m[14] = item.pos.z;
    const size_t ringFirst = out.meshInstances.size();
    if (gfxBinding.active() && boundRingNode >= 0) {
        submitNode(out, *gfxBinding.model, boundRingNode, ring, &boundRingMaterial, false, 1.0f);
    } else {
        submitNode(out, *gfxModel, ringNode, ring, &ringMaterial, false, 1.0f);
    }
    markFrom(out, ringFirst, kRingMode);
    out.pickupPoints.push_back({item.pos.x, item.pos.y, item.pos.z, item.pulse / 0.6f, 0.0f});
}

void Weapons::drawShot(render::RenderWorld& out, const Shot& shot) {
    Mat4 m = shot.orientation;
    // The rotation stays as fired; the position alone is replaced.
    m.m[12] = shot.pos.x, m.m[13] = shot.pos.y, m.m[14] = shot.pos.z;
    submitNode(out, *model, shotNodes[shot.type], m, nullptr, false, 1.0f);
    if (shot.muzzleFlash) {
        submitNode(out, *model, flashNode, m, &flashMaterial, true, 1.0f);
    }
    if (shot.type != ShotMissile) {
        return;
    }
    const Vec3 d = shot.dir.normalized();
    const float trail[10] = {shot.pos.x, shot.pos.y, shot.pos.z, shot.start.x, shot.start.y,
                             shot.start.z, d.x, d.y, d.z, shot.age};
    std::array<uint32_t, 11> record{};
    for (int i = 0; i < 10; ++i) {
        record[size_t(i)] = bitsOf(trail[i]);
    }
    // The serial goes in as an integer, unlike the ten float bit patterns before it.
    record[10] = uint32_t(shot.serial);
    out.weaponRecords.push_back(record);
}

}  // namespace vexa::gameplay
