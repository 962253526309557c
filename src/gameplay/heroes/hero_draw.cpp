// The hero's drawing: the character, then its blow flashes (sprites and records), its dust and
// its trails and its effect model; and the enemy life bar under the hero's player panel.
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "render/hit_flash_record.h"
#include "render/render_world.h"

namespace vexa::gameplay {

namespace {

constexpr int kFlashSlots[6] = {0, 1, 2, 3, 4, 7};

float flashLife(int slot) { return slot >= 1 && slot <= 4 ? 0.3f : 0.28f; }

}  // namespace

void Hero::draw(render::RenderWorld& rw) {
    Character::draw(rw);
    for (int slot : kFlashSlots) {
        if (flashTimes[slot] < 1.0f) {
            fx::SpriteSet::draw(flashSets[slot].get(), rw);
        }
    }
    for (int slot : kFlashSlots) {
        if (flashTimes[slot] >= flashLife(slot)) {
            continue;
        }
        render::HitFlashRecord r;
        r.owner = static_cast<const Character*>(this);
        r.kind = slot;
        r.point = flashPositions[slot];
        r.age = flashTimes[slot];
        r.life = flashLife(slot);
        r.values[0] = slot == 7 ? 1.0f : 0.0f;
        r.values[1] = slot >= 1 && slot <= 4 ? float(slot) : 0.0f;
        r.style = flashKinds[slot];
        r.ground = groundY - (described() ? def().translationY : 0.0f);
        r.lit = 1;
        r.ownerPosition = position;
        rw.hitFlashes.push_back(r.pack());
    }
    for (int i = 0; i < fxCount; ++i) {
        fx::SpriteSet::draw(fxSets[i].get(), rw);
    }
    trails.draw(rw);
    gfx.draw(rw);
}

void Hero::showLifeBarOf(Enemy* e) {
    if (lifeBarEnemy) {
        lifeBarEnemy->lifeBarX = -1;
    }
    lifeBarEnemy = e;
    if (e) {
        e->lifeBarTimer = 2.5f;
        e->lifeBarX = player * 160;
    }
}

}  // namespace vexa::gameplay
