// SpriteSet: a keyframed camera-facing sprite. Its owner shows one frame picked by time at a
// point, or several frames at points of its own; every placed frame draws as one additive
// draw record.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "models/material.h"
#include "render/render_records.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::fx {

// One frame: a textured quad whose corner positions are offsets from where it is placed.
struct SpriteFrame {
    render::DrawVertex vertices[4];
    gl::Texture* texture = nullptr;  // not owned, may be null
};

// A frame placed for drawing.
struct PlacedQuad {
    int32_t frame = 0;  // index into the frames, checked only when drawing
    Vec3 offset;        // the placement point
};

struct SpriteSet {
    struct Deleter {
        void operator()(SpriteSet* set) const { destroy(set); }
    };
    using Handle = std::unique_ptr<SpriteSet, Deleter>;

    static constexpr int kMaxQuads = 20;  // setQuads places no more

    static Handle create();
    // Frees the set and everything it made; null does nothing.
    static void destroy(SpriteSet* set);

    // Inserts the frame at its time, ignored when it is less than 0.00001 after the key at or
    // before it.
    static void addKey(SpriteSet* set, float time, const SpriteFrame& frame);
    // Empties the keys, frames and placed quads; materials and scratch stay.
    static void clear(SpriteSet* set);
    static void setDrawOrder(SpriteSet* set, uint8_t order);
    // An inactive set draws nothing; what it has placed stays.
    static void setActive(SpriteSet* set, bool active);
    // Places the frame of that time at the offset; false, with nothing changed, when the time
    // lies before the first key.
    static bool setTime(SpriteSet* set, float time, const Vec3& offset);
    // Places the first n (0 .. 20) entries of the list.
    static void setQuads(SpriteSet* set, const PlacedQuad* list, int n);
    // One draw record per placed quad whose frame exists, pointing into the set's scratch: the
    // set must stay unchanged until the frame is drawn.
    static void draw(SpriteSet* set, render::RenderWorld& world);
    // The set's material for a texture, made on first meeting.
    static scene::Material* materialFor(SpriteSet* set, gl::Texture* texture);

    std::vector<float> keyTimes;                              // ascending
    std::vector<SpriteFrame> frames;                          // one per key time
    std::vector<PlacedQuad> quads;                            // what is drawn
    bool active = true;
    Mat4 transform;                                           // the set's own placement
    uint8_t blendMode = 3;                                    // blend of the materials it makes
    uint8_t drawOrder = 4;                                    // order of its draw records
    std::vector<std::unique_ptr<scene::Material>> materials;  // one per texture met, kept for life
    std::vector<render::DrawVertex> vertices;                 // scratch, 4 per placed quad
    float framePosition = -1.0f;                              // key index plus fraction, -1 none
};

using SpriteSetHandle = SpriteSet::Handle;

}  // namespace vexa::fx
