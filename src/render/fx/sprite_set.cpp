/*
 * Keeps sprite frames sorted by time, places some of them as quads and turns those into draw
 * records. Key times and frames are parallel arrays, so adding and clearing change both together.
 * Placing by time or from a list replaces the earlier placement and stores frame indices; drawing
 * resolves them, turns the corners towards the camera and pushes records that point into the
 * shared scratch vertices. A key added after placing can shift what a stored index refers to.
 */
#include "render/fx/sprite_set.h"

#include "render/fx/billboard.h"
#include "render/fx/effect_materials.h"
#include "render/render_world.h"

#include <algorithm>

namespace vexa::fx {
namespace {

const uint16_t kQuadIndices[6] = {0, 3, 1, 1, 3, 2};

// The index of the key equal to x, else of the last key before x, or -1 when there is none.
int findKey(const std::vector<float>& keys, float x) {
    int lo = 0;
    int hi = static_cast<int>(keys.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (x > keys[mid]) {
            lo = mid + 1;
        } else if (x < keys[mid]) {
            hi = mid - 1;
        } else {
            return mid;
        }
    }
    // The search ends with hi on the last key smaller than x, or at -1 for an empty list or an x
    // before the first key. Keys 0, 1, 2 with x 1.5 give 1.
    return hi;
}

float fractionOf(float part, float whole) {
    // The negated test also catches a NaN length, and a zero length is never divided by.
    if (!(whole > 0.0f)) {
        return 0.0f;
    }
    return std::clamp(part / whole, 0.0f, 1.0f);
}

// Uses only the 3x3 part of a column-major matrix, so a translation in it has no effect.
Vec3 rotate(const Mat4& r, float x, float y, float z) {
    return {r[0] * x + r[4] * y + r[8] * z, r[1] * x + r[5] * y + r[9] * z,
            r[2] * x + r[6] * y + r[10] * z};
}

}  // namespace

SpriteSet::Handle SpriteSet::create() { return Handle(new SpriteSet()); }

void SpriteSet::destroy(SpriteSet* set) { delete set; }

void SpriteSet::addKey(SpriteSet* set, float time, const SpriteFrame& frame) {
    if (!set) {
        return;
    }
    const int i = findKey(set->keyTimes, time);
    if (i >= 0 && set->keyTimes[i] > time - 0.00001f) {
        return;
    }
    // Inserting right after the key found keeps the times ascending, which findKey relies on; -1
    // puts the new key first.
    set->keyTimes.insert(set->keyTimes.begin() + (i + 1), time);
    set->frames.insert(set->frames.begin() + (i + 1), frame);
}

void SpriteSet::clear(SpriteSet* set) {
    if (!set) {
        return;
    }
    set->keyTimes.clear();
    set->frames.clear();
    set->quads.clear();
}

void SpriteSet::setDrawOrder(SpriteSet* set, uint8_t order) {
    if (set) {
        set->drawOrder = order;
    }
}

void SpriteSet::setActive(SpriteSet* set, bool active) {
    if (set) {
        set->active = active;
    }
}

bool SpriteSet::setTime(SpriteSet* set, float time, const Vec3& offset) {
    if (!set) {
        return false;
    }
    const int i = findKey(set->keyTimes, time);
    if (i < 0) {
        return false;
    }
    set->quads.assign(1, PlacedQuad{i, offset});
    const std::vector<float>& keys = set->keyTimes;
    const int count = static_cast<int>(keys.size());
    float fraction = 0.0f;
    if (i + 1 < count) {
        fraction = fractionOf(time - keys[i], keys[i + 1] - keys[i]);
    } else if (count >= 2) {
        // Past the last key the frame runs on at the pace of the last interval.
        fraction = fractionOf(time - keys[i], keys[i] - keys[i - 1]);
    }
    // With keys 0, 0.1 and 0.3, time 0.2 gives 1.5. Time 0.4 gives 2.5, and from 0.5 on the clamp
    // holds it at 3. A single key stays at 0.
    set->framePosition = static_cast<float>(i) + fraction;
    return true;
}

void SpriteSet::setQuads(SpriteSet* set, const PlacedQuad* list, int n) {
    if (!set) {
        return;
    }
    n = std::clamp(n, 0, kMaxQuads);
    if (!list) {
        n = 0;
    }
    set->quads.assign(list, list + n);
    // A list of quads has no single time, so the position goes back to none.
    set->framePosition = -1.0f;
}

scene::Material* SpriteSet::materialFor(SpriteSet* set, gl::Texture* texture) {
    if (!set) {
        return nullptr;
    }
    for (const std::unique_ptr<scene::Material>& material : set->materials) {
        if (material->texture == texture) {
            return material.get();
        }
    }
    auto material = std::make_unique<scene::Material>();
    makeSpriteMaterial(*material);
    material->texture = texture;
    // Taken only when the material is made: a later change of blendMode leaves existing materials
    // as they are.
    material->blend = set->blendMode;
    set->materials.push_back(std::move(material));
    return set->materials.back().get();
}

void SpriteSet::draw(SpriteSet* set, render::RenderWorld& world) {
    if (!set || !set->active || set->quads.empty() || set->frames.empty()) {
        return;
    }
    const Mat4 r = billboardRotation(set->transform, world.view);
    // Sized once before the loop because the records keep pointers into this buffer, and growing
    // it in between could move it.
    set->vertices.resize(4 * set->quads.size());
    const int frameCount = static_cast<int>(set->frames.size());
    for (size_t i = 0; i < set->quads.size(); ++i) {
        const PlacedQuad& quad = set->quads[i];
        if (quad.frame < 0 || quad.frame >= frameCount) {
            continue;
        }
        const SpriteFrame& frame = set->frames[quad.frame];
        render::DrawVertex* out = &set->vertices[4 * i];
        for (int k = 0; k < 4; ++k) {
            const render::DrawVertex& in = frame.vertices[k];
            // Only the corner is turned, not the offset, so the quad faces the camera about its
            // placement point; record.world then applies the set's transform.
            const Vec3 p = rotate(r, in.x, in.y, in.z) + quad.offset;
            out[k] = render::DrawVertex{p.x, p.y, p.z, in.color, in.u, in.v};
        }
        const Vec3 centre = set->transform.transformPoint(quad.offset);
        render::DrawRecord record;
        record.material = materialFor(set, frame.texture);
        record.vertices = out;
        record.vertexCount = 4;
        record.indices = kQuadIndices;
        record.indexCount = 6;
        record.world = set->transform;
        record.pass = 2;
        record.alphaScale = 1.0f;
        record.order = set->drawOrder;
        record.viewCentre[0] = centre.x;
        record.viewCentre[1] = centre.y;
        record.viewCentre[2] = centre.z;
        record.depthOverride = set->framePosition;
        world.drawRecords.push_back(record);
    }
}

}  // namespace vexa::fx
