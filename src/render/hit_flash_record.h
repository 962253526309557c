// HitFlashRecord: one hit or blow flash of a fighter, as the characters' draws append it to
// RenderWorld::hitFlashes (sixteen floats, the owner's address in the first two).
#pragma once

#include "core/math/vec3.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vexa::render {

struct HitFlashRecord {
    const void* owner = nullptr;   // the character that shows the flash
    int32_t kind = 0;              // 0 hit flash, 1 blow flash
    Vec3 point;
    float age = 0.0f;              // seconds
    float life = 0.28f;
    float values[2] = {0.0f, 0.0f};  // the hero's flag and direction; 0 for enemies
    int32_t style = 0;
    float ground = 0.0f;           // the owner's floor height less its translationY
    int32_t lit = 0;
    Vec3 ownerPosition;

    std::array<float, 16> pack() const {
        std::array<float, 16> f{};
        static_assert(sizeof(owner) <= 2 * sizeof(float));
        std::memcpy(f.data(), &owner, sizeof(owner));
        f[2] = float(kind);
        f[3] = point.x;
        f[4] = point.y;
        f[5] = point.z;
        f[6] = age;
        f[7] = life;
        f[8] = values[0];
        f[9] = values[1];
        f[10] = float(style);
        f[11] = ground;
        f[12] = float(lit);
        f[13] = ownerPosition.x;
        f[14] = ownerPosition.y;
        f[15] = ownerPosition.z;
        return f;
    }

    static HitFlashRecord unpack(const std::array<float, 16>& f) {
        HitFlashRecord r;
        std::memcpy(&r.owner, f.data(), sizeof(r.owner));
        r.kind = int32_t(f[2]);
        r.point = {f[3], f[4], f[5]};
        r.age = f[6];
        r.life = f[7];
        r.values[0] = f[8];
        r.values[1] = f[9];
        r.style = int32_t(f[10]);
        r.ground = f[11];
        r.lit = int32_t(f[12]);
        r.ownerPosition = {f[13], f[14], f[15]};
        return r;
    }
};

}  // namespace vexa::render
